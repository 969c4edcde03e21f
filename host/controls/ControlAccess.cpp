/*
 * Drives controls from code by testing the widget's type at run time and calling the matching
 * action. The host's own classes are tried before the general Qt ones, so their own methods run
 * where they exist. A null pointer fails every cast and so ends in the same exception as a control
 * of the wrong kind.
 */
#include "host/controls/ControlAccess.h"
#include "host/controls/TComboBox.h"
#include "host/controls/TEdit.h"
#include "host/controls/TRadioButton.h"
#include "host/services/Exceptions.h"

#include <QAbstractButton>
#include <QLabel>

namespace evolcusto::host {

namespace {

// Being noreturn, it lets callers use the cast pointer straight after the check. A null control is
// reported as "(nenhum)".
[[noreturn]] void unsupported(QWidget* control, const char* what) {
    throw Exception(
        QStringLiteral("O controle %1 não aceita %2.")
            .arg(control ? control->objectName() : QStringLiteral("(nenhum)"), QLatin1String(what)));
}

} // namespace

QWidget* findControl(QWidget* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // Searches all levels below root, so a control nested in panels is found too.
    return root->findChild<QWidget*>(name);
}

void setControlText(QWidget* control, const QString& text) {
    if (auto* e = qobject_cast<TEdit*>(control))
        e->SetText(text);
    else if (auto* l = qobject_cast<QLineEdit*>(control))
        l->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else
        unsupported(control, "texto");
}

// Calls the exit handler directly; the keyboard focus does not move.
void exitControl(QWidget* control) {
    if (auto* e = qobject_cast<TEdit*>(control))
        e->Exit();
    else if (auto* c = qobject_cast<TComboBox*>(control))
        emit c->OnExit();
    else
        unsupported(control, "saída");
}

void pickIndex(QWidget* control, int index) {
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo)
        unsupported(control, "escolha de item");
    // Valid indexes run from 0 to count - 1: with 3 items, 3 is refused. Without this check -1
    // would clear the selection.
    if (index < 0 || index >= combo->count())
        throw Exception(QStringLiteral("Item %1 não existe em %2 (0 a %3).")
                            .arg(index)
                            .arg(combo->objectName())
                            .arg(combo->count() - 1));
    if (auto* t = qobject_cast<TComboBox*>(combo)) {
        t->pick(index);
    } else {
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for user picks, so it is emitted
        // by hand, even when the index was already current.
        emit combo->activated(index);
    }
}

void checkControl(QWidget* control) {
    if (auto* r = qobject_cast<TRadioButton*>(control))
        r->Click();
    else if (auto* b = qobject_cast<QAbstractButton*>(control); b && b->isCheckable())
        b->click();
    else
        unsupported(control, "marcação");
}

void clickControl(QWidget* control) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button)
        unsupported(control, "clique");
    // A disabled button takes no click, as on screen.
    button->click();
}

} // namespace evolcusto::host
