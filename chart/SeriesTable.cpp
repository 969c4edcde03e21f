/*
 * Builds, on first use, the fixed list of series designs that the chart screen walks to feed its
 * series. The base series are written out one by one; the rest are generated from styleGroups,
 * which gives the first number of each group, with colour and field picked by the place in the
 * group. The order of the pushes is the order of the list.
 */
#include "chart/SeriesTable.h"

#include <array>

namespace Cli_vtr51401 {

using evolcusto::host::TSeriesType;

namespace {

const QColor clRed(255, 0, 0);
const QColor clBlue(0, 0, 255);
const QColor clYellow(255, 255, 0);
const QColor clTeal(0, 128, 128);
const QColor clNavy(0, 0, 128);
const QColor clGray(128, 128, 128);
const QColor clAqua(0, 255, 255);

constexpr const char* kBaseFormat = "#,###0.####";
constexpr const char* kGroupFormat = "#,##0.###";

// Indexed by place - 1, in step with the colour arrays in buildDesigns. The order differs from
// that of ProductMeasure, so a measure's value cannot serve as an index here.
constexpr std::array<const char*, 4> kProductFields{"VRCUSTOCOMLIQ", "VRCUSTOCOMBRU", "VRCUSTOMEDLIQ",
                                                    "VRCUSTOMEDBRU"};
constexpr std::array<const char*, 8> kRecipeFields{"VRCUSULCRLIQ",  "VRCUSULCRBRU",  "VRCUSMEDRLIQ",
                                                   "VRCUSMEDRBRU",  "VRCUSULCRCLIQ", "VRCUSULCRCBRU",
                                                   "VRCUSMEDRCLIQ", "VRCUSMEDRCBRU"};

std::vector<SeriesDesign> buildDesigns() {
    std::vector<SeriesDesign> d;
    // Base series have place 0 and no field name, and show no marks.
    auto base = [&](int number, TSeriesType type, QColor color, QColor pointerBrush = QColor(),
                    bool xDateTime = true) {
        d.push_back({number, type, color, SeriesFeed::Base, 0, nullptr, pointerBrush, xDateTime, false, 0,
                     kBaseFormat});
    };
    // The pairs run n, n + 5, one pair per style. Series1 is the only design whose X values are
    // not marked as dates.
    base(1, TSeriesType::Line, clRed, QColor(), false);
    base(6, TSeriesType::Line, clBlue);
    base(2, TSeriesType::Bar, clRed);
    base(7, TSeriesType::Bar, clBlue);
    base(3, TSeriesType::Area, clRed);
    base(8, TSeriesType::Area, clBlue);
    base(4, TSeriesType::Point, clRed);
    // Stays red and takes blue only for its pointer brush, where the second series of the other
    // pairs are blue themselves.
    base(9, TSeriesType::Point, clRed, clBlue);
    base(5, TSeriesType::FastLine, clRed);
    base(10, TSeriesType::FastLine, clBlue);

    const std::array<QColor, 4> firstColors{clRed, clBlue, clYellow, kOrange};
    // The first product's palette reversed, so the same cost of two products never shares a
    // colour: place 1 is red for one and orange for the other.
    const std::array<QColor, 4> secondColors{kOrange, clYellow, clBlue, clRed};
    const std::array<QColor, 8> recipeColors{clRed,  clBlue, clYellow, kOrange,
                                             clTeal, clNavy, clGray,   clAqua};

    // Adds one run of consecutive numbers. For the recipe's bars, first is 59, so place 3 becomes
    // Series61 with the third recipe field and colour, VRCUSMEDRLIQ in yellow.
    auto group = [&](int first, int count, TSeriesType type, SeriesFeed feed) {
        for (int place = 1; place <= count; ++place) {
            QColor color;
            const char* field = nullptr;
            if (feed == SeriesFeed::Recipe) {
                color = recipeColors[static_cast<std::size_t>(place - 1)];
                field = kRecipeFields[static_cast<std::size_t>(place - 1)];
            } else {
                color =
                    (feed == SeriesFeed::FirstProduct ? firstColors
                                                      : secondColors)[static_cast<std::size_t>(place - 1)];
                field = kProductFields[static_cast<std::size_t>(place - 1)];
            }
            const int number = first + place - 1;
            // The eighth recipe line is the one exception to the palette; the eighth series of the
            // other styles keep clAqua.
            if (number == 58)
                color = kLightAqua;
            // Only bars show marks, with an arrow length of 20.
            const bool bar = type == TSeriesType::Bar;
            d.push_back(
                {number, type, color, feed, place, field, QColor(), true, bar, bar ? 20 : 0, kGroupFormat});
        }
    };
    // Three separate passes keep the numbers rising from 11 to 90. A single loop over the styles
    // would list 11-14, 31-34, 51-58 and then go back to 15.
    for (const StyleGroups& g : styleGroups())
        group(g.firstProduct, 4, g.type, SeriesFeed::FirstProduct);
    for (const StyleGroups& g : styleGroups())
        group(g.secondProduct, 4, g.type, SeriesFeed::SecondProduct);
    for (const StyleGroups& g : styleGroups())
        group(g.recipe, 8, g.type, SeriesFeed::Recipe);
    return d;
}

} // namespace

// Each start must lie a whole group after the previous one, 4 for the products and 8 for the
// recipe, or numbers would repeat or be skipped.
const std::vector<StyleGroups>& styleGroups() {
    static const std::vector<StyleGroups> groups = {
        {TSeriesType::Line, 11, 31, 51},     {TSeriesType::Bar, 15, 35, 59},
        {TSeriesType::Area, 19, 39, 67},     {TSeriesType::Point, 23, 43, 75},
        {TSeriesType::FastLine, 27, 47, 83},
    };
    return groups;
}

// Built once and kept for the program's life, so callers may hold the reference.
const std::vector<SeriesDesign>& seriesDesigns() {
    static const std::vector<SeriesDesign> designs = buildDesigns();
    return designs;
}

} // namespace Cli_vtr51401
