// The network thread's fibers on a real PostgreSQL (EVOLCUSTO_TEST_PG; skipped without it), in the test's
// process, the test's thread running the thread's io_context: calls waiting for the database leave the
// loop free and wait at once, each on its own connection, a call finding every fiber busy waits its turn,
// what a call lets out stays in its fiber, a call past its deadline (cancelled by the server, or never
// answered: its connection given up) fails as busy and its connection serves the next call, and a
// connection ended under a fiber is replaced in it.

#include "appserver/workers/FiberCalls.h"
#include "appserver/workers/InlineCalls.h"

#include "appserver/logging/CallLog.h"

#include "db/Database.h"

#include "tests/appserver/ScratchLog.h"
#include "tests/support/PostgresTrouble.h"
#include "tests/support/SampleDatabase.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace evolcusto::appserver::workers {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

std::int64_t backendPid(db::Database& db) {
    return std::get<std::int64_t>(db.query("SELECT pg_backend_pid()").rows.at(0).at(0));
}

class FiberCallsOnPostgres : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::postgresAdminLocation().empty())
            GTEST_SKIP() << "EVOLCUSTO_TEST_PG is not set";
        m_database.emplace("postgres");
        for (int i = 0; i < 3; ++i)
            m_owned.push_back(db::Database::open(m_database->location()));
        for (auto& c : m_owned)
            m_connections.push_back(c.get());
    }
    const std::string& location() const { return m_database->location(); }
    // How many backends of the test's database wait for a lock now.
    int waitingForLock(db::Database& observer) {
        const auto r = observer.query("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                      "AND wait_event_type = 'Lock'");
        return static_cast<int>(std::get<std::int64_t>(r.rows.at(0).at(0)));
    }

    std::optional<testsupport::SampleDatabase> m_database;
    std::vector<std::unique_ptr<db::Database>> m_owned;
    std::vector<db::Database*> m_connections;
    ScratchLog m_log;
};

TEST_F(FiberCallsOnPostgres, CallsWaitingForTheDatabaseWaitAtOnceAndLeaveTheLoopFree) {
    asio::io_context ioc(1);
    FiberCalls fibers(ioc, m_connections, m_log.log());
    auto lock = std::make_unique<testsupport::TableLock>(location(), "OPERADOR", "ACCESS EXCLUSIVE");
    auto observer = db::Database::open(location());
    std::set<db::Database*> used;
    std::vector<int> ended;
    int startedBeforeAnEnd = 0;
    for (int i = 0; i < 4; ++i)
        fibers.run([&, i](db::Database& db) {
            used.insert(&db);
            startedBeforeAnEnd += ended.empty() ? 1 : 0;
            const db::CallDeadline deadline(db, std::chrono::steady_clock::now() + 30s);
            db.query("SELECT count(*) FROM OPERADOR");
            ended.push_back(i);
        });
    // Three calls wait for the lock, each in its fiber, and the fourth waits for one of them; the loop
    // meanwhile runs this timer's checks (a short look at the server each, from outside the fibers).
    bool sawThreeWaiting = false;
    asio::steady_timer check(ioc);
    int tries = 0;
    std::function<void()> look = [&] {
        check.expires_after(50ms);
        check.async_wait([&](const boost::system::error_code&) {
            sawThreeWaiting = waitingForLock(*observer) == 3;
            if (!sawThreeWaiting && ++tries < 400)
                return look();
            EXPECT_EQ(fibers.running(), 3u);
            EXPECT_EQ(fibers.queued(), 1u);
            EXPECT_TRUE(ended.empty());
            lock.reset();
        });
    };
    look();
    ioc.run();
    EXPECT_TRUE(sawThreeWaiting);
    EXPECT_EQ(ended.size(), 4u);
    EXPECT_EQ(startedBeforeAnEnd, 3); // the fourth began once a fiber was free
    EXPECT_EQ(used.size(), 3u);       // one connection per fiber
    EXPECT_EQ(fibers.running(), 0u);
    EXPECT_EQ(fibers.queued(), 0u);
}

TEST_F(FiberCallsOnPostgres, WhatACallLetsOutStaysInItsFiberWhichRunsTheNext) {
    asio::io_context ioc(1);
    FiberCalls fibers(ioc, {m_connections.front()}, m_log.log());
    int answered = 0;
    fibers.run([](db::Database& db) {
        db.query("SELECT 1");
        throw std::runtime_error("falhou de propósito");
    });
    fibers.run([](db::Database& db) { db.query("SELECT * FROM TABELA_QUE_NAO_EXISTE"); });
    fibers.run([&](db::Database& db) { answered += static_cast<int>(db.query("SELECT 1").rows.size()); });
    ioc.run();
    EXPECT_EQ(answered, 1);
    const std::string text = m_log.text();
    EXPECT_NE(text.find("tarefa interrompida: falhou de propósito"), std::string::npos) << text;
    EXPECT_NE(text.find("tabela_que_nao_existe"), std::string::npos) << text;
}

// In a fiber and on a plain thread alike: the server's statement timeout ends a statement stuck behind a
// lock at the deadline, and a server that never answers (here: its timeout switched off behind the
// connection's back) is given up a little after it; either way the call fails as busy and the same
// connection serves the next call, on a new backend after it was given up.
TEST_F(FiberCallsOnPostgres, ACallPastItsDeadlineFailsAsBusyAndItsConnectionServesTheNext) {
    for (const bool inFiber : {true, false}) {
        for (const bool serverNeverAnswers : {false, true}) {
            SCOPED_TRACE(std::string(inFiber ? "fiber" : "thread") + (serverNeverAnswers ? ", no answer" : ", lock"));
            db::Database& db = *m_connections.front();
            std::optional<std::int64_t> pidBefore, pidAfter;
            bool busy = false;
            auto job = [&](db::Database& c) {
                pidBefore = backendPid(c);
                auto lock = serverNeverAnswers ? nullptr
                                               : std::make_unique<testsupport::TableLock>(location(), "OPERADOR",
                                                                                           "ACCESS EXCLUSIVE");
                {
                    const db::CallDeadline deadline(c, std::chrono::steady_clock::now() + 300ms);
                    try {
                        if (serverNeverAnswers) {
                            c.query("SELECT 1"); // sets the statement timeout for this deadline
                            c.executeScript("SET statement_timeout = 0");
                            c.query("SELECT pg_sleep(30)");
                        } else {
                            c.query("SELECT count(*) FROM OPERADOR");
                        }
                    } catch (const db::BusyError&) {
                        busy = true;
                    }
                }
                lock.reset();
                pidAfter = backendPid(c);
            };
            if (inFiber) {
                asio::io_context ioc(1);
                FiberCalls fibers(ioc, {&db}, m_log.log());
                fibers.run(job);
                ioc.run();
            } else {
                job(db);
            }
            EXPECT_TRUE(busy);
            ASSERT_TRUE(pidBefore && pidAfter);
            EXPECT_EQ(*pidAfter != *pidBefore, serverNeverAnswers);
        }
    }
}

TEST_F(FiberCallsOnPostgres, AConnectionEndedUnderAFiberIsReplacedInIt) {
    asio::io_context ioc(1);
    FiberCalls fibers(ioc, {m_connections.front()}, m_log.log());
    std::int64_t first = 0, second = 0;
    bool lost = false;
    fibers.run([&](db::Database& db) { first = backendPid(db); });
    fibers.run([&](db::Database&) {
        EXPECT_GE(testsupport::terminateBackends(testsupport::postgresDatabaseName(location())), 1);
    });
    fibers.run([&](db::Database& db) {
        try {
            second = backendPid(db);
        } catch (const db::ConnectionLostError&) {
            lost = true; // the dispatcher runs a read again after this; so does the test
            second = backendPid(db);
        }
    });
    ioc.run();
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(lost);
}

// The server's wiring: with fibers, each network thread holds its own connections and runs its calls in
// them (never refused, never busy for the seating).
TEST_F(FiberCallsOnPostgres, InlineCallsWithFibersRunEveryCallOnTheThreadsThatHoldConnections) {
    ScratchLog log;
    InlineCalls calls(3, location(), log.log(), 2);
    std::set<db::Database*> used;
    for (std::size_t index = 0; index < 3; ++index) {
        asio::io_context ioc(1);
        const auto binding = calls.bind(index, ioc);
        int ran = 0;
        auto job = [&](db::Database& db) {
            db.query("SELECT 1");
            used.insert(&db);
            ++ran;
        };
        const bool taken = calls.tryRun(job) && calls.tryRun(job) && calls.tryRun(job);
        EXPECT_TRUE(taken);
        EXPECT_FALSE(calls.runningOn(index));
        ioc.run();
        EXPECT_EQ(ran, 3);
    }
    EXPECT_EQ(used.size(), 6u); // two per thread, none shared
}

} // namespace
} // namespace evolcusto::appserver::workers
