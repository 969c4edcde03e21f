// The network threads' own calls, in the test's process on a real SQLite file: with two or more network
// threads each runs one call at a time with its own connection, all at once, only on threads bound to a
// connection of their own, and a job that throws gives its slot back. A job that throws, inline or on a worker, is written to the call log and
// its thread goes on.

#include "appserver/workers/InlineCalls.h"
#include "appserver/workers/WorkerPool.h"

#include "appserver/logging/CallLog.h"

#include "db/Database.h"

#include "tests/appserver/ScratchLog.h"
#include "tests/support/SampleDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace evolcusto::appserver::workers {
namespace {

using namespace std::chrono_literals;

// Holds every job that enters until released, counting how many are inside at once.
class Gate {
public:
    void enter(db::Database& db) {
        std::unique_lock lock(m_mutex);
        ++m_inside;
        m_connections.insert(&db);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
        --m_inside;
    }
    bool waitInside(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_inside == n; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    std::size_t connectionsSeen() {
        std::lock_guard lock(m_mutex);
        return m_connections.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_inside = 0;
    bool m_open = false;
    std::set<db::Database*> m_connections;
};

TEST(InlineCalls, EveryNetworkThreadRunsOneCallAtATimeWithItsOwnConnectionWhenThereAreTwoOrMore) {
    const testsupport::SampleDatabase database("sqlite");
    for (const std::size_t networkThreads : {std::size_t{1}, std::size_t{2}, std::size_t{4}}) {
        SCOPED_TRACE(networkThreads);
        const std::size_t limit = networkThreads > 1 ? networkThreads : 0;
        ScratchLog log;
        InlineCalls calls(networkThreads, database.location(), log.log());
        EXPECT_EQ(calls.limit(), limit);
        Gate gate;
        std::atomic<int> ran{0}, refused{0}, nestedRefused{0}, busySeen{0};
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < networkThreads; ++i)
            threads.emplace_back([&, i] {
                const auto binding = calls.bind(i);
                auto nested = [](db::Database&) {};
                auto job = [&](db::Database& db) {
                    nestedRefused += calls.tryRun(nested) ? 0 : 1; // the thread is busy with this call already
                    busySeen += calls.runningOn(i) ? 1 : 0;
                    gate.enter(db);
                };
                (calls.tryRun(job) ? ran : refused) += 1;
            });
        // Every thread's call is inside at once; none waits for another's.
        ASSERT_TRUE(gate.waitInside(static_cast<int>(limit)));
        while (refused.load() < static_cast<int>(networkThreads - limit))
            std::this_thread::yield();
        EXPECT_EQ(calls.running(), limit);
        gate.open();
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(ran.load(), static_cast<int>(limit));
        EXPECT_EQ(nestedRefused.load(), static_cast<int>(limit));
        EXPECT_EQ(busySeen.load(), static_cast<int>(limit));
        EXPECT_EQ(gate.connectionsSeen(), limit); // one connection per thread, none shared
        EXPECT_EQ(calls.running(), 0u);
        for (std::size_t i = 0; i < networkThreads; ++i)
            EXPECT_FALSE(calls.runningOn(i));
    }
}

TEST(InlineCalls, OnlyThreadsBoundToItsOwnConnectionsRunCalls) {
    const testsupport::SampleDatabase database("sqlite");
    ScratchLog log;
    InlineCalls calls(3, database.location(), log.log());
    InlineCalls other(3, database.location(), log.log());
    int ran = 0;
    auto job = [&](db::Database& db) {
        db.query("SELECT 1");
        ++ran;
    };
    EXPECT_FALSE(calls.tryRun(job)); // this thread is bound to nothing
    {
        const auto binding = other.bind(0);
        EXPECT_FALSE(calls.tryRun(job)); // bound, but to another server's connection
        EXPECT_TRUE(other.tryRun(job));
    }
    EXPECT_FALSE(other.tryRun(job)); // the binding ended with its scope
    {
        const auto binding = calls.bind(2);
        EXPECT_TRUE(calls.tryRun(job));
    }
    EXPECT_EQ(ran, 2);
    EXPECT_THROW((void)calls.bind(3), std::out_of_range);
}

TEST(InlineCalls, AJobThatThrowsIsReportedAndGivesItsSlotBack) {
    const testsupport::SampleDatabase database("sqlite");
    ScratchLog log;
    InlineCalls calls(2, database.location(), log.log());
    const auto binding = calls.bind(0);
    auto throwing = [](db::Database&) { throw std::runtime_error("falhou de propósito"); };
    EXPECT_TRUE(calls.tryRun(throwing)); // it ran: the failure stays inside, and goes to the call log
    EXPECT_NE(log.text().find("tarefa interrompida: falhou de propósito"), std::string::npos) << log.text();
    EXPECT_EQ(calls.running(), 0u);
    bool ran = false;
    auto next = [&](db::Database&) { ran = true; };
    EXPECT_TRUE(calls.tryRun(next));
    EXPECT_TRUE(ran);
}

TEST(WorkerPool, AJobThatThrowsIsLoggedAndItsWorkerRunsTheNext) {
    const testsupport::SampleDatabase database("sqlite");
    ScratchLog log;
    WorkerPool pool(1, database.location(), log.log());
    pool.post([](db::Database&) { throw std::runtime_error("falhou de propósito"); });
    std::promise<void> next;
    pool.post([&](db::Database& db) {
        db.query("SELECT 1");
        next.set_value();
    });
    ASSERT_EQ(next.get_future().wait_for(20s), std::future_status::ready) << "the one worker was lost";
    pool.stop();
    EXPECT_NE(log.text().find("tarefa interrompida: falhou de propósito"), std::string::npos) << log.text();
}

TEST(InlineCalls, AConnectionThatCannotBeOpenedFailsTheStart) {
    const testsupport::SampleDatabase database("sqlite");
    ScratchLog log;
    EXPECT_THROW(InlineCalls(2, database.location() + ".nenhum", log.log()), db::Error);
    EXPECT_NO_THROW(InlineCalls(1, database.location() + ".nenhum", log.log())); // one thread opens nothing
}

} // namespace
} // namespace evolcusto::appserver::workers
