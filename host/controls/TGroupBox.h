#pragma once
// A group box; disabling it disables its children as in Delphi.

#include <QGroupBox>

namespace evolcusto::host {

class TGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TGroupBox(QWidget* parent = nullptr);
};

} // namespace evolcusto::host
