// The cost axis rule on the cases it is described by, and the bounds it gets where the rule alone would
// leave a value off the axis or put its maximum below its minimum.

#include "chart/CostAxisRule.h"

#include <gtest/gtest.h>

namespace charttest {
namespace {

struct AxisCase {
    const char* name;
    double lowest;
    double highest;
    double minimum;
    double maximum;
    bool mended;
};
void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << c.name;
}

class CostAxis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(CostAxis, BoundsHoldEveryValue) {
    const AxisCase& c = GetParam();
    const Cli_vtr51401::CostAxisBounds b = Cli_vtr51401::ScaleCostAxis(c.lowest, c.highest);
    EXPECT_EQ(b.minimum, c.minimum);
    EXPECT_EQ(b.maximum, c.maximum);
    EXPECT_EQ(b.mended, c.mended);
    EXPECT_LE(b.minimum, c.lowest);
    EXPECT_GE(b.maximum, c.highest);
    EXPECT_LT(b.minimum, b.maximum);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CostAxis,
    ::testing::Values(
        AxisCase{"ThreeValues10To15", 10, 15, 0, 8015, false},
        AxisCase{"Single12_5", 12.5, 12.5, 0, 8013, false}, AxisCase{"Values5To50", 5, 50, 0, 8050, false},
        AxisCase{"Nothing", 0, 0, 0, 8000, false},
        // Centred: Round(5000 - 7900 / 2) = 1050; maximum 5100 + 8000 - 1050.
        AxisCase{"Centred", 5000, 5100, 1050, 12050, false},
        // A half goes to the even neighbour: Round(4002.5 - 4000) = Round(2.5) = 2; 12000.5 rounds up.
        AxisCase{"HalfToEven", 4002.5, 4002.5, 2, 12001, false},
        AxisCase{"SpreadOf8000NotWidened", 100, 8100, 100, 8100, false},
        AxisCase{"WideSpreadTruncAndCeiling", 10.4, 9000.6, 10, 9001, false},
        // The rule alone: minimum 8050, maximum 12100 + 8000 - 8050 = 12050, below 12100.
        AxisCase{"LowestPast8000", 12000, 12100, 8050, 16050, true},
        // The rule alone: minimum 16050, maximum 20100 + 8000 - 16050 = 12050, below its minimum.
        AxisCase{"LowestPast16000", 20000, 20100, 16050, 24050, true}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace charttest
