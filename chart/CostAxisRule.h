#pragma once
// The bounds of the chart's cost axis from the lowest and highest plotted values (both 0 when nothing is
// plotted). With D = highest - lowest:
//   D < 8000: lowest := Round(lowest - (8000 - D) / 2) (halves to even), 0 when below 0;
//             highest := highest + 8000 - lowest (with the new lowest);
//   then lowest := Trunc(lowest); highest := the next whole number when it has a fraction.
// Example: 10 .. 15 -> 0 .. 8015; 5000 .. 5100 -> 1050 .. 12050; 10.4 .. 9000.6 -> 10 .. 9001.
// Where those bounds would not hold every plotted value with the minimum below the maximum (a centred
// lowest past 8000 puts the maximum below the highest value, and past about 16000 below the minimum), the
// axis is the 8000-wide window centred on the values instead, widened to the values where needed:
// 12000 .. 12100 -> 8050 .. 16050 (the rule alone gives 8050 .. 12050).

namespace Cli_vtr51401 {

struct CostAxisBounds {
    double minimum = 0;
    double maximum = 0;
    // True when the rule alone would have left a value off the axis or the bounds out of order.
    bool mended = false;
};

CostAxisBounds ScaleCostAxis(double lowest, double highest);

} // namespace Cli_vtr51401
