/*
 * Computes the cost axis in two stages: the rule's bounds first, then a check against the plotted
 * values that replaces the bounds when they fail.
 */
#include "chart/CostAxisRule.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace Cli_vtr51401 {

namespace {

constexpr double kSpan = 8000;

// Round to the nearest whole number, halves to the even neighbour.
double roundHalfEven(double value) {
    // The rounding mode belongs to the calling thread, so the caller's mode is put back after
    // nearbyint has used it.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return rounded;
}

} // namespace

CostAxisBounds ScaleCostAxis(double lowest, double highest) {
    const double spread = highest - lowest;
    double low = lowest;
    double high = highest;
    if (spread < kSpan) {
        low = roundHalfEven(low - (kSpan - spread) / 2);
        if (low < 0)
            low = 0;
        high = high + kSpan - low;
    }
    low = std::trunc(low);
    if (std::trunc(high) < high)
        high = std::trunc(high) + 1;

    CostAxisBounds bounds{low, high, false};
    if (low <= lowest && high >= highest && low < high)
        return bounds;

    // For 20000 .. 20000 the rule gives 16000 .. 12000; the minimum stays and the maximum becomes
    // 16000 + 8000 = 24000.
    bounds.mended = true;
    bounds.minimum = std::min(low, std::floor(lowest));
    if (spread < kSpan)
        bounds.maximum = std::max(bounds.minimum + kSpan, std::ceil(highest));
    else
        bounds.maximum = std::max(high, std::ceil(highest));
    if (bounds.maximum <= bounds.minimum)
        bounds.maximum = bounds.minimum + 1;
    return bounds;
}

} // namespace Cli_vtr51401
