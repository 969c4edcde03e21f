#include "host/chart/CostScaleFit.h"

#include <algorithm>
#include <cmath>

namespace evolcusto::host {

QCPRange fittedRange(double lowest, double highest, QCPAxisTicker& ticker) {
    const double span = highest - lowest;
    const double margin =
        span > 0 ? span * kFitMarginShare : std::max(std::fabs(highest) * kFitMarginShare, 1.0);
    double lower = lowest - margin;
    double upper = highest + margin;
    // Costs at or above zero keep the axis from going below it (bars stand on zero).
    const bool positive = lowest >= 0;
    if (positive && lower < 0)
        lower = 0;

    // The step the axis's ticker picks for this range; the bounds go out to its next multiples, so the
    // axis starts and ends on labelled round values.
    QVector<double> ticks;
    ticker.generate(QCPRange(lower, upper), QLocale::c(), QLatin1Char('g'), 6, ticks, nullptr, nullptr);
    double step = 0;
    for (qsizetype i = 1; i < ticks.size() && step <= 0; ++i)
        step = ticks[i] - ticks[i - 1];
    if (step > 0) {
        lower = std::floor(lower / step + 1e-9) * step;
        upper = std::ceil(upper / step - 1e-9) * step;
        // Written to the step's decimals, so the bounds are the ticks themselves and not a hair beside them
        // (71.79999... would lose its label).
        const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(step))));
        const double scale = std::pow(10.0, decimals);
        lower = std::round(lower * scale) / scale;
        upper = std::round(upper * scale) / scale;
    }
    if (positive && lower < 0)
        lower = 0;
    if (upper <= lower)
        upper = lower + (step > 0 ? step : 1);
    return {lower, upper};
}

} // namespace evolcusto::host
