// `evolcusto-db backup`: the real tool copying a real SQLite file while other connections keep writing to
// it. The writers keep an invariant across two tables in every transaction, so a copy that mixed two
// moments of the database would break it even if each page were sound.

#include "db/Database.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace evolcusto::db;
using testsupport::runProcess;

namespace {

testsupport::ProcessResult tool(const std::vector<std::string>& args) {
    return runProcess(testsupport::dbToolPath(), args);
}

std::string pragma(Database& db, const char* sql) {
    return asText(db.query(sql).rows.at(0).at(0));
}

TEST(ToolBackup, CopiesARunningDatabaseConsistently) {
    testsupport::SampleDatabase sample("sqlite");
    {
        auto db = Database::open(sample.location());
        db->executeScript("CREATE TABLE PROBE_ROW (N INTEGER NOT NULL);"
                          "CREATE TABLE PROBE_TOTAL (TOTAL INTEGER NOT NULL);"
                          "INSERT INTO PROBE_TOTAL VALUES (0);");
    }
    // Each transaction adds a row and the same amount to the total: sum(rows) == total at every commit.
    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    std::vector<std::thread> writers;
    writers.reserve(3);
    for (int w = 0; w < 3; ++w)
        writers.emplace_back([&, w] {
            auto db = Database::open(sample.location());
            for (std::int64_t n = 1; !stop; ++n) {
                Transaction tx(*db);
                db->execute("INSERT INTO PROBE_ROW (N) VALUES (?)", {n * 10 + w});
                db->execute("UPDATE PROBE_TOTAL SET TOTAL = TOTAL + ?", {n * 10 + w});
                tx.commit();
                ++commits;
            }
        });
    while (commits < 50)
        std::this_thread::yield();

    const std::string copy = sample.dir().file("copia.db");
    const mode_t umask = ::umask(022); // the usual one, under which a file is made 0644
    const auto r = tool({"backup", sample.location(), copy});
    ::umask(umask);
    const int commitsDuringCopy = commits;
    while (commits < commitsDuringCopy + 50) // the writers were not blocked out for good
        std::this_thread::yield();
    stop = true;
    for (auto& t : writers)
        t.join();

    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("cópia de"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << "no progress bar without a terminal";
    EXPECT_FALSE(std::filesystem::exists(copy + ".part"));
    // A plain file of its own: no write-ahead log beside it is needed to read it.
    EXPECT_FALSE(std::filesystem::exists(copy + "-wal"));
    // It holds the password hashes: owner-only, whatever the umask.
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto db = Database::open(copy);
    EXPECT_EQ(pragma(*db, "PRAGMA integrity_check"), "ok");
    const auto rows = db->query("SELECT count(*), coalesce(sum(N), 0) FROM PROBE_ROW").rows.at(0);
    const auto total = asInt(db->query("SELECT TOTAL FROM PROBE_TOTAL").rows.at(0).at(0));
    EXPECT_GE(asInt(rows.at(0)), 50);
    EXPECT_EQ(asInt(rows.at(1)), total) << "the copy mixes two moments of the database";
    // The sample came along whole.
    auto original = Database::open(testsupport::smallSamplePath());
    EXPECT_EQ(db->query("SELECT count(*) FROM MOVESTOQUE").rows,
              original->query("SELECT count(*) FROM MOVESTOQUE").rows);
}

TEST(ToolBackup, RefusalsLeaveTheTargetAlone) {
    testsupport::SampleDatabase sample("sqlite");
    testsupport::TempDir dir;
    const std::string kept = dir.write("kept.db", "earlier copy");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {"missing database", {"backup", dir.file("none.db"), kept}, 1, "não encontrado"},
        {"not a database", {"backup", kept, dir.file("x.db")}, 1, "não pôde ser lido"},
        {"onto itself", {"backup", sample.location(), sample.location()}, 1, "próprio banco"},
        {"PostgreSQL", {"backup", "postgresql://localhost/x", kept}, 1, "pg_dump"},
        {"folder as target", {"backup", sample.location(), dir.path().string()}, 1, "pasta"},
        {"no target", {"backup", sample.location()}, 2, "arquivo da cópia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = tool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(testsupport::readFile(kept), "earlier copy");
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().extension(), ".db") << entry.path() << " left behind";
}

} // namespace
