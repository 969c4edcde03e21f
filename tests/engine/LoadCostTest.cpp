#include "tests/engine/Days.h"

#include "appserver/engine/LoadCost.h"

#include <gtest/gtest.h>

using namespace evolcusto::appserver::engine;
using enginetest::in;
using enginetest::jan;

namespace {

// Item M: 0.80 net, half usable -> 1.60 a usable unit from 1 Jan. Item N: 2.00 from 3 Jan.
// Recipe R1 = 1 M (standard) or 2 M (airline "0001"): 1.60 / 3.20.
// Manual A = ("0001", "0100") valid 1-2 Jan; manual B = ("0002", "0200") from 2 Jan, open-ended.
//   under A: SV1 = R1 + 2 M = 3.20 + 3.20 = 6.40; SV2 = M = 1.60
//   under B: SV1 = R1 = 1.60 (no "0002" composition); SV3 = N = 2.00 from 3 Jan
// Loads: A flight 100 leg 0001: 10 SV1 + 20 SV2 = 96; A flight 200 leg 0002: 5 SV1 = 32;
//        B flight 300 leg 0001: 30 SV1 + 10 SV3 = 48 + 20 = 68 (from 3 Jan).
struct Tiny {
    CostInputs data{{jan(1), jan(3)}, {}, {}, {}, {}, {}, {}};
    std::vector<ServiceLoad> legA100, legA200, legB300, all;

    Tiny() {
        data.products = {{"M", {"M", ProductType::Item, 0.5, 1}},
                         {"N", {"N", ProductType::Item, 1, 1}},
                         {"R1", {"R1", ProductType::Recipe, 1, 1}}};
        data.movements["M"] = {in(jan(1), 1, 10, 0.8, 1.0)};
        data.movements["N"] = {in(jan(3), 1, 10, 2.0, 2.5)};
        data.recipes["R1"] = {{"", {{"M", 1}}}, {"0001", {{"M", 2}}}};
        data.manuals[{"0001", "0100"}] = {"0001", "0100", jan(1), jan(2)};
        data.manuals[{"0002", "0200"}] = {"0002", "0200", jan(2), std::nullopt};
        data.services[{"0001", "0100", "SV1"}] = {{"R1", 1}, {"M", 2}};
        data.services[{"0001", "0100", "SV2"}] = {{"M", 1}};
        data.services[{"0002", "0200", "SV1"}] = {{"R1", 1}};
        data.services[{"0002", "0200", "SV3"}] = {{"N", 1}};
        legA100 = {{"0001", "0100", "100", "0001", "SV1", 10}, {"0001", "0100", "100", "0001", "SV2", 20}};
        legA200 = {{"0001", "0100", "200", "0002", "SV1", 5}};
        legB300 = {{"0002", "0200", "300", "0001", "SV1", 30}, {"0002", "0200", "300", "0001", "SV3", 10}};
        for (const auto* leg : {&legA100, &legA200, &legB300})
            all.insert(all.end(), leg->begin(), leg->end());
    }
};

void expectSeries(const DailySeries& s, std::initializer_list<std::optional<double>> want) {
    std::size_t i = 0;
    for (const auto& w : want) {
        SCOPED_TRACE(testing::Message() << "day " << i + 1);
        ASSERT_EQ(s.values[i].has_value(), w.has_value());
        if (w) {
            EXPECT_NEAR(*s.values[i], *w, 1e-9);
        }
        ++i;
    }
}

} // namespace

TEST(LoadCost, ServiceUnitCostOnManualDaysInItsAirlineComposition) {
    Tiny t;
    ProductCoster products(t.data);
    ServiceCoster services(t.data, products);
    expectSeries(services.unitCost("0001", "0100", "SV1"), {6.4, 6.4, {}});
    expectSeries(services.unitCost("0002", "0200", "SV1"), {{}, 1.6, 1.6});
    expectSeries(services.unitCost("0002", "0200", "SV3"), {{}, {}, 2.0});
    expectSeries(services.unitCost("0002", "0200", "SV2"), {{}, {}, {}}); // not held under that manual
}

TEST(LoadCost, LegAndAirlineSumsAreKnownOnlyWhenEveryTermIs) {
    Tiny t;
    ProductCoster products(t.data);
    ServiceCoster services(t.data, products);
    expectSeries(loadCost(services, t.legA100, t.data.range), {96, 96, {}});
    expectSeries(loadCost(services, t.legB300, t.data.range), {{}, {}, 68});

    std::vector<ServiceLoad> airlineA = t.legA100;
    airlineA.insert(airlineA.end(), t.legA200.begin(), t.legA200.end());
    expectSeries(loadCost(services, airlineA, t.data.range), {128, 128, {}});
    expectSeries(loadCost(services, {}, t.data.range), {{}, {}, {}});
}

// 1 Jan: only manual A counts: (64 + 32 + 32) / 35. 2 Jan: both count and SV3 is not yet known -> no value.
// 3 Jan: only manual B: 68 / 40 = 1.70.
TEST(LoadCost, KitchenUnitCostAveragesTheServicesOfValidManuals) {
    Tiny t;
    ProductCoster products(t.data);
    ServiceCoster services(t.data, products);
    expectSeries(kitchenUnitCost(services, t.data, t.all), {128.0 / 35, {}, 1.7});

    std::vector<ServiceLoad> zero{{"0002", "0200", "300", "0001", "SV1", 0}};
    expectSeries(kitchenUnitCost(services, t.data, zero), {{}, {}, {}});
}
