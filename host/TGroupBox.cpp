/*
 * Forwards its parent to QGroupBox and sets up nothing more.
 */
#include "TGroupBox.h"

namespace host {

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

} // namespace host
