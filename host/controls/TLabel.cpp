/*
 * Passes the parent on to QLabel, which does the painting.
 */
#include "host/controls/TLabel.h"

namespace evolcusto::host {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

} // namespace evolcusto::host
