#include "TLabel.h"

namespace host {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

} // namespace host
