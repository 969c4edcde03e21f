// On a private copy of the small sample: the server's item series equal the engine run directly on the
// item's movements as a plain query reads them, and the recipe days start at the branch's first movement.

#include "tests/support/RpcClient.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"

#include "appserver/data/Snapshots.h"
#include "appserver/engine/ItemSeries.h"
#include "db/Database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <tuple>

namespace {

namespace json = boost::json;
using namespace evolcusto;
namespace engine = evolcusto::appserver::engine;

// Reads fixed positions, so the text must start as YYYY-MM-DD: "2025-01-03" gives 2025, 01 and 03
// from offsets 0, 5 and 8. Whatever follows the tenth character is ignored.
engine::Day parseDay(const std::string& s) {
    return std::chrono::sys_days{std::chrono::year{std::stoi(s.substr(0, 4))} /
                                 std::chrono::month{static_cast<unsigned>(std::stoi(s.substr(5, 2)))} /
                                 std::chrono::day{static_cast<unsigned>(std::stoi(s.substr(8, 2)))}};
}

// The inverse of parseDay. The zero padding matters because the result is compared as text with
// the dates the server sends.
std::string iso(engine::Day d) {
    const std::chrono::year_month_day ymd{d};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return buf;
}

// Holds no shared state: each test makes its own sample, so snapshots built by one never reach
// another.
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
    // Guards the access to row 0 below.
    ASSERT_FALSE(item.empty());
    const std::string code = db::asText(item.rows[0][0]);
    const auto first =
        db->query("SELECT MIN(DTMOVIMENTO), MAX(DTMOVIMENTO) FROM MOVESTOQUE WHERE CDFILIAL = ?", {"0001"});
    const engine::Day last = parseDay(db::asText(first.rows[0][1]));
    // Sixty days back plus the last day itself: 61 days.
    const engine::DayRange range{last - std::chrono::days(60), last};

    // Read with no date limit, since the stock and average on the first day of the range depend on
    // the movements before it. There is no ORDER BY either, so the engine gets them in whatever
    // order the database returns. Missing prices, as on issues, count as 0.
    std::vector<engine::Movement> moves;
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
    std::size_t r = 0;
    for (std::size_t day = 0; day < range.size(); ++day) {
        // The server sends no row for a day without an average net cost, so r advances only on
        // days that have one. If the first cost falls on day index 5, indexes 0 to 4 are skipped
        // and row 0 is compared with index 5.
        if (!want[engine::Measure::AverageNet].values[day])
            continue;
        SCOPED_TRACE(iso(range.dayAt(day)));
        // Stops here when the server sent too few rows, before the index below runs past the end.
        ASSERT_LT(r, rows.size());
        const json::array& row = rows[r++].as_array();
        EXPECT_EQ(row[0].as_string(), iso(range.dayAt(day)));
        // Column 0 is the date, so measure m sits in column m + 1; this relies on the engine's
        // series having the same order as the server's columns.
        for (std::size_t m = 0; m < 4; ++m) {
            const auto& w = want.series[m].values[day];
            ASSERT_EQ(row[m + 1].is_null(), !w.has_value());
            if (w) {
                // The tolerance is absolute up to a magnitude of 1 and relative above it: 0.000001
                // for a cost of 0.5, 0.00025 for one of 250.
                EXPECT_NEAR(row[m + 1].to_number<double>(), *w, 1e-6 * std::max(1.0, std::abs(*w)));
            }
        }
    }
    // Every row must have been matched to a day, so surplus rows fail too; the next check keeps
    // the test from passing when both sides are empty.
    EXPECT_EQ(r, rows.size());
    EXPECT_GT(rows.size(), 0u);

    // The recipe days run from the branch's first movement, or the start when later, to the end.
    const json::value days = client.result("GetCustoReceita", {"0001", iso(range.first), iso(range.last)});
    // A full range is expected only because the branch already has movements on or before its
    // first day; a sample with a shorter history would give fewer rows.
    EXPECT_EQ(days.at("rows").as_array().size(), range.size());
    EXPECT_EQ(days.at("rows").as_array()[0].as_array()[0].as_string(), iso(range.first));
}

// The histories of all of a branch's items read at once (on PostgreSQL, in parts sent together) are those
// each item's read alone gives, with no snapshots and with them built.
TEST_P(SampleFigures, HistoriesOfManyItemsAtOnceAreThoseOfEachItemAlone) {
    testsupport::SampleDatabase sample(GetParam());
    auto db = db::Database::open(sample.location());
    std::vector<std::string> items;
    for (const auto& r : db->query("SELECT DISTINCT CDPRODUTO FROM MOVESTOQUE WHERE CDFILIAL = ? ORDER BY 1",
                                   {"0001"})
                             .rows)
        items.push_back(db::asText(r[0]));
    items.push_back("9999999999"); // no movements: an empty entry
    ASSERT_GT(items.size(), 64u) << "enough items for the read to come in parts";
    // Both ways of reading get the same two days, so a difference can only come from reading many
    // items at once.
    const engine::Day before = parseDay("2026-07-01"), upTo = parseDay("2026-09-30");
    // Orders by day and then sequence, so the comparison does not depend on the order in which
    // rows arrive. It takes a copy and leaves the history as read.
    const auto sorted = [](std::vector<engine::Movement> m) {
        std::sort(m.begin(), m.end(), [](const auto& a, const auto& b) {
            return std::tie(a.date, a.sequence) < std::tie(b.date, b.sequence);
        });
        return m;
    };
    // The pass without snapshots has to come first: once built, they stay in this database.
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "snapshots built" : "no snapshots");
        if (built) {
            ASSERT_GT(appserver::data::buildSnapshots(*db).written, 0u);
        }
        const auto all = appserver::data::readItemHistories(*db, "0001", items, before, upTo);
        // One entry per item asked for, including the code without movements; the query's DISTINCT
        // keeps repeated codes from making the sizes differ.
        ASSERT_EQ(all.size(), items.size());
        std::size_t moves = 0, starts = 0;
        for (const std::string& item : items) {
            SCOPED_TRACE(item);
            const auto alone = appserver::data::readItemHistory(*db, "0001", item, before, upTo);
            const auto& got = all.at(item);
            // Must stop on a mismatch, since alone.start is dereferenced below on the strength of
            // got.start alone.
            ASSERT_EQ(got.start.has_value(), alone.start.has_value());
            if (got.start) {
                EXPECT_EQ(got.start->date, alone.start->date);
                EXPECT_EQ(got.start->state, alone.start->state);
                ++starts;
            }
            const auto g = sorted(got.movements), a = sorted(alone.movements);
            // Equal sizes are required before a[i] is indexed by the length of g.
            ASSERT_EQ(g.size(), a.size());
            for (std::size_t i = 0; i < g.size(); ++i) {
                EXPECT_EQ(g[i].date, a[i].date);
                EXPECT_EQ(g[i].sequence, a[i].sequence);
                EXPECT_EQ(g[i].kind, a[i].kind);
                // Compared exactly, without a tolerance: both sides read the same stored values
                // and no arithmetic lies between them here.
                EXPECT_EQ(g[i].quantity, a[i].quantity);
                EXPECT_EQ(g[i].netPrice, a[i].netPrice);
                EXPECT_EQ(g[i].grossPrice, a[i].grossPrice);
            }
            moves += g.size();
        }
        EXPECT_GT(moves, 0u);
        // No item may have a start before the snapshots are built and at least one must have it
        // afterwards; otherwise the second pass would only repeat the first.
        EXPECT_EQ(starts > 0, built);
    }
}

// No name generator is given, so GoogleTest numbers the backends instead of showing their names.
INSTANTIATE_TEST_SUITE_P(Backends, SampleFigures, testing::ValuesIn(testsupport::backends()));

} // namespace
