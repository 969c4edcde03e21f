#include "host/controls/TComboBox.h"

#include <QFocusEvent>

namespace evolcusto::host {

namespace {

// An exit is the focus moving to another control of the window. A pop-up (a menu, the list) or another
// window taking the focus (a message box, the help) is none: an exit check that shows a message box
// would otherwise run again at once.
bool isExit(const QFocusEvent* event) {
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace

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
    if (isExit(event))
        emit OnExit();
}

} // namespace evolcusto::host
