/*
 * Maps colour constants to RGB values and names through one table, and writes them into widget
 * palettes. Painting and naming go together in setColor: it changes the palette and then stores
 * the name in the widget's dynamic property. applyDesignColors runs the other way, reading that
 * property across a widget tree and passing each known name to setColor. Font colours change the
 * palette alone and leave no recorded name.
 */
#include "host/controls/Colors.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace evolcusto::host {

namespace {

struct ColorEntry {
    TColor color;
    const char* name;
    QRgb rgb;
};

// Standard Windows values of the system colours, so screens look as designed on every platform.
constexpr ColorEntry kColors[] = {
    {clBlack, "clBlack", 0x000000},         {clMaroon, "clMaroon", 0x800000},
    {clGreen, "clGreen", 0x008000},         {clOlive, "clOlive", 0x808000},
    {clNavy, "clNavy", 0x000080},           {clPurple, "clPurple", 0x800080},
    {clTeal, "clTeal", 0x008080},           {clGray, "clGray", 0x808080},
    {clSilver, "clSilver", 0xC0C0C0},       {clRed, "clRed", 0xFF0000},
    {clLime, "clLime", 0x00FF00},           {clYellow, "clYellow", 0xFFFF00},
    {clBlue, "clBlue", 0x0000FF},           {clFuchsia, "clFuchsia", 0xFF00FF},
    {clAqua, "clAqua", 0x00FFFF},           {clWhite, "clWhite", 0xFFFFFF},
    {clWindow, "clWindow", 0xFFFFFF},       {clWindowText, "clWindowText", 0x000000},
    {clBtnFace, "clBtnFace", 0xF0F0F0},     {clBtnText, "clBtnText", 0x000000},
    {clInfoBk, "clInfoBk", 0xFFFFE1},       {clInfoText, "clInfoText", 0x000000},
    {clHighlight, "clHighlight", 0x0078D7}, {clHighlightText, "clHighlightText", 0xFFFFFF},
    {clGrayText, "clGrayText", 0x6D6D6D},
};

// Searches the table by value, so row order need not follow the enum. A colour with no row comes
// back as the first entry, clBlack; a new enumerator therefore needs its own row.
const ColorEntry& entry(TColor color) {
    for (const ColorEntry& e : kColors)
        if (e.color == color)
            return e;
    return kColors[0];
}

constexpr const char* kColorProperty = "color";

bool isEntryControl(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w);
}

} // namespace

QColor toQColor(TColor color) {
    // QColor built from a QRgb ignores the alpha byte and is opaque, so the table can leave that
    // byte at zero.
    return QColor(entry(color).rgb);
}

QString colorName(TColor color) {
    return QString::fromLatin1(entry(color).name);
}

// Ignores case, so "CLINFOBK" gives clInfoBk; an empty or unknown name gives nullopt rather than
// the black fallback of entry().
std::optional<TColor> colorFromName(const QString& name) {
    for (const ColorEntry& e : kColors)
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.color;
    return std::nullopt;
}

void setColor(QWidget* widget, TColor color) {
    if (!widget)
        return;
    QPalette palette = widget->palette();
    const QColor c = toQColor(color);
    // An entry control paints its field with Base; the disabled group too, or a greyed field stays white.
    if (isEntryControl(widget)) {
        palette.setColor(QPalette::All, QPalette::Base, c);
        // Button serves combo boxes that a style paints like push buttons, where Base alone would
        // not show.
        palette.setColor(QPalette::All, QPalette::Button, c);
    } else {
        palette.setColor(QPalette::All, QPalette::Window, c);
        // A plain child widget does not fill its own background by default, so the Window colour
        // would stay invisible without this.
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
    // The name cannot be recovered from the painted colour: clWhite and clWindow are both
    // 0xFFFFFF.
    widget->setProperty(kColorProperty, colorName(color));
    widget->update();
}

QString colorName(const QWidget* widget) {
    return widget ? widget->property(kColorProperty).toString() : QString();
}

void setFontColor(QWidget* widget, TColor color) {
    if (!widget)
        return;
    QPalette palette = widget->palette();
    // Text is what entry controls write with and WindowText what labels use, so setting both
    // spares a test of the widget's kind.
    palette.setColor(QPalette::All, QPalette::Text, toQColor(color));
    palette.setColor(QPalette::All, QPalette::WindowText, toQColor(color));
    widget->setPalette(palette);
}

void applyDesignColors(QWidget* root) {
    if (!root)
        return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren descends through all levels but leaves out root itself.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QVariant designed = w->property(kColorProperty);
        if (!designed.isValid())
            continue;
        // A name outside the table leaves the widget's palette as it was.
        if (const auto color = colorFromName(designed.toString()))
            setColor(w, *color);
    }
}

} // namespace evolcusto::host
