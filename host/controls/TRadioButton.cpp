/*
 * Emits OnClick for a user's click and for Click().
 */
#include "host/controls/TRadioButton.h"

namespace evolcusto::host {

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this] { emit OnClick(); });
}

void TRadioButton::Click() {
    // setChecked does not emit clicked, so OnClick is emitted by hand, once.
    setChecked(true);
    emit OnClick();
}

} // namespace evolcusto::host
