#include "tests/engine/Days.h"

#include "appserver/engine/CompositionCycle.h"
#include "appserver/engine/ProductCoster.h"

#include <gtest/gtest.h>

using namespace evolcusto::appserver::engine;
using enginetest::in;
using enginetest::jan;

namespace {

// Items A (usable 0.8), B, C; recipe S (yield 1) = 3 B standard, 1 C for airline "0002";
// recipe R (yield 4) = 2 A + 1 S, no composition of its own for "0002". D has no movements.
//   A: net 10 gross 12 from 1 Jan, then 20 / 24 bought on 3 Jan (average over 10 + 10 units = 15 / 18)
//   B: net 2 gross 3 from 2 Jan;  C: net 5 gross 6 from 1 Jan
CostInputs kitchen() {
    CostInputs d{{jan(1), jan(3)}, {}, {}, {}, {}, {}, {}};
    d.products = {{"A", {"A", ProductType::Item, 0.8, 1}}, {"B", {"B", ProductType::Item, 1, 1}},
                  {"C", {"C", ProductType::Item, 1, 1}},   {"D", {"D", ProductType::Item, 1, 1}},
                  {"S", {"S", ProductType::Recipe, 1, 1}}, {"R", {"R", ProductType::Recipe, 1, 4}}};
    d.movements["A"] = {in(jan(1), 1, 10, 10, 12), in(jan(3), 1, 10, 20, 24)};
    d.movements["B"] = {in(jan(2), 1, 5, 2, 3)};
    d.movements["C"] = {in(jan(1), 1, 5, 5, 6)};
    d.recipes["S"] = {{"", {{"B", 3}}}, {"0002", {{"C", 1}}}};
    d.recipes["R"] = {{"", {{"A", 2}, {"S", 1}}}};
    return d;
}

std::optional<double> on(const DailySeries& s, Day d) {
    return s.at(d);
}

} // namespace

TEST(RecipeCost, SubRecipeAirlineCompositionAndPriceBasis) {
    const CostInputs data = kitchen();
    ProductCoster coster(data);
    struct Case {
        const char* what;
        Measure measure;
        PriceBasis basis;
        std::string airline;
        std::optional<double> day1, day2, day3;
    };
    // Standard, 2 Jan, average net as bought: (2*10 + 3*2) / 4 = 6.5; 1 Jan unknown (B not yet bought).
    // Usable: A costs 10 / 0.8 = 12.5 -> (25 + 6) / 4 = 7.75; S is not divided again.
    // Airline "0002": R keeps the standard composition, S takes 1 C: (2*10 + 5) / 4 = 6.25, known from 1 Jan.
    const Case cases[] = {
        {"standard average net", Measure::AverageNet, PriceBasis::AsBought, "", {}, 6.5, 9.0},
        {"standard last gross",
         Measure::LastGross,
         PriceBasis::AsBought,
         "",
         {},
         (24 + 9) / 4.0,
         (48 + 9) / 4.0},
        {"standard usable", Measure::AverageNet, PriceBasis::Usable, "", {}, 7.75, (2 * 15 / 0.8 + 6) / 4},
        {"airline average net", Measure::AverageNet, PriceBasis::AsBought, "0002", 6.25, 6.25, 8.75},
        {"airline usable gross", Measure::AverageGross, PriceBasis::Usable, "0002", (30 + 6) / 4.0,
         (30 + 6) / 4.0, (2 * 18 / 0.8 + 6) / 4},
        {"airline without compositions", Measure::AverageNet, PriceBasis::AsBought, "0009", {}, 6.5, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DailySeries& s = coster.recipeCost("R", c.measure, c.basis, c.airline);
        for (auto [day, want] : {std::pair{jan(1), c.day1}, {jan(2), c.day2}, {jan(3), c.day3}}) {
            ASSERT_EQ(on(s, day).has_value(), want.has_value());
            if (want) {
                EXPECT_NEAR(*on(s, day), *want, 1e-9);
            }
        }
    }
    // Memoised: the same request asks again and gets the same series object.
    EXPECT_EQ(&coster.recipeCost("R", Measure::AverageNet, PriceBasis::AsBought, ""),
              &coster.recipeCost("R", Measure::AverageNet, PriceBasis::AsBought, ""));
}

TEST(RecipeCost, UnknownWhenAnyComponentIsUnknown) {
    CostInputs data = kitchen();
    data.recipes["R"][""].push_back({"D", 1});        // never bought
    data.recipes["E"] = {{"", {{"A", 1}, {"X", 1}}}}; // X is not a product
    data.recipes["F"] = {{"", {}}};                   // no components
    data.products["E"] = {"E", ProductType::Recipe, 1, 1};
    data.products["F"] = {"F", ProductType::Recipe, 1, 1};
    data.products["G"] = {"G", ProductType::Recipe, 1, 0}; // a yield of zero prices nothing
    data.recipes["G"] = {{"", {{"A", 1}}}};
    ProductCoster coster(data);
    for (const char* recipe : {"R", "E", "F", "G"}) {
        SCOPED_TRACE(recipe);
        EXPECT_FALSE(coster.recipeCost(recipe, Measure::AverageNet, PriceBasis::AsBought, "").anyKnown());
    }
}

TEST(RecipeCost, CycleAtAnyDepthNamesTheRecipe) {
    CostInputs data = kitchen();
    // Standard: R -> S -> T -> S. For airline "0003" only: U -> V -> U, the standard U being sound.
    data.products["T"] = {"T", ProductType::Recipe, 1, 1};
    data.products["U"] = {"U", ProductType::Recipe, 1, 1};
    data.products["V"] = {"V", ProductType::Recipe, 1, 1};
    data.recipes["S"][""] = {{"B", 1}, {"T", 1}};
    data.recipes["T"] = {{"", {{"S", 2}}}};
    data.recipes["U"] = {{"", {{"C", 1}}}, {"0003", {{"V", 1}}}};
    data.recipes["V"] = {{"", {{"U", 1}}}};

    ProductCoster coster(data);
    try {
        coster.recipeCost("R", Measure::LastNet, PriceBasis::AsBought, "");
        FAIL() << "expected a composition cycle";
    } catch (const CompositionCycle& e) {
        EXPECT_EQ(e.recipe(), "S");
        EXPECT_NE(std::string(e.what()).find('S'), std::string::npos);
    }
    EXPECT_TRUE(coster.recipeCost("U", Measure::LastNet, PriceBasis::AsBought, "").anyKnown());
    EXPECT_THROW(coster.recipeCost("U", Measure::LastNet, PriceBasis::AsBought, "0003"), CompositionCycle);
    // The failed attempt leaves the coster usable for the rest of the request.
    EXPECT_TRUE(coster.recipeCost("U", Measure::AverageNet, PriceBasis::AsBought, "").anyKnown());
}
