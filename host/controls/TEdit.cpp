#include "host/controls/TEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace evolcusto::host {

namespace {

// An exit is the focus moving to another control of the window. A pop-up (a menu, the list) or another
// window taking the focus (a message box, the help) is none: an exit check that shows a message box
// would otherwise run again at once.
bool isExit(const QFocusEvent* event) {
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { emit OnChange(); });
    // Pasted text does not pass through keyPressEvent; bring it to the designed case too.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString cased = applyCase(text);
        if (cased != text) {
            const int cursor = cursorPosition();
            setText(cased);
            setCursorPosition(cursor);
        }
    });
}

void TEdit::SetCharCase(int charCase) {
    m_charCase = charCase;
    if (charCase != ecNormal)
        SetText(text());
}

QString TEdit::applyCase(const QString& value) const {
    switch (m_charCase) {
    case ecUpperCase:
        return value.toUpper();
    case ecLowerCase:
        return value.toLower();
    default:
        return value;
    }
}

void TEdit::SetText(const QString& value) {
    setText(applyCase(value));
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (isExit(event))
        emit OnExit();
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    const QString cased = applyCase(event->text());
    if (cased != event->text()) {
        QKeyEvent changed(event->type(), event->key(), event->modifiers(), cased, event->isAutoRepeat(),
                          static_cast<ushort>(event->count()));
        QLineEdit::keyPressEvent(&changed);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace evolcusto::host
