// Bad arguments answer 1001 naming the argument; a branch the operator may not see answers 1003.

#include "tests/appserver/methods/MethodFixture.h"

namespace methodtest {
namespace {

namespace json = boost::json;

// The call's error code (0 when it answered) and, in `msg`, its message.
int errorCode(testsupport::RpcClient& c, const char* method, const json::array& params,
              std::string& msg) {
    const json::value reply = c.call(method, params);
    if (!reply.as_object().contains("error"))
        return 0;
    msg = testsupport::errorMessage(reply);
    return testsupport::errorCode(reply);
}

TEST_P(MethodTest, ArgumentErrorsNameTheArgument) {
    const json::value pkt = json::parse(R"({"fields":[{"name":"DTCUSTOAP","type":"datetime","size":0}],
                                          "rows":[["2025-01-01"]]})");
    const json::value noDate = json::parse(R"({"fields":[{"name":"X","type":"string","size":1}],"rows":[]})");
    // Two days more than ten years apart: the span a Set method would have to compute.
    const json::value longSpan = json::parse(R"({"fields":[{"name":"DTCUSTOAP","type":"datetime","size":0}],
                                               "rows":[["2014-01-01"],["2025-01-01"]]})");
    struct Case {
        const char* method;
        json::array params;
        const char* inMessage; // a piece the message must hold
    };
    const Case cases[] = {
        {"GetEmpresa", {"0001", "2025-01-01"}, "esperados 3"},
        {"GetEmpresa", {"001", "2025-01-01", "2025-01-03"}, "Argumento 1"},
        {"GetEmpresa", {"0001", "2025-13-01", "2025-01-03"}, "Argumento 2"},
        {"GetEmpresa", {"0001", "2025-01-03", "2025-01-01"}, "Argumentos 2"},
        {"GetEmpresa", {"0001", 20250101, "2025-01-03"}, "Argumento 2"},
        {"GetCustoCiaMa", {"0001", "01", "2025-01-01", "2025-01-03", "0001"}, "Argumento 2"},
        {"GetServicoVooMa", {"0001", "", "0001", "2025-01-01", "2025-01-03", "0100", "0001"}, "Argumento 2"},
        {"GetServicoVooMa",
         {"0001", "123456", "0001", "2025-01-01", "2025-01-03", "0100", "0001"},
         "Argumento 2"},
        {"GetCustoSeMa", {SV1, "0001", "0100", "2025-01-01", "2025-01-03", "00011"}, "Argumento 6"},
        {"GetCusProd", {"12345678901", "2025-01-01", "2025-01-03", "0001"}, "Argumento 1"},
        {"SetCusProd", {pkt, "0001", M, "2025-01-01", "UN", false}, "Argumento 5"}, // not M's unit
        {"SetCusProd", {pkt, "0001", "9999999999", "2025-01-01", "KG", false}, "Argumento 3"},
        {"SetCusProd", {pkt, "0001", M, "2025-01-01", "KG", "S"}, "Argumento 6"},
        {"SetCusProd", {"pacote", "0001", M, "2025-01-01", "KG", false}, "Argumento 1"},
        {"SetCompCusProd", {noDate, "0001", M, "2025-01-01", "KG", false}, "DTCUSTOAP"},
        {"SetCustoReceita", {pkt, "0001", R1, "2025-01-01", "OUTRO", false}, "Argumento 5"}, // not the caller
        {"SetCustoReceita", {pkt, "0001", M, "2025-01-01", "DEMO", false}, "Argumento 3"},   // not a recipe
        {"SetCustoReceita", {pkt, "0001", R1, "2025-01-01", "DEMO", false, "0001", "0999"}, "Argumento 8"},
        {"SetCustoReceita", {pkt, "0001", R1, "2025-01-01", "DEMO", false, "0001", "0100", "x"}, "de 6 a 8"},
        {"GetVoo", {"T", "0001"}, "esperados 3"},
        {"GetServico", {"0001", "", "X"}, "Argumento 3"},
        {"GetReceita", {"A", "", "T"}, "Argumento 1"},
        {"DelCustRec", {"0001", ""}, "Argumento 2"},
        // Ranges past the ten-year limit are refused before anything is read.
        {"GetEmpresa", {"0001", "2025-01-01", "9999-12-31"}, "limite"},
        {"GetCusProd", {M, "2000-01-01", "2025-12-31", "0001"}, "Argumentos 2"},
        {"GetCustoReceita", {"0001", "2015-01-01", "2025-01-03"}, "Argumentos 2"},
        {"GetCustoCiaMa", {"0001", "0100", "2000-01-01", "2025-01-03", "0001"}, "Argumentos 3"},
        {"SetCusProd", {longSpan, "0001", M, "2025-01-01", "KG", false}, "Argumento 1"},
        // A branch that does not exist is named, not a foreign-key failure.
        {"SetCusProd", {pkt, "9999", M, "2025-01-01", "KG", false}, "Argumento 2"},
        {"SetCompCusProd", {pkt, "9999", M, "2025-01-01", "KG", false}, "Argumento 2"},
        {"SetCustoReceita", {pkt, "9999", R1, "2025-01-01", "DEMO", false}, "Argumento 2"},
        // The checks travel together, but with several wrong the first is the one named.
        {"SetCustoReceita",
         {pkt, "9999", "9999999999", "2025-01-01", "DEMO", false, "0001", "0999"},
         "Argumento 2"},
        {"SetCustoReceita",
         {pkt, "0001", "9999999999", "2025-01-01", "DEMO", false, "0001", "0999"},
         "Argumento 3"},
        {"SetCusProd", {pkt, "9999", "9999999999", "2025-01-01", "KG", false}, "Argumento 2"},
        // Widths are characters: one emoji is one character, not the four an airline code needs.
        {"GetCustoCiaMa", {"\xF0\x9F\x98\x80", "0100", "2025-01-01", "2025-01-03", "0001"}, "Argumento 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << json::serialize(c.params));
        std::string msg;
        EXPECT_EQ(errorCode(*demo, c.method, c.params, msg), 1001);
        EXPECT_NE(msg.find(c.inMessage), std::string::npos) << msg;
    }
}

TEST_P(MethodTest, CodeWidthsCountCharactersNotBytes) {
    // Four accented letters are four characters (eight bytes): a well-formed airline that does not exist,
    // so an empty answer, not an argument error.
    for (const char* airline : {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\x89" "C01"}) {
        SCOPED_TRACE(airline);
        std::string msg;
        EXPECT_EQ(errorCode(*demo, "GetCustoCiaMa", {airline, "0100", "2025-01-01", "2025-01-03", "0001"}, msg), 0)
            << msg;
        EXPECT_EQ(errorCode(*demo, "GetVoo", {"T", "0001", airline}, msg), 0) << msg;
    }
}

TEST_P(MethodTest, BoundOperatorSeesOnlyItsBranch) {
    auto bound = login("PRESO"); // bound to 0002
    const json::value pkt = json::parse(R"({"fields":[{"name":"DTCUSTOAP","type":"datetime","size":0}],
                                          "rows":[["2025-01-01"]]})");
    struct Case {
        const char* method;
        json::array params;
    };
    const Case refused[] = {
        {"GetEmpresa", {"0001", "2025-01-01", "2025-01-03"}},
        {"GetCustoCiaMa", {"0001", "0100", "2025-01-01", "2025-01-03", "0001"}},
        {"GetServicoVooMa", {"0001", "100", "0001", "2025-01-01", "2025-01-03", "0100", "0001"}},
        {"GetCustoSeMa", {SV1, "0001", "0100", "2025-01-01", "2025-01-03", "0001"}},
        {"GetCustoReceita", {"0001", "2025-01-01", "2025-01-03"}},
        {"SetCustoReceita", {pkt, "0001", R1, "2025-01-01", "PRESO", false}},
        {"GetCusProd", {M, "2025-01-01", "2025-01-03", "0001"}},
        {"SetCusProd", {pkt, "0001", M, "2025-01-01", "KG", false}},
        {"GetVoo", {"T", "0001", "0001"}},
        {"DelCustRec", {"0001", "0000000000"}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.method);
        std::string msg;
        EXPECT_EQ(errorCode(*bound, c.method, c.params, msg), 1003);
    }
    // Its own branch answers; M's one movement there is on 31 Dec at 9.00.
    const json::value own = bound->result("GetCusProd", {M, "2024-12-31", "2024-12-31", "0002"});
    ASSERT_EQ(rows(own), 1u);
    EXPECT_NEAR(*num(own, 0, 3), 9.0, 1e-9);
    // Services are listed from its branch's manuals only (branch 0002 has none).
    EXPECT_EQ(rows(bound->result("GetServico", {"0001", "", "T"})), 0u);
}

} // namespace
} // namespace methodtest
