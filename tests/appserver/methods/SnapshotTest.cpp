// Cost snapshots never change a figure. On a private copy of the small sample, every cost method over
// periods that start at the history's beginning, cross month ends and sit at its end answers the same,
// bit for bit, without snapshots, with them, and after back-dated movements were inserted, changed and
// deleted (with the snapshots those changes left standing, and with none at all). The triggers that make a
// snapshot stale are checked on the same run: a change deletes the item's snapshots from its date on and
// keeps the earlier ones.

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/RpcClient.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"

#include "db/Database.h"
#include "db/sample/Sample.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace json = boost::json;
using namespace evolcusto;
namespace sample = evolcusto::db::sample;

struct Period {
    const char* first;
    const char* last;
};

// From the first day (no snapshot before it), across month ends mid-history, and the last month.
const Period kPeriods[] = {
    {"2025-01-01", "2025-02-10"}, {"2025-06-15", "2025-08-10"}, {"2026-12-01", "2026-12-31"}};

// Equal to the last bit; on a difference, names the first answer that differs (they are large).
void expectSame(const json::array& got, const json::array& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            ADD_FAILURE() << "answer " << i << " differs:\n  got  " << json::serialize(got[i]).substr(0, 600)
                          << "\n  want " << json::serialize(want[i]).substr(0, 600);
            return;
        }
}

class Snapshots : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        m_sample = std::make_unique<testsupport::SampleDatabase>(GetParam());
        m_password = testsupport::readFirstLine(m_sample->addOperator("FOTOS", sample::kBranch1, false));
        m_server = std::make_unique<testsupport::ServerProcess>(m_sample->location());
        m_client = std::make_unique<testsupport::RpcClient>(m_server->host(),
                                                            static_cast<unsigned short>(m_server->port()));
        m_client->login("FOTOS", m_password);
        m_db = db::Database::open(m_sample->location());
    }

    // Every cost method's answer over every period, and the CUSTOREC rows the Set methods stored (without
    // the session), in one array.
    json::array answers() {
        json::array out;
        const std::string b = sample::kBranch1;
        for (const Period& p : kPeriods) {
            const json::array common[] = {
                {sample::kItemFileMignon, p.first, p.last, b},
                {sample::kItemNegativeStock, p.first, p.last, b},
                {sample::kItemZeroPrice, p.first, p.last, b},
            };
            for (const auto& params : common) {
                out.push_back(m_client->result("GetCusProd", params));
                out.push_back(m_client->result("GetCompCusProd", params));
            }
            const json::value item = m_client->result("GetCusProd", common[0]);
            out.push_back(
                m_client->result("SetCusProd", {item, b, sample::kItemFileMignon, p.first, "KG", true}));
            const json::value days = m_client->result("GetCustoReceita", {b, p.first, p.last});
            out.push_back(days);
            for (const bool usable : {false, true})
                out.push_back(m_client->result("SetCustoReceita",
                                               {days, b, sample::kRecipeWithAirline, p.first, "FOTOS", usable,
                                                sample::kAirline1, sample::kManual2026}));
            out.push_back(m_client->result("GetCustoSeMa", {sample::kService, b, sample::kManual2025, p.first,
                                                            p.last, sample::kAirline1}));
            out.push_back(
                m_client->result("GetServicoVooMa", {b, sample::kFlight, sample::kLeg1, p.first, p.last,
                                                     sample::kManual2026, sample::kAirline1}));
            out.push_back(m_client->result("GetCustoCiaMa",
                                           {b, sample::kManual2025, p.first, p.last, sample::kAirline1}));
            out.push_back(m_client->result("GetEmpresa", {b, p.first, p.last}));
            json::array stored;
            for (const auto& row :
                 m_db->query("SELECT CDPRODUTO, DTCUSTOAP, VRCUSULCRLIQ, VRCUSULCRBRU, VRCUSMEDRLIQ, "
                             "VRCUSMEDRBRU, "
                             "VRCUSULCRCLIQ, VRCUSULCRCBRU, VRCUSMEDRCLIQ, VRCUSMEDRCBRU, VRCUSTOCOMLIQ, "
                             "VRCUSTOCOMBRU, VRCUSTOMEDLIQ, VRCUSTOMEDBRU FROM CUSTOREC WHERE CDFILIAL = ? "
                             "ORDER BY CDPRODUTO, DTCUSTOAP",
                             {b})
                     .rows) {
                json::array cells;
                for (const auto& v : row)
                    cells.push_back(v.index() == 2 ? json::value(std::get<double>(v))
                                                   : json::value(db::toString(v)));
                stored.push_back(std::move(cells));
            }
            out.push_back(std::move(stored));
        }
        return out;
    }

    void buildSnapshots() {
        testsupport::requireSuccess(
            testsupport::runProcess(testsupport::dbToolPath(), {"snapshot", m_sample->location()}),
            "evolcusto-db snapshot");
    }

    std::int64_t count(const std::string& sql, const db::Params& params = {}) {
        return db::asInt(m_db->query(sql, params).rows.at(0).at(0));
    }

    std::int64_t snapshotsOf(const char* item, const char* from, const char* to) {
        return count("SELECT count(*) FROM CUSTOSNAP WHERE CDFILIAL = ? AND CDPRODUTO = ? AND DTSNAP >= ? "
                     "AND DTSNAP <= ?",
                     {sample::kBranch1, item, from, to});
    }

    std::unique_ptr<testsupport::SampleDatabase> m_sample;
    std::string m_password;
    std::unique_ptr<testsupport::ServerProcess> m_server;
    std::unique_ptr<testsupport::RpcClient> m_client;
    std::unique_ptr<db::Database> m_db;
};

TEST_P(Snapshots, EveryFigureIsTheSameWithAndWithoutThemAndAfterBackDatedChanges) {
    ASSERT_EQ(count("SELECT count(*) FROM CUSTOSNAP"), 0);
    const json::array plain = answers();

    buildSnapshots();
    // One a month end from the first movement to the month before the last: 2025-01 .. 2026-11.
    ASSERT_EQ(snapshotsOf(sample::kItemFileMignon, "2025-01-01", "2026-12-31"), 23);
    expectSame(answers(), plain);

    // Back-dated changes, one of each kind, on items of the recipe and the service. Each must delete the
    // item's snapshots from `staleFrom` on and keep the earlier ones.
    const std::string b = sample::kBranch1;
    const auto change = [&](const char* item, const char* staleFrom, const std::string& sql,
                            const db::Params& params) {
        SCOPED_TRACE(sql);
        const std::int64_t earlier =
            snapshotsOf(item, "2000-01-01", staleFrom) - snapshotsOf(item, staleFrom, staleFrom);
        ASSERT_GT(snapshotsOf(item, staleFrom, "2026-12-31"), 0);
        EXPECT_GE(m_db->execute(sql, params), 1);
        EXPECT_EQ(snapshotsOf(item, staleFrom, "2026-12-31"), 0);
        EXPECT_EQ(snapshotsOf(item, "2000-01-01", staleFrom), earlier);
    };
    change(sample::kItemFileMignon, "2025-07-20",
           "INSERT INTO MOVESTOQUE (CDFILIAL, CDPRODUTO, DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, QTMOVIMENTO, "
           "VRUNITLIQ, VRUNITBRU) VALUES (?, ?, '2025-07-20', 9001, 'E', 37.5, 91.25, 104.75)",
           {b, sample::kItemFileMignon});
    // A price and a quantity changed on the first entry from February 2026 on (the 1st: the sample moves
    // every item often, so that entry falls in February).
    change(sample::kItemNegativeStock, "2026-02-01",
           "UPDATE MOVESTOQUE SET VRUNITLIQ = VRUNITLIQ * 1.5, QTMOVIMENTO = QTMOVIMENTO + 3 "
           "WHERE CDFILIAL = ? AND CDPRODUTO = ? AND IDTPMOV = 'E' AND DTMOVIMENTO = "
           "(SELECT MIN(DTMOVIMENTO) FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? "
           "AND IDTPMOV = 'E' AND DTMOVIMENTO >= '2026-02-01')",
           {b, sample::kItemNegativeStock, b, sample::kItemNegativeStock});
    // Every movement of a day moved back a year: stale from the new date (the old one is later).
    change(sample::kItemZeroPrice, "2025-03-31",
           "UPDATE MOVESTOQUE SET DTMOVIMENTO = '2025-03-31', NRSEQUENCIA = NRSEQUENCIA + 9000 "
           "WHERE CDFILIAL = ? AND CDPRODUTO = ? AND DTMOVIMENTO = (SELECT MIN(DTMOVIMENTO) "
           "FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? AND DTMOVIMENTO >= '2026-04-01')",
           {b, sample::kItemZeroPrice, b, sample::kItemZeroPrice});
    // Deleted: the issues of the first day with an issue from May 2025 on, of the item the recipe uses.
    change(sample::kItemFileMignon, "2025-05-01",
           "DELETE FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? AND IDTPMOV = 'S' AND "
           "DTMOVIMENTO = (SELECT MIN(DTMOVIMENTO) FROM MOVESTOQUE WHERE CDFILIAL = ? AND "
           "CDPRODUTO = ? AND IDTPMOV = 'S' AND DTMOVIMENTO >= '2025-05-01')",
           {b, sample::kItemFileMignon, b, sample::kItemFileMignon});
    // The other branch's snapshots of the same item are not touched.
    EXPECT_EQ(count("SELECT count(*) FROM CUSTOSNAP WHERE CDFILIAL = ? AND CDPRODUTO = ?",
                    {sample::kBranch2, sample::kItemFileMignon}),
              23);

    const json::array withKept = answers();
    EXPECT_NE(withKept, plain) << "the back-dated changes must move some figure";

    m_db->execute("DELETE FROM CUSTOSNAP");
    expectSame(answers(), withKept);

    buildSnapshots();
    EXPECT_GT(snapshotsOf(sample::kItemFileMignon, "2025-05-01", "2026-12-31"), 0);
    expectSame(answers(), withKept);
}

TEST_P(Snapshots, RefreshingAddsOnlyWhatIsMissing) {
    buildSnapshots();
    const std::int64_t all = count("SELECT count(*) FROM CUSTOSNAP");
    ASSERT_GT(all, 0);
    // A second run finds nothing to do; a changed movement brings back exactly what it removed.
    buildSnapshots();
    EXPECT_EQ(count("SELECT count(*) FROM CUSTOSNAP"), all);
    const std::string b = sample::kBranch1;
    EXPECT_GT(
        m_db->execute("DELETE FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? AND DTMOVIMENTO = "
                      "(SELECT MIN(DTMOVIMENTO) FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? AND "
                      "DTMOVIMENTO >= '2025-10-15')",
                      {b, sample::kItemFileMignon, b, sample::kItemFileMignon}),
        0);
    const std::int64_t removed = all - count("SELECT count(*) FROM CUSTOSNAP");
    EXPECT_GT(removed, 0);
    const auto run = testsupport::runProcess(testsupport::dbToolPath(), {"snapshot", m_sample->location()});
    testsupport::requireSuccess(run, "evolcusto-db snapshot");
    EXPECT_NE(run.out.find("evolcusto-db: " + std::to_string(removed) + " fotografias de custo novas"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(count("SELECT count(*) FROM CUSTOSNAP"), all);
    EXPECT_EQ(run.err, "") << "no bar when stderr is no terminal";
}

// A writer whose view of the database was fixed before the snapshot builder committed (PostgreSQL's
// REPEATABLE READ and SERIALIZABLE, an SQLite read transaction), or that fires no ordinary trigger
// (PostgreSQL's replica role: logical replication, restores), still leaves no stale snapshot: it either
// removes the snapshots its back-dated movement makes stale or is refused, as such writers expect, and
// succeeds when it tries again. The figures then match those read with no snapshot at all.
TEST_P(Snapshots, NoWriterLeavesAStaleSnapshot) {
    const bool postgres = GetParam() == "postgres";
    struct Writer {
        const char* name;
        const char* begin; // the statement that opens the writer's transaction
        bool replica;      // PostgreSQL only: session_replication_role = replica
        bool refused;      // its view is older than the builder's commit: it must conflict and retry
    };
    const std::vector<Writer> writers =
        postgres
            ? std::vector<Writer>{{"read committed", "BEGIN ISOLATION LEVEL READ COMMITTED", false, false},
                                  {"read uncommitted", "BEGIN ISOLATION LEVEL READ UNCOMMITTED", false,
                                   false},
                                  {"repeatable read", "BEGIN ISOLATION LEVEL REPEATABLE READ", false, true},
                                  {"serializable", "BEGIN ISOLATION LEVEL SERIALIZABLE", false, true},
                                  {"replica role", "BEGIN", true, false},
                                  {"replica role, repeatable read", "BEGIN ISOLATION LEVEL REPEATABLE READ",
                                   true, true}}
            : std::vector<Writer>{{"deferred, read first", "BEGIN DEFERRED", false, true}};
    buildSnapshots();
    const std::string b = sample::kBranch1;
    const char* item = sample::kItemFileMignon;
    int sequence = 9100;
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        // The item's snapshots from June 2025 on go; the builder makes them again while the writer's
        // transaction, its view already taken, is open.
        m_db->execute("DELETE FROM CUSTOSNAP WHERE CDFILIAL = ? AND CDPRODUTO = ? AND DTSNAP >= '2025-06-01'",
                      {b, item});
        auto writer = db::Database::open(m_sample->location());
        if (w.replica)
            writer->executeScript("SET session_replication_role = replica");
        const db::Params movement{b, item, ++sequence};
        const std::string insert =
            "INSERT INTO MOVESTOQUE (CDFILIAL, CDPRODUTO, DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, QTMOVIMENTO, "
            "VRUNITLIQ, VRUNITBRU) VALUES (?, ?, '2025-06-20', ?, 'E', 11.5, 97.125, 111.375)";
        writer->executeScript(w.begin);
        writer->query("SELECT count(*) FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ?", {b, item});
        buildSnapshots();
        ASSERT_GT(snapshotsOf(item, "2025-06-20", "2026-12-31"), 0);
        bool refused = false;
        try {
            writer->execute(insert, movement);
            writer->commit();
        } catch (const db::Error& e) {
            // Refused as a conflict; the writer rolls back and tries again, now seeing the snapshots.
            refused = true;
            const std::string what = e.what();
            EXPECT_TRUE(what.find("serializ") != std::string::npos ||
                        what.find("locked") != std::string::npos)
                << what;
            writer->rollback();
            writer->executeScript(w.begin);
            writer->execute(insert, movement);
            writer->commit();
        }
        EXPECT_EQ(refused, w.refused);
        EXPECT_EQ(snapshotsOf(item, "2025-06-20", "2026-12-31"), 0);
        EXPECT_GT(snapshotsOf(item, "2025-01-01", "2025-05-31"), 0) << "earlier snapshots stay";
    }
    // The hidden history: the figures with whatever snapshots are left and with none are the same.
    const json::array kept = answers();
    m_db->execute("DELETE FROM CUSTOSNAP");
    expectSame(answers(), kept);
}

// A PostgreSQL database whose triggers predate the marks (and fired only in the origin role) gets the new
// ones from `evolcusto-db snapshot`, which also builds again the snapshots the old ones may have left stale.
TEST_P(Snapshots, OlderPostgresTriggersAreReplacedAndTheirSnapshotsBuiltAgain) {
    if (GetParam() != "postgres")
        GTEST_SKIP() << "SQLite's triggers hold for every writer as they are";
    buildSnapshots();
    m_db->executeScript("DROP TABLE CUSTOSNAPALT; ALTER TABLE MOVESTOQUE ENABLE TRIGGER TG_MOVESTOQUE_SNAP; "
                        "ALTER TABLE MOVESTOQUE ENABLE TRIGGER TG_MOVESTOQUE_SNAP_TRUNC");
    const std::string b = sample::kBranch1;
    {
        auto writer = db::Database::open(m_sample->location());
        writer->executeScript("SET session_replication_role = replica");
        writer->execute(
            "INSERT INTO MOVESTOQUE (CDFILIAL, CDPRODUTO, DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, "
            "QTMOVIMENTO, VRUNITLIQ, VRUNITBRU) VALUES (?, ?, '2025-06-20', 9200, 'E', 11.5, 97.125, "
            "111.375)",
            {b, sample::kItemFileMignon});
    }
    ASSERT_GT(snapshotsOf(sample::kItemFileMignon, "2025-06-20", "2026-12-31"), 0) << "left stale";

    buildSnapshots();
    EXPECT_EQ(count("SELECT count(*) FROM pg_trigger WHERE tgrelid = 'movestoque'::regclass AND tgname LIKE "
                    "'tg_movestoque_snap%' AND tgenabled = 'A'"),
              2);
    const json::array rebuilt = answers();
    m_db->execute("DELETE FROM CUSTOSNAP");
    expectSame(answers(), rebuilt);
}

INSTANTIATE_TEST_SUITE_P(Backends, Snapshots, testing::ValuesIn(testsupport::backends()));

} // namespace
