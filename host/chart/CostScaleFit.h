#pragma once
// The cost axis fitted to the values it shows: the lowest to the highest value with a small margin on
// each side, widened to the round steps that the axis's own QCustomPlot ticker would label. A cost axis
// of values none below zero never goes below zero.

#include <qcustomplot.h>

namespace evolcusto::host {

// The share of the span of either side added as margin before rounding (a single value gets a margin
// of that share of itself, at least 1).
inline constexpr double kFitMarginShare = 0.05;

// lowest <= highest, both finite.
QCPRange fittedRange(double lowest, double highest, QCPAxisTicker& ticker);

} // namespace evolcusto::host
