#pragma once
// Delphi colour names. SetColor paints a widget's background and records the name on it (property
// "color"), ColorName reads the name back. A .ui control carries its designed colour as a dynamic string
// property "color" ("clInfoBk"), applied by ApplyDesignColors(root) after setupUi.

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

QColor ToQColor(TColor color);
QString ColorName(TColor color);
std::optional<TColor> ColorFromName(const QString& name);

// Background colour (palette: Base for entry controls, Window for the others) and the recorded name.
void SetColor(QWidget* widget, TColor color);
// The recorded colour name, empty when none was set.
QString ColorName(const QWidget* widget);
// Text colour (palette Text and WindowText).
void SetFontColor(QWidget* widget, TColor color);

// Applies the "color" dynamic property of root and every child widget.
void ApplyDesignColors(QWidget* root);

} // namespace evolcusto::host
