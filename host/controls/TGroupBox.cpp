/*
 * Passes the parent on to QGroupBox and adds no behaviour itself.
 */
#include "host/controls/TGroupBox.h"

namespace evolcusto::host {

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

} // namespace evolcusto::host
