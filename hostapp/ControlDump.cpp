/*
 * Reads live widgets into JSON, using casts to find out which text and which optional keys apply
 * to a widget. describeControls() gathers the whole subtree below a root into one flat object and
 * hands each accepted widget to describeControl(), which gets the text from textOf(). A null
 * widget or root gives an empty object.
 */
#include "hostapp/ControlDump.h"

#include "host/controls/Colors.h"
#include "host/controls/TEdit.h"
#include "host/controls/TMaskEdit.h"
#include "host/screens/TForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace evolcusto::hostapp {

namespace {

QString textOf(QWidget* w) {
    // The first cast that succeeds decides, so TEdit comes before QLineEdit to answer with its own
    // Text().
    if (auto* e = qobject_cast<host::TEdit*>(w))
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
    if (w->isWindow() || qobject_cast<host::TForm*>(w))
        return w->windowTitle();
    return {};
}

} // namespace

QJsonObject describeControl(QWidget* w) {
    QJsonObject o;
    if (!w)
        return o;
    o.insert("name", w->objectName());
    o.insert("class", QString::fromLatin1(w->metaObject()->className()));
    o.insert("text", textOf(w));
    // The control's own Enabled, as the design and the code set it (a control in a disabled group keeps it).
    o.insert("enabled", !w->testAttribute(Qt::WA_ForceDisabled));
    // A child is measured against its window, so it can count as visible in a window not yet
    // shown, but not inside a hidden panel.
    o.insert("visible", w->isWindow() ? w->isVisible() : w->isVisibleTo(w->window()));
    if (auto* m = qobject_cast<host::TMaskEdit*>(w); m && !m->EditMask().isEmpty())
        o.insert("editText", m->EditText()); // as shown, with the mask's literals
    const QString color = host::colorName(w);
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

QJsonObject describeControls(QWidget* root) {
    QJsonObject all;
    if (!root)
        return all;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        // findChildren() goes through all levels, so equal names can meet in the flat object; the
        // first one found stays. The qt_ prefix marks Qt's internal widgets.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || all.contains(name))
            continue;
        all.insert(name, describeControl(w));
    }
    return all;
}

} // namespace evolcusto::hostapp
