#pragma once
// Delphi colour names. setColor paints a widget's background and records the name on it (property
// "color"), colorName reads the name back. A .ui control carries its designed colour as a dynamic string
// property "color" ("clInfoBk"), applied by applyDesignColors(root) after setupUi.

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace evolcusto::host {

enum TColor {
    clBlack,
    clMaroon,
    clGreen,
    clOlive,
    clNavy,
    clPurple,
    clTeal,
    clGray,
    clSilver,
    clRed,
    clLime,
    clYellow,
    clBlue,
    clFuchsia,
    clAqua,
    clWhite,
    clWindow,
    clWindowText,
    clBtnFace,
    clBtnText,
    clInfoBk,
    clInfoText,
    clHighlight,
    clHighlightText,
    clGrayText,
};

QColor toQColor(TColor color);
QString colorName(TColor color);
std::optional<TColor> colorFromName(const QString& name);

// Background colour (palette: Base for entry controls, Window for the others) and the recorded name.
void setColor(QWidget* widget, TColor color);
// The recorded colour name, empty when none was set.
QString colorName(const QWidget* widget);
// Text colour (palette Text and WindowText).
void setFontColor(QWidget* widget, TColor color);

// Applies the "color" dynamic property of root and every child widget.
void applyDesignColors(QWidget* root);

} // namespace evolcusto::host
