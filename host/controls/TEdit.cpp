#include "host/controls/TEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>

namespace evolcusto::host {

namespace {

// The screen a control sits on: its MDI child window, or its own window.
const QWidget* screenOf(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<const QMdiSubWindow*>(w))
            return w;
    return nullptr;
}

// An exit is the focus moving to another control of the same screen. A pop-up (a menu, the list), another
// window taking the focus (a message box, the help) or another MDI screen is none: an exit check that
// shows a message box would otherwise run again at once, or pull the focus back from the other screen.
// Neither is the screen's own frame taking the focus (a click on its title bar or its close box): that is
// no control, and the field's check would keep the screen from closing.
bool isExit(const QWidget* left, const QFocusEvent* event) {
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return false;
    const QWidget* next = QApplication::focusWidget();
    if (!next)
        return false;
    const QWidget* screen = screenOf(left);
    return next != screen && screenOf(next) == screen;
}

// A one-line field holds no control characters: pasted or written ones (tabs, line breaks) are dropped,
// as typed ones are, so that a code never reaches a query or the server with them.
QString withoutControls(const QString& value) {
    QString plain;
    plain.reserve(value.size());
    for (QChar c : value)
        if (c.category() != QChar::Other_Control)
            plain += c;
    return plain;
}

} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { emit OnChange(); });
    // Pasted text does not pass through keyPressEvent; bring it to the designed case too.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString cased = applyCase(withoutControls(text));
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
    setText(applyCase(withoutControls(value)));
}

void TEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (isExit(this, event))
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
