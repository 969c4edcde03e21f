#pragma once
// A menu item as the screens' designs use it: an action with a Tag, Checked and Visible. Its click is the
// action's triggered signal.

#include <QAction>

namespace evolcusto::host {

class TMenuItem : public QAction {
    Q_OBJECT
public:
    TMenuItem(const QString& name, const QString& caption, int tag, QObject* parent);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible) { setVisible(visible); }
    // As the user's click: the item's handler runs.
    void Click() { trigger(); }

private:
    int m_tag;
};

} // namespace evolcusto::host
