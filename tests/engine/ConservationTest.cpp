#include "tests/engine/Days.h"

#include "appserver/engine/ItemSeries.h"
#include "appserver/engine/WeightedAverage.h"

#include <gtest/gtest.h>

#include <random>

using namespace evolcusto::appserver::engine;

// Over random entries and issues that never take more than is on hand, the stock on hand is what came in
// less what went out, and it is always worth quantity * average: the value of the entries less the issues
// each taken out at the average of its moment. The daily series shows the replay's state at each day's end.
TEST(Conservation, QuantityAndValueOverRandomMovements) {
    for (unsigned seed : {1u, 7u, 42u, 2025u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> qty(0.5, 40), price(0.5, 30);
        std::bernoulli_distribution isEntry(0.55);

        std::vector<Movement> moves;
        WeightedAverage replay;
        double in = 0, out = 0, valueNet = 0, valueGross = 0;
        std::vector<std::pair<Day, double>> dayEnd; // the replay's net average after each day
        for (int day = 1; day <= 28; ++day) {
            for (int seq = 1; seq <= 3; ++seq) {
                const Day d = enginetest::jan(day);
                if (isEntry(rng) || replay.onHand() <= 0) {
                    const double q = qty(rng), pn = price(rng), pg = pn * 1.18;
                    moves.push_back(enginetest::in(d, seq, q, pn, pg));
                    replay.entry(q, pn, pg);
                    in += q;
                    valueNet += q * pn;
                    valueGross += q * pg;
                } else {
                    const double q = std::uniform_real_distribution<double>(0, replay.onHand())(rng);
                    moves.push_back(enginetest::out(d, seq, q));
                    valueNet -= q * replay.net();
                    valueGross -= q * replay.gross();
                    replay.issue(q);
                    out += q;
                }
                ASSERT_NEAR(replay.onHand(), in - out, 1e-9);
                ASSERT_NEAR(replay.onHand() * replay.net(), valueNet, 1e-6);
                ASSERT_NEAR(replay.onHand() * replay.gross(), valueGross, 1e-6);
            }
            dayEnd.emplace_back(enginetest::jan(day), replay.net());
        }
        const ItemCosts costs = itemDailyCosts(moves, {enginetest::jan(1), enginetest::jan(28)});
        for (const auto& [d, avg] : dayEnd)
            ASSERT_NEAR(*costs[Measure::AverageNet].at(d), avg, 1e-9);
    }
}
