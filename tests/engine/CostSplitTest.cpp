// The split of a change between two days: hand-computed cases, the sums on generated recipes and loads,
// the kitchen's mix rows and the folding of the small rows.

#include "tests/engine/Days.h"

#include "appserver/engine/CompositionCycle.h"
#include "appserver/engine/CostSplit.h"
#include "appserver/engine/LoadCost.h"
#include "appserver/engine/ProductCoster.h"
#include "appserver/engine/ServiceCoster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

using namespace evolcusto::appserver::engine;
using enginetest::in;
using enginetest::jan;
using enginetest::out;

namespace {

// Every row with rows under it holds their sum; an item that moved has its entries under it.
void expectSums(const std::vector<SplitRow>& rows, double tolerance) {
    std::vector<double> sums(rows.size() + 1, 0.0);
    std::vector<bool> parent(rows.size() + 1, false);
    for (const SplitRow& r : rows) {
        if (r.parent > 0) {
            sums[static_cast<std::size_t>(r.parent)] += r.contribution;
            parent[static_cast<std::size_t>(r.parent)] = true;
        }
    }
    for (const SplitRow& r : rows) {
        const auto line = static_cast<std::size_t>(r.line);
        if (parent[line]) {
            EXPECT_NEAR(sums[line], r.contribution, tolerance) << "row " << r.line;
        } else if (r.kind == SplitKind::Item) {
            EXPECT_NEAR(r.contribution, 0.0, tolerance) << "item row " << r.line << " without entries";
        }
    }
}

// The small recipe of the header's worked example: R yields 4 from 2 P and 1 S; S = 3 Q.
CostInputs workedExample() {
    CostInputs d{{jan(1), jan(3)}, {}, {}, {}, {}, {}, {}};
    d.products = {{"P", {"P", ProductType::Item, 0.8, 1}},
                  {"Q", {"Q", ProductType::Item, 1, 1}},
                  {"S", {"S", ProductType::Recipe, 1, 1}},
                  {"R", {"R", ProductType::Recipe, 1, 4}}};
    d.movements["P"] = {in(jan(1), 1, 10, 10, 12), in(jan(3), 1, 10, 20, 24)};
    d.movements["Q"] = {in(enginetest::jan(1) - std::chrono::days(3), 1, 4, 2.0, 2.5), out(jan(1), 1, 2),
                        in(jan(2), 1, 2, 2.6, 3.0), in(jan(2), 2, 0, 0, 0)};
    d.recipes["S"] = {{"", {{"Q", 3}}}};
    d.recipes["R"] = {{"", {{"P", 2}, {"S", 1}}}};
    return d;
}

} // namespace

TEST(CostSplit, WorkedExampleByCompositionAndByItem) {
    const CostInputs data = workedExample();
    CostSplitter split(data);
    const SplitNode& root = split.product("R", Measure::AverageNet, PriceBasis::AsBought, "");
    const auto rows = splitRows(root);

    struct Want {
        SplitKind kind;
        const char* code;
        int parent;
        double quantity, initial, final, contribution;
    };
    // A zero-quantity entry at 0.00 on 2 Jan (a bonus delivery) moves neither measure's average: it still
    // shows, with nothing to add.
    const Want want[] = {
        {SplitKind::Whole, "R", 0, 1, 6.5, 9.225, 2.725},
        {SplitKind::Item, "P", 1, 0.5, 10, 15, 2.5},
        {SplitKind::Entry, "2025-01-03/1", 2, 10, 10, 15, 2.5},
        {SplitKind::Recipe, "S", 1, 0.25, 6.0, 6.9, 0.225},
        {SplitKind::Item, "Q", 4, 0.75, 2.0, 2.3, 0.225},
        {SplitKind::Entry, "2025-01-02/1", 5, 2, 2.0, 2.3, 0.225},
        {SplitKind::Entry, "2025-01-02/2", 5, 0, 2.3, 2.3, 0},
    };
    ASSERT_EQ(rows.size(), std::size(want));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(rows[i].line, static_cast<int>(i) + 1);
        EXPECT_EQ(rows[i].kind, want[i].kind);
        EXPECT_EQ(rows[i].node->code, want[i].code);
        EXPECT_EQ(rows[i].parent, want[i].parent);
        EXPECT_NEAR(rows[i].quantity, want[i].quantity, 1e-12);
        EXPECT_NEAR(*rows[i].initial, want[i].initial, 1e-12);
        EXPECT_NEAR(*rows[i].final, want[i].final, 1e-12);
        EXPECT_NEAR(rows[i].contribution, want[i].contribution, 1e-12);
    }

    const auto items = splitRows(split.byItem(root));
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].node->code, "P");
    EXPECT_NEAR(items[1].contribution, 2.5, 1e-12);
    EXPECT_EQ(items[3].node->code, "Q");
    EXPECT_NEAR(items[3].quantity, 0.75, 1e-12);
    EXPECT_NEAR(items[3].contribution, 0.225, 1e-12);
    expectSums(items, 1e-12);
}

TEST(CostSplit, ItemEntriesUnderEachMeasureAndTheUsableBasis) {
    const CostInputs data = workedExample();
    CostSplitter split(data);
    // P, last purchase gross, usable (0.8): 12 / 0.8 = 15 on A, 24 / 0.8 = 30 on B; one entry.
    const auto last = splitRows(split.product("P", Measure::LastGross, PriceBasis::Usable, ""));
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[1].kind, SplitKind::Item);
    EXPECT_NEAR(last[0].contribution, 15, 1e-12);
    EXPECT_NEAR(*last[2].initial, 15, 1e-12);
    EXPECT_NEAR(*last[2].final, 30, 1e-12);
    EXPECT_NEAR(last[2].contribution, 15, 1e-12);

    // Q, last purchase net: 2.00 -> 2.60; the entry at price 0 replaces nothing and is not a row.
    const auto q = splitRows(split.product("Q", Measure::LastNet, PriceBasis::AsBought, ""));
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[2].node->code, "2025-01-02/1");
    EXPECT_NEAR(q[2].contribution, 0.6, 1e-12);
}

TEST(CostSplit, FigureUnknownOnADayAndCycles) {
    CostInputs data = workedExample();
    data.range = {jan(1) - std::chrono::days(10), jan(3)};
    {
        CostSplitter split(data);
        try {
            split.product("R", Measure::AverageNet, PriceBasis::AsBought, "");
            FAIL() << "no figure before P's first entry";
        } catch (const FigureUnknown& e) {
            EXPECT_EQ(e.day, data.range.first);
        }
    }
    data.range = {jan(1), jan(3)};
    data.recipes["S"] = {{"", {{"R", 1}}}};
    CostSplitter split(data);
    EXPECT_THROW(split.product("R", Measure::AverageNet, PriceBasis::AsBought, ""), CompositionCycle);
}

namespace {

constexpr int kItems = 12;
constexpr int kRecipes = 8;

// Items I0-I11 with drifting prices, entries and issues through January; recipe Rk uses four items and a
// recipe before it, and airline "0009" has its own composition for odd recipes.
void addItems(CostInputs& d, std::mt19937& rng) {
    std::uniform_real_distribution<double> price(0.5, 40), qty(0.05, 5);
    for (int i = 0; i < kItems; ++i) {
        const std::string code = "I" + std::to_string(i);
        d.products[code] = {code, ProductType::Item, 0.5 + 0.5 * (i % 2), 1};
        auto& moves = d.movements[code];
        moves.reserve(40);
        moves.push_back(in(jan(1), 0, 20, price(rng), price(rng)));
        for (int day = 1; day <= 28; ++day) {
            if ((day + i) % 3 == 0)
                moves.push_back(in(jan(day), 1, qty(rng) * 10, price(rng), price(rng)));
            if ((day + i) % 4 == 0)
                moves.push_back(out(jan(day), 2, qty(rng) * 8));
        }
    }
}

// One composition of recipe k: four items and (past the first) a recipe before it; the airline's differs.
std::vector<Component> composition(int k, bool airline, std::mt19937& rng) {
    std::uniform_real_distribution<double> qty(0.05, 5);
    std::map<std::string, double> lines; // one line per component
    for (int c = 0; c < 4; ++c)
        lines["I" + std::to_string((k * 5 + c * 3 + (airline ? 1 : 0)) % kItems)] = qty(rng);
    if (k > 0)
        lines["R" + std::to_string((k + (airline ? 1 : 0)) % k)] = qty(rng);
    std::vector<Component> out;
    out.reserve(lines.size());
    for (const auto& [product, quantity] : lines)
        out.push_back({product, quantity});
    return out;
}

CostInputs generatedRecipes(std::mt19937& rng) {
    CostInputs d{{jan(3), jan(28)}, {}, {}, {}, {}, {}, {}};
    addItems(d, rng);
    for (int k = 0; k < kRecipes; ++k) {
        const std::string code = "R" + std::to_string(k);
        d.products[code] = {code, ProductType::Recipe, 1, 1.0 + k % 3};
        d.recipes[code][""] = composition(k, false, rng);
        if (k % 2 == 1)
            d.recipes[code]["0009"] = composition(k, true, rng);
    }
    return d;
}

} // namespace

// Random recipe trees with sub-recipes and airline compositions over items with drifting prices: every row
// is the sum of its rows, the whole is ProductCoster's B less A, in both views and every measure.
TEST(CostSplit, GeneratedRecipesAddUpToTheSeriesChange) {
    std::mt19937 rng(18);
    for (int round = 0; round < 20; ++round) {
        const CostInputs d = generatedRecipes(rng);
        ProductCoster series(d);
        CostSplitter split(d);
        const std::string code = "R" + std::to_string(kRecipes - 1 - round % 3);
        for (Measure m : allMeasures)
            for (PriceBasis basis : {PriceBasis::AsBought, PriceBasis::Usable})
                for (const char* cia : {"", "0009"}) {
                    SCOPED_TRACE(testing::Message() << "round " << round << " " << code << " measure "
                                                    << static_cast<int>(m) << " cia '" << cia << "'");
                    const DailySeries& s = series.recipeCost(code, m, basis, cia);
                    const double change = *s.at(d.range.last) - *s.at(d.range.first);
                    const double tol = 1e-9 * std::max(1.0, std::fabs(change));
                    const SplitNode& root = split.product(code, m, basis, cia);
                    EXPECT_NEAR(root.change, change, tol);
                    expectSums(splitRows(root), tol);
                    const auto items = splitRows(split.byItem(root));
                    EXPECT_NEAR(items[0].contribution, change, tol);
                    expectSums(items, tol);
                }
    }
}

namespace {

// Two airlines' manuals at one kitchen: "0001"/"0100" valid all month, "0002"/"0200" ending on 10 Jan.
struct Kitchen {
    CostInputs data{{jan(5), jan(20)}, {}, {}, {}, {}, {}, {}};
    std::vector<ServiceLoad> loads;

    Kitchen() {
        data.products = {{"M", {"M", ProductType::Item, 0.5, 1}},
                         {"N", {"N", ProductType::Item, 1, 1}},
                         {"R1", {"R1", ProductType::Recipe, 1, 2}}};
        data.movements["M"] = {in(jan(1), 1, 10, 0.8, 1.0), in(jan(12), 1, 10, 1.2, 1.5)};
        data.movements["N"] = {in(jan(1), 1, 10, 2.0, 2.5), in(jan(15), 1, 30, 3.0, 3.5)};
        data.recipes["R1"] = {{"", {{"M", 1}, {"N", 1}}}, {"0001", {{"M", 2}}}};
        data.manuals[{"0001", "0100"}] = {"0001", "0100", jan(1), std::nullopt};
        data.manuals[{"0002", "0200"}] = {"0002", "0200", jan(1), jan(10)};
        data.services[{"0001", "0100", "SV1"}] = {{"R1", 1}, {"N", 2}};
        data.services[{"0001", "0100", "SV2"}] = {{"M", 1}};
        data.services[{"0002", "0200", "SV1"}] = {{"R1", 1}};
        loads = {{"0001", "0100", "100", "0001", "SV1", 10},
                 {"0001", "0100", "100", "0001", "SV2", 20},
                 {"0001", "0100", "200", "0002", "SV1", 5},
                 {"0002", "0200", "300", "0001", "SV1", 30}};
    }
};

} // namespace

TEST(CostSplit, KitchenWhoseManualEndsBetweenTheDays) {
    Kitchen k;
    ProductCoster products(k.data);
    ServiceCoster services(k.data, products);
    const DailySeries kitchen = kitchenUnitCost(services, k.data, k.loads);
    const double change = *kitchen.at(jan(20)) - *kitchen.at(jan(5));

    CostSplitter split(k.data);
    const SplitNode& root = split.kitchen(k.loads);
    EXPECT_NEAR(root.change, change, 1e-12);
    const auto rows = splitRows(root);
    expectSums(rows, 1e-12);

    // Airline 0002's one row counted 30 of 65 units on A and none on B: its mix row takes away its whole
    // part of A's figure, 30/65 * u(A), u(A) = R1 standard = (0.8 / 0.5 + 2.0) / 2 = 1.80; no price part.
    const SplitRow* mix = nullptr;
    for (const SplitRow& r : rows)
        if (r.kind == SplitKind::Mix && r.node->airline == "0002")
            mix = &r;
    ASSERT_NE(mix, nullptr);
    EXPECT_NEAR(mix->contribution, -30.0 / 65 * 1.8, 1e-12);
    EXPECT_NEAR(mix->quantity, -30.0 / 65, 1e-12);
    const SplitRow& service = rows[static_cast<std::size_t>(mix->parent) - 1];
    EXPECT_EQ(service.kind, SplitKind::Service);
    EXPECT_NEAR(service.contribution, mix->contribution, 1e-12);
    EXPECT_FALSE(service.final.has_value());

    // By item: M's and N's factors over every place, the mix rows per service of a manual.
    const auto items = splitRows(split.byItem(root));
    expectSums(items, 1e-12);
    double sum = 0;
    int mixes = 0;
    for (const SplitRow& r : items)
        if (r.parent == 1) {
            sum += r.contribution;
            mixes += r.kind == SplitKind::Mix;
        }
    EXPECT_NEAR(sum, change, 1e-12);
    EXPECT_EQ(mixes, 3); // 0001's SV1 and SV2 (shares grew) and 0002's SV1

    // The airline and the leg of the same loads add up to their series' change too.
    const DailySeries airline = loadCost(services, std::span(k.loads).first(3), k.data.range);
    const SplitNode& a = split.airline(std::span(k.loads).first(3));
    EXPECT_NEAR(a.change, *airline.at(jan(20)) - *airline.at(jan(5)), 1e-12);
    expectSums(splitRows(a), 1e-12);
}

TEST(CostSplit, SmallRowsPastTheTwentiethFoldedWithTheirSum) {
    CostInputs d{{jan(2), jan(3)}, {}, {}, {}, {}, {}, {}};
    d.products["R"] = {"R", ProductType::Recipe, 1, 1};
    std::vector<Component> lines;
    // Items 1-10 move by 0.0001 * i, items 11-31 by 0.01 * i: 4.41 + 0.0055 in all, half a percent of it
    // 0.022. The 21 large ones stay (the 21st too: past the twentieth but above half a percent), the ten
    // small ones fold into one row holding their 0.0055.
    for (int i = 1; i <= 31; ++i) {
        const std::string code = "I" + std::to_string(100 + i);
        const double move = i <= 10 ? 0.0001 * i : 0.01 * i;
        d.products[code] = {code, ProductType::Item, 1, 1};
        d.movements[code] = {in(jan(1), 1, 1, 1, 1), in(jan(3), 1, 1, 1 + 2 * move, 1)};
        lines.push_back({code, 1});
    }
    d.recipes["R"] = {{"", lines}};
    CostSplitter split(d);
    const SplitNode& root = split.product("R", Measure::AverageNet, PriceBasis::AsBought, "");
    const auto rows = splitRows(root, {20, 0.005});
    std::vector<const SplitRow*> top;
    for (const SplitRow& r : rows)
        if (r.parent == 1)
            top.push_back(&r);
    ASSERT_EQ(top.size(), 22u);
    EXPECT_EQ(top[0]->node->code, "I131");
    EXPECT_EQ(top[20]->node->code, "I111");
    EXPECT_EQ(top.back()->kind, SplitKind::Others);
    EXPECT_EQ(top.back()->folded, 10u);
    EXPECT_NEAR(top.back()->contribution, 0.0055, 1e-12);
    EXPECT_NEAR(rows[0].contribution, 4.4155, 1e-12);
    expectSums(rows, 1e-12);

    // Kept whole when the share asked for is smaller than every row.
    std::size_t shown = 0;
    for (const SplitRow& r : splitRows(root, {20, 1e-6}))
        shown += r.parent == 1;
    EXPECT_EQ(shown, 31u);
}
