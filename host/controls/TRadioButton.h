#pragma once
// A radio button with Delphi's Checked and an OnClick event when the user (or Click()) selects it.

#include <QRadioButton>

namespace evolcusto::host {

class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TRadioButton(QWidget* parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    void Click();

signals:
    void OnClick();
};

} // namespace evolcusto::host
