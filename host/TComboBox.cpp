#include "TComboBox.h"

#include <QFocusEvent>

namespace host {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // activated is the user's pick only; currentIndexChanged would also fire for code.
    connect(this, &QComboBox::activated, this, [this] { emit OnChange(); });
}

void TComboBox::pick(int index) {
    setCurrentIndex(index);
    emit OnChange();
}

void TComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        emit OnExit();
}

} // namespace host
