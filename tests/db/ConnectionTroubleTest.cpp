// A connection whose PostgreSQL backend is ended under it, and a deadline that a lock held elsewhere
// outlasts: what each kind of failure is thrown as, and what the connection can do next.

#include "db/Database.h"

#include "tests/support/PostgresTrouble.h"
#include "tests/support/SampleDatabase.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace evolcusto::db;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::int64_t backendPid(Database& db) {
    return asInt(db.query("SELECT pg_backend_pid()").rows.at(0).at(0));
}

class PostgresConnection : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::postgresAdminLocation().empty())
            GTEST_SKIP() << "EVOLCUSTO_TEST_PG is not set";
        sample = std::make_unique<testsupport::SampleDatabase>("postgres", "none");
        db = Database::open(sample->location());
        name = testsupport::postgresDatabaseName(sample->location());
        db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)", {"0001", "Cozinha"});
    }
    std::int64_t branches() { return asInt(db->query("SELECT count(*) FROM FILIAL").rows.at(0).at(0)); }

    std::unique_ptr<testsupport::SampleDatabase> sample;
    std::unique_ptr<Database> db;
    std::string name;
};

TEST_F(PostgresConnection, AnEndedBackendIsReplacedOnTheNextUse) {
    auto kept = db->prepare("SELECT NMFILIAL FROM FILIAL WHERE CDFILIAL = ?");
    const std::int64_t before = backendPid(*db);
    ASSERT_EQ(testsupport::terminateBackends(name), 1);
    // The statement that finds the connection broken says so; the next one runs on a new connection, and
    // a statement prepared on the old one is prepared again there.
    EXPECT_THROW(db->query("SELECT count(*) FROM FILIAL"), ConnectionLostError);
    EXPECT_EQ(branches(), 1);
    EXPECT_NE(backendPid(*db), before);
    EXPECT_EQ(asText(kept->query({"0001"}).rows.at(0).at(0)), "Cozinha");
    // So does a statement kept across the break and the first to meet it.
    ASSERT_EQ(testsupport::terminateBackends(name), 1);
    EXPECT_THROW(kept->query({"0001"}), ConnectionLostError);
    EXPECT_EQ(asText(kept->query({"0001"}).rows.at(0).at(0)), "Cozinha");
}

TEST_F(PostgresConnection, ATransactionCutOffFailsWholeAndTheConnectionComesBackAfterIt) {
    {
        Transaction tx(*db);
        db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)", {"0002", "Segunda"});
        ASSERT_EQ(testsupport::terminateBackends(name), 1);
        EXPECT_THROW(db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)", {"0003", "Terceira"}),
                     ConnectionLostError);
        // Nothing after the break may run outside the transaction on a new connection, as if it were in it.
        EXPECT_THROW(db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)", {"0004", "Quarta"}),
                     ConnectionLostError);
        EXPECT_THROW(tx.commit(), ConnectionLostError);
    }
    EXPECT_EQ(branches(), 1);
}

TEST_F(PostgresConnection, AnAbsentDatabaseFailsAtOnceUntilItIsBack) {
    testsupport::allowConnections(name, false);
    ASSERT_EQ(testsupport::terminateBackends(name), 1);
    EXPECT_THROW(branches(), ConnectionLostError); // the break
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) {
        try {
            branches();
            ADD_FAILURE() << "answered while the database refuses connections";
        } catch (const ConnectionLostError& e) {
            EXPECT_NE(std::string(e.what()).find("conectar"), std::string::npos) << e.what();
        }
    }
    EXPECT_LT(Clock::now() - start, 3s) << "each attempt waits out its backoff instead of trying";
    testsupport::allowConnections(name, true);
    const auto back = Clock::now();
    std::int64_t n = -1;
    while (n < 0 && Clock::now() - back < 5s) {
        try {
            n = branches();
        } catch (const ConnectionLostError&) {
        }
    }
    EXPECT_EQ(n, 1);
    EXPECT_LT(Clock::now() - back, 2s);
}

TEST_F(PostgresConnection, ADeadlockIsAConflict) {
    db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)", {"0002", "Segunda"});
    auto other = Database::open(sample->location());
    const std::string touch = "UPDATE FILIAL SET NMFILIAL = NMFILIAL WHERE CDFILIAL = ?";
    other->executeScript("SET deadlock_timeout = '20s'"); // so that `db` is the one ended
    other->begin();
    other->execute(touch, {"0002"});
    db->begin();
    db->execute(touch, {"0001"});
    std::thread second([&] { other->execute(touch, {"0001"}); });
    EXPECT_THROW(db->execute(touch, {"0002"}), ConflictError);
    db->rollback();
    second.join();
    other->commit();
}

class Deadline : public ::testing::TestWithParam<std::string> {};

// SQLite: a write transaction of another connection; PostgreSQL: an ACCESS EXCLUSIVE lock on a table.
TEST_P(Deadline, ALockHeldPastTheDeadlineIsBusy) {
    testsupport::SampleDatabase sample(GetParam(), "none");
    auto db = Database::open(sample.location());
    auto holder = Database::open(sample.location());
    std::unique_ptr<testsupport::TableLock> lock;
    if (GetParam() == "sqlite")
        holder->begin();
    else
        lock = std::make_unique<testsupport::TableLock>(sample.location(), "FILIAL", "ACCESS EXCLUSIVE");

    const auto start = Clock::now();
    {
        const CallDeadline deadline(*db, start + 1s);
        if (GetParam() == "sqlite") {
            EXPECT_NO_THROW(db->query("SELECT count(*) FROM FILIAL")); // readers never wait for the writer
            EXPECT_THROW(db->begin(), BusyError);
        } else {
            EXPECT_THROW(db->query("SELECT count(*) FROM FILIAL"), BusyError);
        }
    }
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 3s);
    // A deadline already passed is refused before anything is asked.
    {
        const CallDeadline passed(*db, Clock::now() - 1ms);
        EXPECT_THROW(GetParam() == "sqlite" ? db->begin() : (void)db->query("SELECT 1"), BusyError);
    }
    holder.reset();
    lock.reset();
    // Without a deadline, and with a new one, the connection works as before.
    EXPECT_NO_THROW(db->query("SELECT count(*) FROM FILIAL"));
    const CallDeadline again(*db, Clock::now() + 5s);
    Transaction tx(*db);
    db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)", {"0009", "Nona"});
    EXPECT_NO_THROW(tx.commit());
}

INSTANTIATE_TEST_SUITE_P(Backends, Deadline, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

} // namespace
