// Figures on the small kitchen, checked by hand (see MethodFixture.h for the rows):
//   M as bought: last 0.80 / 1.00 on 1-2 Jan, 1.60 / 2.00 on 3 Jan; average on 3 Jan (6*0.80 + 6*1.60)/12
//   = 1.20 net, (6*1.00 + 6*2.00)/12 = 1.50 gross. Usable (half): twice that. SV1 under the manual = R1 in
//   airline 0001's composition (2 M) + 2 M = 4 * 1.60 = 6.40; SV2 = 1.60. Leg 100/0001 = 10*6.40 + 20*1.60 =
//   96; leg 0002 = 32; airline = 128; kitchen = 128 / 35 (1-2 Jan only).

#include "tests/appserver/methods/MethodFixture.h"

namespace methodtest {
namespace {

namespace json = boost::json;

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the series packets put date and value in both orders
void expectSeries(const json::value& packet, std::size_t dateCol, std::size_t valueCol,
                  const std::vector<std::pair<std::string, double>>& want) {
    ASSERT_EQ(rows(packet), want.size());
    for (std::size_t r = 0; r < want.size(); ++r) {
        EXPECT_EQ(str(packet, r, dateCol), want[r].first);
        ASSERT_TRUE(num(packet, r, valueCol).has_value());
        EXPECT_NEAR(*num(packet, r, valueCol), want[r].second, 1e-9);
    }
}

TEST_P(MethodTest, ServiceLegAirlineAndKitchenSeries) {
    // The manual is valid 1-2 Jan only: 31 Dec and 3 Jan have no row.
    expectSeries(demo->result("GetCustoSeMa", {SV1, "0001", "0100", "2024-12-31", "2025-01-03", "0001"}), 0,
                 1, {{"2025-01-01", 6.4}, {"2025-01-02", 6.4}});
    expectSeries(
        demo->result("GetServicoVooMa", {"0001", "100", "0001", "2025-01-01", "2025-01-03", "0100", "0001"}),
        0, 1, {{"2025-01-01", 96}, {"2025-01-02", 96}});
    expectSeries(
        demo->result("GetServicoVooMa", {"0001", "100", "0002", "2025-01-02", "2025-01-02", "0100", "0001"}),
        0, 1, {{"2025-01-02", 32}});
    expectSeries(demo->result("GetCustoCiaMa", {"0001", "0100", "2025-01-01", "2025-01-03", "0001"}), 0, 1,
                 {{"2025-01-01", 128}, {"2025-01-02", 128}});
    expectSeries(demo->result("GetEmpresa", {"0001", "2025-01-01", "2025-01-03"}), 1, 0,
                 {{"2025-01-01", 128.0 / 35}, {"2025-01-02", 128.0 / 35}});
}

TEST_P(MethodTest, EmptyAnswers) {
    struct Case {
        const char* method;
        json::array params;
    };
    const Case cases[] = {
        {"GetEmpresa", {"0001", "2025-02-01", "2025-02-28"}},                    // no manual valid
        {"GetEmpresa", {"0002", "2025-01-01", "2025-01-03"}},                    // a branch without flights
        {"GetCustoCiaMa", {"0001", "0999", "2025-01-01", "2025-01-03", "0001"}}, // unknown manual
        {"GetServicoVooMa", {"0001", "999", "0001", "2025-01-01", "2025-01-03", "0100", "0001"}},
        {"GetCustoSeMa", {SV2, "0001", "0100", "2024-12-01", "2024-12-31", "0001"}},
        {"GetCusProd", {M, "2024-12-01", "2024-12-31", "0001"}}, // before the first entry
        {"GetCusProd", {"9999999999", "2025-01-01", "2025-01-03", "0001"}},
        {"GetCustoReceita", {"0001", "2024-12-01", "2024-12-31"}}, // ends before the first movement
        {"GetVoo", {"999", "0001", "0001"}},
        {"GetServico", {"0001", "9999999999", ""}},
        {"GetReceita", {"3", "", "T"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << json::serialize(c.params));
        EXPECT_EQ(rows(demo->result(c.method, c.params)), 0u);
    }
}

TEST_P(MethodTest, ItemCostsAsBoughtAndUnderThePriceBasis) {
    // From 30 Dec: no row before the first entry on 1 Jan.
    const json::value got = demo->result("GetCusProd", {M, "2024-12-30", "2025-01-03", "0001"});
    ASSERT_EQ(rows(got), 3u);
    EXPECT_EQ(str(got, 0, 0), "2025-01-01");
    const double want[3][4] = {{0.8, 1.0, 0.8, 1.0}, {0.8, 1.0, 0.8, 1.0}, {1.6, 2.0, 1.2, 1.5}};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(*num(got, r, c + 1), want[r][c], 1e-9) << "row " << r << " col " << c;

    for (bool usable : {false, true}) {
        SCOPED_TRACE(usable);
        const json::value set = demo->result("SetCusProd", {got, "0001", M, "2025-01-01", "KG", usable});
        ASSERT_EQ(rows(set), 3u);
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(*num(set, r, c + 1), want[r][c] * (usable ? 2 : 1), 1e-9);
    }
    // N's first entry is on 3 Jan; a packet row for a day before it gets nulls.
    json::value early = json::parse(R"({"fields":[{"name":"DTCUSTOAP","type":"datetime","size":0}],
                                        "rows":[["2025-01-02"],["2025-01-03"]]})");
    const json::value n = demo->result("SetCompCusProd", {early, "0001", N, "2025-01-02", "UN", false});
    ASSERT_EQ(rows(n), 2u);
    EXPECT_FALSE(num(n, 0, 3).has_value());
    EXPECT_NEAR(*num(n, 1, 3), 2.0, 1e-9);
}

TEST_P(MethodTest, RecipeDaysThenEightFigures) {
    // One row a day from the branch's first movement (1 Jan) when the start is earlier; from the start
    // when it is later; all eight figures null.
    const json::value days = demo->result("GetCustoReceita", {"0001", "2024-12-20", "2025-01-03"});
    ASSERT_EQ(rows(days), 3u);
    EXPECT_EQ(str(days, 0, 0), "2025-01-01");
    for (std::size_t c = 1; c <= 8; ++c)
        EXPECT_FALSE(num(days, 0, c).has_value());
    EXPECT_EQ(str(demo->result("GetCustoReceita", {"0001", "2025-01-02", "2025-01-03"}), 0, 0), "2025-01-02");

    // R1 standard = 1 M; airline 0001 = 2 M. Columns: last net, last gross, avg net, avg gross, then (Cia).
    const double std3[4] = {1.6, 2.0, 1.2, 1.5};
    struct Case {
        const char* what;
        json::array tail; // arguments 6 to 8
        double scaleStd, scaleCia;
    };
    const Case cases[] = {
        {"six arguments: (Cia) is the standard", {false}, 1, 1},
        {"airline and manual", {false, "0001", "0100"}, 1, 2},
        {"airline, usable price", {true, "0001", ""}, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json::array params{days, "0001", R1, "2025-01-01", "DEMO"};
        for (const auto& v : c.tail)
            params.push_back(v);
        const json::value got = demo->result("SetCustoReceita", params);
        ASSERT_EQ(rows(got), 3u);
        EXPECT_EQ(str(got, 2, 0), "2025-01-03");
        for (std::size_t m = 0; m < 4; ++m) {
            EXPECT_NEAR(*num(got, 2, 1 + m), std3[m] * c.scaleStd, 1e-9);
            EXPECT_NEAR(*num(got, 2, 5 + m), std3[m] * c.scaleCia, 1e-9);
        }
        EXPECT_NEAR(*num(got, 0, 3), 0.8 * c.scaleStd, 1e-9);
    }
}

TEST_P(MethodTest, CompositionCycleIsAnErrorNamingTheRecipe) {
    const json::value days = demo->result("GetCustoReceita", {"0001", "2025-01-01", "2025-01-01"});
    try {
        demo->result("SetCustoReceita", {days, "0001", R3, "2025-01-01", "DEMO", false});
        FAIL() << "expected an error";
    } catch (const testsupport::RpcCallError& e) {
        EXPECT_EQ(e.code, 1006);
        const std::string msg = e.what();
        EXPECT_TRUE(msg.find(R3) != std::string::npos || msg.find("2010010004") != std::string::npos) << msg;
    }
}

TEST_P(MethodTest, Lookups) {
    const json::value legs = demo->result("GetVoo", {"T", "0001", "0001"});
    ASSERT_EQ(rows(legs), 2u);
    EXPECT_EQ(str(legs, 0, 0), "1000001");
    EXPECT_EQ(str(legs, 0, 3), "Guarulhos - Galeão");
    EXPECT_EQ(str(legs, 1, 2), "0002");
    EXPECT_EQ(str(legs, 1, 3), "Galeão - Guarulhos");
    EXPECT_EQ(rows(demo->result("GetVoo", {"100", "0001", "0001"})), 2u);

    const json::value services = demo->result("GetServico", {"0001", "", "T"});
    ASSERT_EQ(rows(services), 2u);
    EXPECT_EQ(str(services, 0, 1), "Refeição");
    const json::value one = demo->result("GetServico", {"0001", SV2, ""});
    ASSERT_EQ(rows(one), 1u);
    EXPECT_EQ(str(one, 0, 0), SV2);

    const json::value recipes = demo->result("GetReceita", {"4", "", "T"});
    ASSERT_EQ(rows(recipes), 3u);
    EXPECT_EQ(str(recipes, 0, 0), R1);
    EXPECT_EQ(str(recipes, 0, 3), "4");
    // The recipe field may send the code as shown through its picture.
    const json::value typed = demo->result("GetReceita", {"4", "2.01.001.0001", ""});
    ASSERT_EQ(rows(typed), 1u);
    EXPECT_EQ(str(typed, 0, 2), "Receita Um");
}

} // namespace
} // namespace methodtest
