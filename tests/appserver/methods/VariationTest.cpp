// The GetVar methods on the small kitchen (MethodFixture.h), checked by hand:
//   R1 in airline 0001's composition = 2 M; M's average net "Com Aproveitamento" (half usable) is 0.80 / 0.5
//   = 1.60 on 1 Jan and, after 6 more at 1.60 on 3 Jan over the 6 left, 1.20 / 0.5 = 2.40 on 3 Jan. So R1
//   goes from 3.20 to 4.80: M's factor 2 times 0.80, all of it from that one entry.
//   Branch 0003's kitchen: 1 Jan counts 10 SV2 under manual 0300 and 30 under 0301, at 2.00 (M: 1.00 / 0.5);
//   3 Jan counts only the 30 under 0301 (0300 ended on 2 Jan), at 3.00 (M averaged to 1.50): 2.00 -> 3.00.
//   0300's row: share 1/4 -> 0, mix -0.50; 0301's row: price 3/4 * 1.00 = 0.75, mix (1 - 3/4) * 3.00 = 0.75.

#include "tests/appserver/methods/MethodFixture.h"

#include <cmath>

namespace methodtest {
namespace {

namespace json = boost::json;

const double kNotCounted = std::nan("");

// The packet's fields, in order.
enum Col { Line, Parent, Kind, Code, Text, Quantity, Initial, Final, Contribution };

struct WantRow {
    int parent;
    const char* kind;
    const char* code;
    double quantity, initial, final, contribution;
};

void expectRows(const json::value& packet, std::initializer_list<WantRow> want) {
    ASSERT_EQ(rows(packet), want.size()) << json::serialize(packet);
    std::size_t r = 0;
    for (const WantRow& w : want) {
        SCOPED_TRACE(testing::Message() << "row " << r + 1);
        EXPECT_EQ(*num(packet, r, Line), static_cast<double>(r + 1));
        EXPECT_EQ(*num(packet, r, Parent), w.parent);
        EXPECT_EQ(str(packet, r, Kind), w.kind);
        EXPECT_EQ(str(packet, r, Code), w.code);
        EXPECT_NEAR(*num(packet, r, Quantity), w.quantity, 1e-12);
        EXPECT_NEAR(*num(packet, r, Initial), w.initial, 1e-12);
        if (std::isnan(w.final)) {
            EXPECT_FALSE(num(packet, r, Final).has_value()); // not counted on B
        } else {
            EXPECT_NEAR(*num(packet, r, Final), w.final, 1e-12);
        }
        EXPECT_NEAR(*num(packet, r, Contribution), w.contribution, 1e-12);
        ++r;
    }
}

TEST_P(MethodTest, VarRecipeAndItemByHand) {
    const json::value recipe = demo->result(
        "GetVarCustoReceita", {"0001", "2025-01-01", "2025-01-03", R1, 4, true, "0001", "0100", 0});
    expectRows(recipe, {{0, "T", R1, 1, 3.2, 4.8, 1.6},
                        {1, "I", M, 2, 1.6, 2.4, 1.6},
                        {2, "E", "2025-01-03/1", 6, 1.6, 2.4, 1.6}});
    EXPECT_EQ(str(recipe, 0, Text), "Receita Um");
    EXPECT_EQ(str(recipe, 1, Text), "Carne");

    // The same figure by SetCustoReceita (the recipe chart's own), B less A.
    const json::value days = demo->result("GetCustoReceita", {"0001", "2025-01-01", "2025-01-03"});
    const json::value set =
        demo->result("SetCustoReceita", {days, "0001", R1, "2025-01-01", "DEMO", true, "0001", "0100"});
    EXPECT_NEAR(*num(recipe, 0, Contribution), *num(set, 2, 7) - *num(set, 0, 7), 1e-12); // VRCUSMEDRCLIQ

    // By item: the same single item with its entry.
    expectRows(demo->result("GetVarCustoReceita",
                            {"0001", "2025-01-01", "2025-01-03", R1, 4, true, "0001", "0100", 1}),
               {{0, "T", R1, 1, 3.2, 4.8, 1.6},
                {1, "I", M, 2, 1.6, 2.4, 1.6},
                {2, "E", "2025-01-03/1", 6, 1.6, 2.4, 1.6}});

    // M's last purchase net as bought: 0.80 -> 1.60 by the entry of 3 Jan.
    expectRows(demo->result("GetVarCusProd", {M, "2025-01-01", "2025-01-03", "0001", 2, false, 0}),
               {{0, "T", M, 1, 0.8, 1.6, 0.8},
                {1, "I", M, 1, 0.8, 1.6, 0.8},
                {2, "E", "2025-01-03/1", 6, 0.8, 1.6, 0.8}});
}

TEST_P(MethodTest, VarKitchenWhoseManualEndsBetweenTheDays) {
    const json::value got = demo->result("GetVarEmpresa", {"0003", "2025-01-01", "2025-01-03", 0});
    // Airline, its two manuals (0301 first: the larger change), each with its leg and its row; 0301's row
    // splits into the item (price part, M at 3/4 of a unit) and its mix row.
    expectRows(got, {{0, "T", "0003", 1, 2.0, 3.0, 1.0},
                     {1, "C", "0001", 40, 2.0, 3.0, 1.0},
                     {2, "M", "0301", 30, 1.5, 3.0, 1.5},
                     {3, "V", "100/0001", 30, 1.5, 3.0, 1.5},
                     {4, "S", SV2, 30, 2.0, 3.0, 1.5},
                     {5, "I", M, 0.75, 2.0, 3.0, 0.75},
                     {6, "E", "2025-01-03/1", 10, 2.0, 3.0, 0.75},
                     {5, "X", SV2, 0.25, 3.0, 3.0, 0.75},
                     {2, "M", "0300", 10, 0.5, 0.0, -0.5},
                     {9, "V", "100/0001", 10, 0.5, 0.0, -0.5},
                     {10, "S", SV2, 10, 2.0, kNotCounted, -0.5},
                     {11, "X", SV2, -0.25, 2.0, 2.0, -0.5}});
    // 0300's row has no price part: its mix row takes away the whole of its part of 1 Jan's figure.
    EXPECT_EQ(str(got, 2, Text), "Manual do ano");
    EXPECT_EQ(str(got, 3, Text), "Guarulhos - Galeão");

    // The kitchen chart's own figures, B less A.
    const json::value series = demo->result("GetEmpresa", {"0003", "2025-01-01", "2025-01-03"});
    ASSERT_EQ(rows(series), 3u);
    EXPECT_NEAR(*num(got, 0, Contribution), *num(series, 2, 0) - *num(series, 0, 0), 1e-12);

    // By item: M's factor over both rows' price parts, then the two manuals' mix rows.
    expectRows(demo->result("GetVarEmpresa", {"0003", "2025-01-01", "2025-01-03", 1}),
               {{0, "T", "0003", 1, 2.0, 3.0, 1.0},
                {1, "I", M, 0.75, 2.0, 3.0, 0.75},
                {2, "E", "2025-01-03/1", 10, 2.0, 3.0, 0.75},
                {1, "X", SV2, 0.25, 3.0, 3.0, 0.75},
                {1, "X", SV2, -0.25, 2.0, 2.0, -0.5}});
}

TEST_P(MethodTest, VarErrorsAndNothingWritten) {
    auto count = [&] { return database().query("SELECT COUNT(*) FROM CUSTOREC").rows.at(0).at(0); };
    const auto before = count();
    auto preso = login("PRESO");
    struct Case {
        testsupport::RpcClient* client;
        const char* method;
        json::array params;
        int code;
        const char* inMessage;
    };
    const Case cases[] = {
        {demo.get(), "GetVarCusProd", {M, "2025-01-03", "2025-01-01", "0001", 0, false, 0}, 1001, "Argumentos 2"},
        {demo.get(), "GetVarCusProd", {M, "2025-01-03", "2025-01-03", "0001", 0, false, 0}, 1001,
         "posterior à data inicial"},
        {demo.get(), "GetVarCusProd", {M, "2024-12-30", "2025-01-03", "0001", 0, false, 0}, 1001, "2024-12-30"},
        {demo.get(), "GetVarEmpresa", {"0001", "2025-01-01", "2025-01-03", 0}, 1001, "2025-01-03"},
        {demo.get(), "GetVarCusProd", {"9999999999", "2025-01-01", "2025-01-03", "0001", 0, false, 0}, 1001,
         "produto não cadastrado"},
        {demo.get(), "GetVarCusProd", {R1, "2025-01-01", "2025-01-03", "0001", 0, false, 0}, 1001,
         "não é um item"},
        {demo.get(), "GetVarCustoReceita", {"0001", "2025-01-01", "2025-01-03", "9999999999", 0, false, "", "", 0},
         1001, "receita não cadastrada"},
        {demo.get(), "GetVarCustoReceita", {"0001", "2025-01-01", "2025-01-03", R1, 8, false, "", "", 0}, 1001,
         "Argumento 5"},
        {demo.get(), "GetVarCustoSeMa", {SV1, "0001", "0100", "2025-01-01", "2025-01-02", "0001", 2}, 1001,
         "Argumento 7"},
        {demo.get(), "GetVarEmpresa", {"0001", "2015-01-01", "2025-01-03", 0}, 1001, "limite"},
        {demo.get(), "GetVarEmpresa", {"0001", "2025-01-01", "2025-01-03"}, 1001, "esperados 4"},
        {demo.get(), "GetVarCustoReceita", {"0001", "2025-01-01", "2025-01-03", R3, 0, false, "", "", 0}, 1006,
         R3},
        {preso.get(), "GetVarEmpresa", {"0001", "2025-01-01", "2025-01-03", 0}, 1003, "0001"},
        {preso.get(), "GetVarCusProd", {M, "2025-01-01", "2025-01-03", "0001", 0, false, 0}, 1003, "0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << json::serialize(c.params));
        const json::value reply = c.client->call(c.method, c.params);
        ASSERT_TRUE(reply.as_object().contains("error")) << json::serialize(reply);
        EXPECT_EQ(reply.at("error").at("code").to_number<int>(), c.code);
        EXPECT_NE(std::string(reply.at("error").at("message").as_string()).find(c.inMessage), std::string::npos)
            << reply.at("error").at("message").as_string();
    }
    EXPECT_EQ(count(), before);
}

} // namespace
} // namespace methodtest
