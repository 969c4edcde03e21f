#pragma once
// A label; Caption reads like the design. Disabled labels grey out as Delphi's do.

#include <QLabel>

namespace evolcusto::host {

class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};

} // namespace evolcusto::host
