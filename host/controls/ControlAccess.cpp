#include "host/controls/ControlAccess.h"
#include "host/controls/Colors.h"
#include "host/controls/TBtnPesquisa.h"
#include "host/controls/TComboBox.h"
#include "host/controls/TEdit.h"
#include "host/controls/TMaskEdit.h"
#include "host/controls/TRadioButton.h"
#include "host/screens/TForm.h"
#include "host/services/Exceptions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace evolcusto::host {

namespace {

QString textOf(QWidget* w) {
    if (auto* e = qobject_cast<TEdit*>(w))
        return e->Text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (w->isWindow() || qobject_cast<TForm*>(w))
        return w->windowTitle();
    return {};
}

[[noreturn]] void unsupported(QWidget* control, const char* what) {
    throw Exception(
        QStringLiteral("O controle %1 não aceita %2.")
            .arg(control ? control->objectName() : QStringLiteral("(nenhum)"), QLatin1String(what)));
}

} // namespace

QJsonObject DescribeControl(QWidget* w) {
    QJsonObject o;
    if (!w)
        return o;
    o.insert("name", w->objectName());
    o.insert("class", QString::fromLatin1(w->metaObject()->className()));
    o.insert("text", textOf(w));
    // The control's own Enabled, as the design and the code set it (a control in a disabled group keeps it).
    o.insert("enabled", !w->testAttribute(Qt::WA_ForceDisabled));
    o.insert("visible", w->isWindow() ? w->isVisible() : w->isVisibleTo(w->window()));
    if (auto* m = qobject_cast<TMaskEdit*>(w); m && !m->EditMask().isEmpty())
        o.insert("editText", m->EditText()); // as shown, with the mask's literals
    const QString color = ColorName(w);
    if (!color.isEmpty())
        o.insert("color", color);
    if (auto* c = qobject_cast<QComboBox*>(w))
        o.insert("index", c->currentIndex());
    if (auto* r = qobject_cast<QAbstractButton*>(w); r && r->isCheckable())
        o.insert("checked", r->isChecked());
    const QRect g = w->geometry();
    o.insert("left", g.x());
    o.insert("top", g.y());
    o.insert("width", g.width());
    o.insert("height", g.height());
    return o;
}

QJsonObject DescribeControls(QWidget* root) {
    QJsonObject all;
    if (!root)
        return all;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || all.contains(name))
            continue;
        all.insert(name, DescribeControl(w));
    }
    return all;
}

QWidget* FindControl(QWidget* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    return root->findChild<QWidget*>(name);
}

void SetControlText(QWidget* control, const QString& text) {
    if (auto* e = qobject_cast<TEdit*>(control))
        e->SetText(text);
    else if (auto* l = qobject_cast<QLineEdit*>(control))
        l->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else
        unsupported(control, "texto");
}

void ExitControl(QWidget* control) {
    if (auto* e = qobject_cast<TEdit*>(control))
        e->Exit();
    else if (auto* c = qobject_cast<TComboBox*>(control))
        emit c->OnExit();
    else
        unsupported(control, "saída");
}

void PickIndex(QWidget* control, int index) {
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo)
        unsupported(control, "escolha de item");
    if (index < 0 || index >= combo->count())
        throw Exception(QStringLiteral("Item %1 não existe em %2 (0 a %3).")
                            .arg(index)
                            .arg(combo->objectName())
                            .arg(combo->count() - 1));
    if (auto* t = qobject_cast<TComboBox*>(combo)) {
        t->pick(index);
    } else {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
}

void CheckControl(QWidget* control) {
    if (auto* r = qobject_cast<TRadioButton*>(control))
        r->Click();
    else if (auto* b = qobject_cast<QAbstractButton*>(control); b && b->isCheckable())
        b->click();
    else
        unsupported(control, "marcação");
}

void ClickControl(QWidget* control) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button)
        unsupported(control, "clique");
    // A disabled button takes no click, as on screen.
    button->click();
}

} // namespace evolcusto::host
