#include "tests/engine/Days.h"

#include "appserver/engine/ItemSeries.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

using namespace evolcusto::appserver::engine;
using enginetest::in;
using enginetest::jan;
using enginetest::out;

namespace {

struct Expect {
    Day day;
    std::optional<double> lastNet, lastGross, avgNet, avgGross;
};

void expectDays(const ItemCosts& costs, const std::vector<Expect>& rows) {
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "day " << (r.day - jan(1)).count() + 1);
        auto check = [&](Measure m, const std::optional<double>& want) {
            const auto& got = costs[m].at(r.day);
            ASSERT_EQ(got.has_value(), want.has_value());
            if (want) {
                EXPECT_NEAR(*got, *want, 1e-9);
            }
        };
        check(Measure::LastNet, r.lastNet);
        check(Measure::LastGross, r.lastGross);
        check(Measure::AverageNet, r.avgNet);
        check(Measure::AverageGross, r.avgGross);
    }
}

} // namespace

// In 8 @ 10 (gross 12), in 4 @ 16 (gross 18): average (80 + 64) / 12 = 12 net, (96 + 72) / 12 = 14 gross.
// Out 10 leaves 2, out 5 drives stock to -3: the average stays frozen at 12 / 14. In 6 @ 20 (gross 25)
// with Q <= 0 restarts it at the entry price and leaves Q = 3; in 3 @ 11 (gross 13) then averages on it.
TEST(ItemCost, AverageThroughEntriesIssuesAndNegativeStock) {
    std::vector<Movement> moves{in(jan(2), 1, 8, 10, 12), in(jan(3), 1, 4, 16, 18), out(jan(4), 1, 10),
                                out(jan(5), 1, 5),        in(jan(6), 1, 6, 20, 25), in(jan(7), 1, 3, 11, 13)};
    const ItemCosts costs = itemDailyCosts(moves, {jan(1), jan(8)});
    expectDays(costs, {
                          {jan(1), {}, {}, {}, {}}, // before the first entry nothing is known
                          {jan(2), 10, 12, 10, 12},
                          {jan(3), 16, 18, 12, 14},
                          {jan(4), 16, 18, 12, 14},
                          {jan(5), 16, 18, 12, 14},
                          {jan(6), 20, 25, 20, 25},
                          {jan(7), 11, 13, 15.5, 19}, // (3*20 + 3*11) / 6 = 15.5; (3*25 + 3*13) / 6 = 19
                          {jan(8), 11, 13, 15.5, 19}, // a day without movements carries the state on
                      });
}

// On 2 Jan an issue of all 10 on hand (sequence 1) comes before an entry of 10 @ 20 (sequence 2): the stock
// is empty when the entry arrives, so the average restarts at 20. Taken the other way round it would be 15.
// The day shows the state after its last movement. The rows are given out of order on purpose.
TEST(ItemCost, SameDayMovementsFollowSequence) {
    std::vector<Movement> moves{in(jan(2), 2, 10, 20, 20), out(jan(2), 1, 10), in(jan(1), 7, 10, 10, 10)};
    const ItemCosts costs = itemDailyCosts(moves, {jan(1), jan(2)});
    expectDays(costs, {{jan(1), 10, 10, 10, 10}, {jan(2), 20, 20, 20, 20}});

    std::vector<Movement> reversed{in(jan(1), 7, 10, 10, 10), in(jan(2), 1, 10, 20, 20), out(jan(2), 2, 10)};
    expectDays(itemDailyCosts(reversed, {jan(1), jan(2)}), {{jan(2), 20, 20, 15, 15}});
}

// A free delivery (price 0) dilutes the average but is not a purchase price; an item whose only entries are
// free has an average of 0 and no last-purchase cost. Net and gross are each taken from their own price.
TEST(ItemCost, ZeroPriceEntries) {
    std::vector<Movement> moves{in(jan(1), 1, 10, 0, 0), in(jan(2), 1, 10, 8, 0), in(jan(3), 1, 20, 0, 10)};
    expectDays(itemDailyCosts(moves, {jan(1), jan(3)}), {
                                                            {jan(1), {}, {}, 0, 0},
                                                            {jan(2), 8, {}, 4, 0},
                                                            {jan(3), 8, 10, 2, 5},
                                                        });
}

// Movements before the range build the state; those after it do not reach back into it.
TEST(ItemCost, RangeStartsFromHistoryAndIgnoresLaterRows) {
    const Day dec30 = jan(1) - std::chrono::days(2);
    std::vector<Movement> moves{in(dec30, 1, 5, 10, 10), in(dec30, 2, 5, 20, 20), in(jan(4), 1, 90, 99, 99)};
    const ItemCosts costs = itemDailyCosts(moves, {jan(2), jan(3)});
    expectDays(costs, {{jan(2), 20, 20, 15, 15}, {jan(3), 20, 20, 15, 15}});
}

namespace {

// The state a pass reaches at a day's end, continued from, gives the very same doubles as the whole pass:
// for every cut day, over a history with a negative stock, a zero-priced entry and a restart.
TEST(ItemStateContinuation, EqualsTheWholePassForEveryCutDay) {
    const std::vector<Movement> moves = {in(jan(1), 1, 8, 10.1, 12.3),
                                         in(jan(2), 1, 4, 16.7, 19.9),
                                         out(jan(2), 2, 10),
                                         out(jan(3), 1, 5),
                                         in(jan(4), 1, 6, 20.3, 0),
                                         in(jan(5), 1, 3, 0, 0),
                                         in(jan(5), 2, 7.25, 18.1, 21.7),
                                         out(jan(6), 1, 2.5),
                                         in(jan(8), 1, 1.5, 17.9, 20.2)};
    const DayRange range{jan(9), jan(12)};
    const ItemCosts whole = itemDailyCosts(moves, range);
    for (int cut = 0; cut <= 8; ++cut) {
        SCOPED_TRACE(testing::Message() << "state kept at the end of day " << cut);
        ItemState state;
        for (const Movement& m : moves)
            if (m.date <= jan(1) + std::chrono::days(cut - 1))
                state.apply(m);
        const ItemSnapshot start{jan(1) + std::chrono::days(cut - 1), state.carried()};
        // The movements on or before the kept day are skipped even when handed over.
        const ItemCosts continued = itemDailyCosts(moves, range, &start);
        for (std::size_t m = 0; m < 4; ++m)
            EXPECT_EQ(continued.series[m].values, whole.series[m].values);
        // A state restored from its carried values carries the same values.
        EXPECT_EQ(ItemState(state.carried()).carried(), state.carried());
    }
}

TEST(ItemStateContinuation, AStateOnOrAfterTheFirstDayIsRefused) {
    const ItemSnapshot start{jan(9), {}};
    EXPECT_THROW(itemDailyCosts({}, DayRange{jan(9), jan(10)}, &start), std::logic_error);
}

} // namespace
