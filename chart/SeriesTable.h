#pragma once
// The chart screen's 90 series as its design holds them, in the chart's series-list order: the ten base
// series (Series1, Series6, Series2, Series7, ... Series5, Series10), then Series11 to Series90. A group is
// a run of one type for one data set: per style, four series for the first product (11-30), four for the
// second (31-50) and eight for the recipe (51-90), each at its place in the group with its Y field.

#include "host/chart/TChartSeries.h"

#include <QColor>
#include <vector>

namespace Cli_vtr51401 {

// Where a series takes its points from.
enum class SeriesFeed { Base, FirstProduct, SecondProduct, Recipe };

struct SeriesDesign {
    int number; // Series<number>
    evolcusto::host::TSeriesType type;
    QColor color;
    SeriesFeed feed;
    int place;           // 1-based place in its group; 0 for the base series
    const char* ySource; // field of the data set; nullptr for the base series
    QColor pointerBrush; // invalid: the series' colour
    bool xDateTime;
    bool marksVisible;
    int marksArrowLength;
    const char* valueFormat;
};

// Design colours not among the platform's named ones.
inline const QColor kOrange(255, 128, 64);     // colour value 4227327
inline const QColor kLightAqua(128, 255, 255); // colour value 16777088

// The 90 series in list order.
const std::vector<SeriesDesign>& seriesDesigns();

// The styles' groups: the number of the first series of each group.
struct StyleGroups {
    evolcusto::host::TSeriesType type;
    int firstProduct;
    int secondProduct;
    int recipe;
};
// Lines, bars, area, points, fast lines.
const std::vector<StyleGroups>& styleGroups();

} // namespace Cli_vtr51401
