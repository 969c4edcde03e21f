/*
 * Turns Qt's clicked signal into OnClick; Click() emits OnClick itself because setChecked does not
 * emit clicked.
 */
#include "TRadioButton.h"

namespace host {

TRadioButton::TRadioButton(QWidget* parent) : QRadioButton(parent) {
    connect(this, &QAbstractButton::clicked, this, [this] { emit OnClick(); });
}

void TRadioButton::Click() {
    setChecked(true);
    emit OnClick();
}

} // namespace host
