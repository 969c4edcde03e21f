// What the Set methods store in CUSTOREC belongs to the caller's session: a later Set replaces it, and
// DelCustRec removes only the caller's rows of the branch.

#include "tests/appserver/methods/MethodFixture.h"

namespace methodtest {
namespace {

namespace json = boost::json;
using evolcusto::db::asInt;

std::int64_t count(evolcusto::db::Database& db, const char* product = nullptr) {
    const auto r = product ? db.query("SELECT COUNT(*) FROM CUSTOREC WHERE CDPRODUTO = ?", {product})
                           : db.query("SELECT COUNT(*) FROM CUSTOREC");
    return asInt(r.rows[0][0]);
}

std::int64_t sessions(evolcusto::db::Database& db) {
    return asInt(db.query("SELECT COUNT(DISTINCT NRSESSAO) FROM CUSTOREC").rows[0][0]);
}

TEST_P(MethodTest, SetStoresUnderTheSessionAndDelCustRecRemovesOnlyItsRows) {
    auto other = login("DEMO"); // the same operator, another session
    // Earlier tests' sessions may have left rows of their own: they must stay as they are.
    const std::int64_t before = count(database()), beforeR1 = count(database(), R1),
                       beforeM = count(database(), M), beforeSessions = sessions(database()),
                       beforeR1Jan3 =
                           asInt(database()
                                     .query("SELECT COUNT(*) FROM CUSTOREC WHERE CDPRODUTO = ? AND "
                                            "DTCUSTOAP = ?",
                                            {R1, "2025-01-03"})
                                     .rows[0][0]);

    const json::value days = demo->result("GetCustoReceita", {"0001", "2025-01-01", "2025-01-03"});
    const json::value items = demo->result("GetCusProd", {M, "2025-01-01", "2025-01-03", "0001"});
    for (auto* c : {demo.get(), other.get()}) {
        c->result("SetCustoReceita", {days, "0001", R1, "2025-01-01", "DEMO", false});
        c->result("SetCusProd", {items, "0001", M, "2025-01-01", "KG", false});
    }
    EXPECT_EQ(count(database()), before + 12);
    EXPECT_EQ(sessions(database()), beforeSessions + 2);

    // A second Set for the same product replaces the session's rows instead of adding to them.
    json::value oneDay = days;
    oneDay.at("rows").as_array().resize(1);
    demo->result("SetCustoReceita", {oneDay, "0001", R1, "2025-01-01", "DEMO", true});
    EXPECT_EQ(count(database(), R1), beforeR1 + 4);
    // The session's rows for 2 and 3 Jan went; the one for 1 Jan is the new, usable figure (0.80 / 0.5).
    const auto jan3 = database().query("SELECT COUNT(*) FROM CUSTOREC WHERE CDPRODUTO = ? AND DTCUSTOAP = ?",
                                       {R1, "2025-01-03"});
    EXPECT_EQ(asInt(jan3.rows[0][0]), beforeR1Jan3 + 1);

    // One product, then all: only this session's rows go.
    demo->result("DelCustRec", {"0001", M});
    EXPECT_EQ(count(database(), M), beforeM + 3);
    demo->result("DelCustRec", {"0001", "0000000000"});
    EXPECT_EQ(count(database()), before + 6);
    EXPECT_EQ(sessions(database()), beforeSessions + 1);
    other->result("DelCustRec", {"0001", "0000000000"});
    EXPECT_EQ(count(database()), before);
}

} // namespace
} // namespace methodtest
