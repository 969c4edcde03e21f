// On a private copy of the small sample: the server's item series equal the engine run directly on the
// item's movements as a plain query reads them, and the recipe days start at the branch's first movement.

#include "tests/support/RpcClient.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"

#include "appserver/engine/ItemSeries.h"
#include "db/Database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

namespace json = boost::json;
using namespace evolcusto;
namespace engine = evolcusto::appserver::engine;

// Reads year, month and day at fixed positions of YYYY-MM-DD and ignores what follows the tenth
// character. Text that is too short or has no digits there throws.
engine::Day parseDay(const std::string& s) {
    return std::chrono::sys_days{std::chrono::year{std::stoi(s.substr(0, 4))} /
                                 std::chrono::month{static_cast<unsigned>(std::stoi(s.substr(5, 2)))} /
                                 std::chrono::day{static_cast<unsigned>(std::stoi(s.substr(8, 2)))}};
}

// The reverse of parseDay. The zero padding matters, as the result is compared with the server's
// text and sent as a parameter.
std::string iso(engine::Day d) {
    const std::chrono::year_month_day ymd{d};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

class SampleFigures : public testing::TestWithParam<std::string> {};

TEST_P(SampleFigures, ItemSeriesMatchTheEngineOnTheItemsMovements) {
    testsupport::SampleDatabase sample(GetParam());
    const std::string password = testsupport::readFirstLine(sample.addOperator("METODOS", "0001", false));
    testsupport::ServerProcess server(sample.location());
    testsupport::RpcClient client(server.host(), static_cast<unsigned short>(server.port()));
    client.login("METODOS", password);

    auto db = db::Database::open(sample.location());
    // The busiest item of the branch (ties by code), and the branch's last movement day.
    const auto item = db->query("SELECT M.CDPRODUTO, COUNT(*) FROM MOVESTOQUE M JOIN PRODUTO P ON "
                                "P.CDPRODUTO = M.CDPRODUTO WHERE M.CDFILIAL = ? AND P.IDTPPRODUTO = 'I' "
                                "GROUP BY M.CDPRODUTO ORDER BY COUNT(*) DESC, M.CDPRODUTO",
                                {"0001"});
    // The next line reads the first row, so an empty result has to stop the test here.
    ASSERT_FALSE(item.empty());
    const std::string code = db::asText(item.rows[0][0]);
    const auto first =
        db->query("SELECT MIN(DTMOVIMENTO), MAX(DTMOVIMENTO) FROM MOVESTOQUE WHERE CDFILIAL = ?", {"0001"});
    // Column 1 is the MAX, the last movement day.
    const engine::Day last = parseDay(db::asText(first.rows[0][1]));
    // 61 days counting both ends: a last day of 2026-12-31 gives a first day of 2026-11-01.
    const engine::DayRange range{last - std::chrono::days(60), last};

    std::vector<engine::Movement> moves;
    // Takes the item's whole history, not just the period, because the stock and average on the
    // first day depend on earlier movements. Types other than "E" count as issues, and null prices
    // go in as 0.
    for (const auto& r :
         db->query("SELECT DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, QTMOVIMENTO, VRUNITLIQ, VRUNITBRU "
                   "FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ?",
                   {"0001", code})
             .rows)
        moves.push_back({parseDay(db::asText(r[0])), db::asInt(r[1]),
                         db::asText(r[2]) == "E" ? engine::MovementKind::Entry : engine::MovementKind::Issue,
                         db::asDouble(r[3]), db::isNull(r[4]) ? 0 : db::asDouble(r[4]),
                         db::isNull(r[5]) ? 0 : db::asDouble(r[5])});
    const engine::ItemCosts want = engine::itemDailyCosts(moves, range);

    const json::value got = client.result("GetCusProd", {code, iso(range.first), iso(range.last), "0001"});
    const json::array& rows = got.at("rows").as_array();
    // Counts the server's rows, while `day` counts calendar days. They drift apart because the
    // server leaves out days without a cost.
    std::size_t r = 0;
    for (std::size_t day = 0; day < range.size(); ++day) {
        // No average means no row is expected. If the first two days have none, day 2 is compared
        // with row 0.
        if (!want[engine::Measure::AverageNet].values[day])
            continue;
        SCOPED_TRACE(iso(range.dayAt(day)));
        ASSERT_LT(r, rows.size());
        const json::array& row = rows[r++].as_array();
        EXPECT_EQ(row[0].as_string(), iso(range.dayAt(day)));
        // Column 0 is the date, so series m is in column m + 1, and the engine's series must keep
        // the packet's order.
        for (std::size_t m = 0; m < 4; ++m) {
            const auto& w = want.series[m].values[day];
            // Both sides must agree on null before the number is read, since converting a null
            // cell would throw.
            ASSERT_EQ(row[m + 1].is_null(), !w.has_value());
            if (w) {
                // The tolerance is relative above 1 and absolute below: a cost of 250 may differ
                // by 0.00025, one of 0.10 by 0.000001.
                EXPECT_NEAR(row[m + 1].to_number<double>(), *w, 1e-6 * std::max(1.0, std::abs(*w)));
            }
        }
    }
    // Catches extra rows at the end, which the loop would not reach.
    EXPECT_EQ(r, rows.size());
    // Had neither side any cost, the loop would have compared nothing and still passed.
    EXPECT_GT(rows.size(), 0u);

    // The recipe days run from the branch's first movement, or the start when later, to the end.
    const json::value days = client.result("GetCustoReceita", {"0001", iso(range.first), iso(range.last)});
    // Unlike the item's rows, there is one for each day. This holds only while the branch has a
    // movement on or before range.first.
    EXPECT_EQ(days.at("rows").as_array().size(), range.size());
    EXPECT_EQ(days.at("rows").as_array()[0].as_array()[0].as_string(), iso(range.first));
}

// With no name function given, the test names end in the backend's index, 0 or 1, instead of its
// name.
INSTANTIATE_TEST_SUITE_P(Backends, SampleFigures, testing::ValuesIn(testsupport::backends()));

} // namespace
