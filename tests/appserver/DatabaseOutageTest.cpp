// A database that goes away and comes back under a running server (PostgreSQL: backends ended by an
// administrator, connections refused for a while), a lock held elsewhere that outlasts a call's deadline
// (both backends), and a deadlock between two writes of one session (PostgreSQL). The server replaces what
// broke, answers in words what it cannot do (1007 database unavailable, 1008 database busy) and never a
// generic internal fault; /health follows the database without flapping and answers within its deadline.

#include "tests/appserver/ServerFixture.h"

#include "tests/support/PostgresTrouble.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"

#include "db/Database.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <future>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

namespace evolcusto::transporttest {
namespace {

using testsupport::errorCode;
using testsupport::errorMessage;

namespace json = boost::json;
namespace http = boost::beast::http;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kItem = "1010010001"; // a purchased item of the small sample, unit KG

json::array costParams() {
    return {kItem, "2025-01-01", "2025-01-28", "0001"};
}


unsigned healthStatus(testsupport::RpcClient& c) {
    return c.send(http::verb::get, "/health", "").status;
}

// A packet of `days` consecutive days from 1 Jan 2025, as SetCusProd takes it back.
json::value dayPacket(int days) {
    json::array rows;
    for (int d = 1; d <= days; ++d) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "2025-01-%02d", d);
        rows.push_back(json::array{buf});
    }
    return json::object{
        {"fields", json::array{json::object{{"name", "DTCUSTOAP"}, {"type", "datetime"}, {"size", 0}}}},
        {"rows", std::move(rows)}};
}
json::value setCusProd(testsupport::RpcClient& c, int days = 3) {
    return c.call("SetCusProd", {dayPacket(days), "0001", kItem, "2025-01-01", "KG", false});
}

// Lets the test database take connections again however the test ends, so that it can be dropped.
struct Refusing {
    explicit Refusing(std::string name) : name(std::move(name)) { testsupport::allowConnections(this->name, false); }
    ~Refusing() { end(); }
    void end() {
        if (!ended)
            testsupport::allowConnections(name, true);
        ended = true;
    }
    std::string name;
    bool ended = false;
};

// Asks until /health says 200 or the timeout passes; answers how long it took.
Clock::duration waitHealthy(testsupport::RpcClient& c, Clock::duration timeout) {
    const auto start = Clock::now();
    while (healthStatus(c) != 200 && Clock::now() - start < timeout)
        std::this_thread::sleep_for(50ms);
    return Clock::now() - start;
}

// libpq's messages run over several lines; the log keeps one line per entry, each with its time.
void expectOneLinePerEntry(const std::string& log) {
    const std::regex stamped(R"(^\d{4}-\d\d-\d\dT)");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_search(line, stamped)) << line;
}

#define REQUIRE_POSTGRES()                                                                                   \
    if (testsupport::postgresAdminLocation().empty())                                                        \
    GTEST_SKIP() << "EVOLCUSTO_TEST_PG is not set"

TEST(DatabaseOutage, EndedBackendsAreReplacedAndNoCallFails) {
    REQUIRE_POSTGRES();
    // No call inline: every call and every health probe goes to one of the two workers, whose connections
    // are the ones ended; the second client's connection serves the health probes.
    Served served("postgres", {"--io-threads", "1", "--worker-threads", "2"});
    const std::string name = testsupport::postgresDatabaseName(served.database->location());
    auto c = served.client();
    auto probe = served.client();
    c->login(kFreeOperator, served.freePassword);
    const std::string expected = json::serialize(c->result("GetCusProd", costParams()));

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_GT(testsupport::terminateBackends(name), 0);
        for (int i = 0; i < 6; ++i) {
            const json::value r = c->call("GetCusProd", costParams());
            ASSERT_EQ(errorCode(r), 0) << json::serialize(r);
            EXPECT_EQ(json::serialize(r.at("result")), expected);
            EXPECT_EQ(healthStatus(*probe), 200u);
        }
        ASSERT_GT(testsupport::terminateBackends(name), 0);
        const json::value written = setCusProd(*c);
        EXPECT_EQ(errorCode(written), 0) << json::serialize(written);
        ASSERT_GT(testsupport::terminateBackends(name), 0);
        EXPECT_NO_THROW(served.client()->login(kBoundOperator, served.boundPassword));
    }
    EXPECT_TRUE(served.waitForLog("repetida após perda da conexão", 5s)) << served.log();
    expectOneLinePerEntry(served.log());
}

TEST(DatabaseOutage, AnAbsentDatabaseIsAnsweredInWordsAndFoundAgainWhenBack) {
    REQUIRE_POSTGRES();
    Served served("postgres", {"--io-threads", "2", "--worker-threads", "2"});
    const std::string name = testsupport::postgresDatabaseName(served.database->location());
    auto c = served.client();
    auto probe = served.client();
    c->login(kFreeOperator, served.freePassword);
    const std::string expected = json::serialize(c->result("GetCusProd", costParams()));

    Refusing refusing(name);
    ASSERT_GT(testsupport::terminateBackends(name), 0);
    for (int i = 0; i < 4; ++i) {
        const auto start = Clock::now();
        for (const json::value& r : {c->call("GetCusProd", costParams()), setCusProd(*c),
                                     c->call("Login", {kFreeOperator, served.freePassword})}) {
            ASSERT_EQ(errorCode(r), 1007) << json::serialize(r);
            EXPECT_NE(errorMessage(r).find("banco de dados está indisponível"), std::string::npos)
                << errorMessage(r);
        }
        EXPECT_LT(Clock::now() - start, 5s) << "an absent database must be answered at once";
        EXPECT_EQ(healthStatus(*probe), 503u);
    }

    refusing.end();
    EXPECT_LT(waitHealthy(*probe, 10s), 5s);
    for (int i = 0; i < 4; ++i) {
        const json::value r = c->call("GetCusProd", costParams());
        ASSERT_EQ(errorCode(r), 0) << json::serialize(r);
        EXPECT_EQ(json::serialize(r.at("result")), expected);
    }
    EXPECT_NO_THROW(served.client()->login(kFreeOperator, served.freePassword));
    EXPECT_TRUE(served.waitForLog("health: o banco de dados voltou a responder", 10s)) << served.log();
    expectOneLinePerEntry(served.log());
}

// Two SetCusProd calls of one session and another writer locking the same rows in the other order: the
// database ends one of them as the deadlock's victim, and the server runs that call again.
// On PostgreSQL the network threads run their quick reads in fibers: with calls waiting for a lock on
// both network threads (more of them than the one worker could take), the threads go on serving their
// other connections (lookups are answered while those calls wait); past the deadline each waiting call is
// answered "banco ocupado", a client that hung up meanwhile costs nothing, and once the lock goes every
// connection is answered again, in turn on its keep-alive connection, by the same fibers' connections.
TEST(DatabaseOutage, CallsWaitingForTheDatabaseLeaveTheirNetworkThreadsServing) {
    REQUIRE_POSTGRES();
    Served served("postgres", {"--io-threads", "2", "--worker-threads", "1", "--call-timeout-seconds", "3"});
    auto c = served.client();
    c->login(kFreeOperator, served.freePassword);
    ASSERT_EQ(errorCode(c->call("GetCusProd", costParams())), 0);
    auto lock = std::make_unique<testsupport::TableLock>(served.database->location(), "MOVESTOQUE",
                                                          "ACCESS EXCLUSIVE");
    std::vector<std::unique_ptr<testsupport::RpcClient>> clients;
    clients.reserve(5); // the threads hold references into it
    std::vector<std::future<json::value>> waiting;
    for (int i = 0; i < 5; ++i) {
        auto& k = clients.emplace_back(served.client());
        k->setToken(c->token());
        waiting.push_back(std::async(std::launch::async, [&k] { return k->call("GetCusProd", costParams()); }));
    }
    auto hangsUp = std::make_unique<RawConnection>(served.host(), served.port());
    ASSERT_TRUE(hangsUp->write(httpPost(testsupport::rpcRequest("GetCusProd", costParams()),
                                        "Authorization: Bearer " + c->token() + "\r\n")));
    std::this_thread::sleep_for(300ms);

    for (int i = 0; i < 4; ++i) {
        auto lookup = served.client();
        lookup->setToken(c->token());
        EXPECT_EQ(errorCode(lookup->call("GetVoo", {"T", "0001", "0001"})), 0);
    }
    for (auto& w : waiting)
        EXPECT_EQ(w.wait_for(0s), std::future_status::timeout) << "answered before the lookups";
    hangsUp.reset();
    for (auto& w : waiting) {
        const json::value r = w.get();
        EXPECT_EQ(errorCode(r), 1008) << json::serialize(r);
    }

    lock.reset();
    for (int round = 0; round < 2; ++round)
        for (auto& k : clients)
            EXPECT_EQ(errorCode(k->call("GetCusProd", costParams())), 0);
    const std::string log = served.log();
    EXPECT_EQ(log.find("tarefa interrompida"), std::string::npos) << log;
    EXPECT_EQ(log.find("conexão descartada"), std::string::npos) << log;
}

TEST(DatabaseOutage, ADeadlockedWriteIsRunAgain) {
    REQUIRE_POSTGRES();
    Served served("postgres", {"--io-threads", "1", "--worker-threads", "2"});
    const std::string& location = served.database->location();
    auto c = served.client();
    c->login(kFreeOperator, served.freePassword);
    ASSERT_EQ(errorCode(setCusProd(*c)), 0);

    const std::string touch = "UPDATE CUSTOREC SET VRCUSTOMEDLIQ = VRCUSTOMEDLIQ WHERE CDPRODUTO = ? AND DTCUSTOAP = ?";
    auto other = db::Database::open(location);
    // This writer checks for a deadlock long after the call does, so that the call is always the victim.
    other->executeScript("SET deadlock_timeout = '20s'");
    other->begin();
    other->execute(touch, {kItem, "2025-01-02"});
    // The call locks the row of the 1st, then waits for the 2nd, which the other writer holds.
    auto call = std::async(std::launch::async, [&] { return setCusProd(*c); });
    auto watcher = db::Database::open(location);
    const auto until = Clock::now() + 20s;
    while (db::asInt(watcher
                         ->query("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                 "AND wait_event_type = 'Lock'")
                         .rows.at(0)
                         .at(0)) == 0 &&
           Clock::now() < until)
        std::this_thread::sleep_for(20ms);
    other->execute(touch, {kItem, "2025-01-01"}); // now each waits for the other, until the call is ended
    other->commit();
    const json::value r = call.get();
    EXPECT_EQ(errorCode(r), 0) << json::serialize(r) << served.log();
    EXPECT_TRUE(served.waitForLog("SetCusProd repetida", 5s)) << served.log();
}

class Busy : public ::testing::TestWithParam<std::string> {};

// A lock held elsewhere for longer than a call may take: the calls that need it answer "banco ocupado"
// once their deadline passes, those that do not answer as usual, and /health answers within its own
// deadline while the workers wait.
TEST_P(Busy, ALockHeldElsewhereEndsTheCallsThatNeedItAtTheirDeadline) {
    Served served(GetParam(), {"--io-threads", "1", "--worker-threads", "2", "--call-timeout-seconds", "2"});
    const std::string& location = served.database->location();
    auto c = served.client();
    auto probe = served.client();
    c->login(kFreeOperator, served.freePassword);
    ASSERT_EQ(errorCode(c->call("GetCusProd", costParams())), 0);

    // SQLite: another connection's write transaction; reads go on beside it (the WAL journal). PostgreSQL:
    // an ACCESS EXCLUSIVE lock on the movements, which every cost read needs.
    std::unique_ptr<db::Database> writer;
    std::unique_ptr<testsupport::TableLock> lock;
    if (GetParam() == "sqlite") {
        writer = db::Database::open(location);
        writer->begin();
    } else {
        lock = std::make_unique<testsupport::TableLock>(location, "MOVESTOQUE", "ACCESS EXCLUSIVE");
    }
    auto timed = [](const std::function<json::value()>& call) {
        const auto start = Clock::now();
        json::value r = call();
        return std::pair{r, Clock::now() - start};
    };

    const auto [written, writeTook] = timed([&] { return setCusProd(*c); });
    const auto [read, readTook] = timed([&] { return c->call("GetCusProd", costParams()); });
    if (GetParam() == "sqlite") {
        EXPECT_EQ(errorCode(written), 1008) << json::serialize(written);
        EXPECT_EQ(errorCode(read), 0) << json::serialize(read);
    } else {
        EXPECT_EQ(errorCode(read), 1008) << json::serialize(read);
    }
    for (const auto& [r, took] : {std::pair{written, writeTook}, std::pair{read, readTook}}) {
        if (errorCode(r) == 1008) {
            EXPECT_NE(errorMessage(r).find("banco de dados está ocupado"), std::string::npos) << errorMessage(r);
            EXPECT_GE(took, 1500ms);
        }
        EXPECT_LT(took, 5s) << json::serialize(r);
    }

    // Both workers held by calls waiting for the lock: /health still answers, within its deadline.
    std::vector<std::future<json::value>> waiting;
    std::vector<std::unique_ptr<testsupport::RpcClient>> clients;
    clients.reserve(3); // the threads hold references into it
    for (int i = 0; i < 3; ++i) {
        auto& k = clients.emplace_back(served.client());
        k->setToken(c->token());
        waiting.push_back(std::async(std::launch::async, [&k, sqlite = GetParam() == "sqlite"] {
            return sqlite ? setCusProd(*k) : k->call("GetCusProd", costParams());
        }));
    }
    std::this_thread::sleep_for(300ms);
    const auto start = Clock::now();
    const unsigned status = healthStatus(*probe);
    EXPECT_LT(Clock::now() - start, 4s);
    EXPECT_TRUE(status == 200 || status == 503) << status;
    for (auto& w : waiting) {
        const json::value r = w.get();
        EXPECT_EQ(errorCode(r), 1008) << json::serialize(r);
    }

    writer.reset();
    lock.reset();
    EXPECT_EQ(errorCode(setCusProd(*c)), 0);
    EXPECT_EQ(errorCode(c->call("GetCusProd", costParams())), 0);
    EXPECT_EQ(healthStatus(*probe), 200u);
}

INSTANTIATE_TEST_SUITE_P(Backends, Busy, ::testing::ValuesIn(backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace evolcusto::transporttest
