// The network threads' own calls, in the test's process on a real SQLite file: at most one fewer calls run
// at once than there are network threads, only on threads bound to a connection of their own, and a job
// that throws gives its slot back.

#include "appserver/workers/InlineCalls.h"

#include "db/Database.h"

#include "tests/support/SampleDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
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

TEST(InlineCalls, RunsOneCallAtATimeOnlyWithTwoOrMoreNetworkThreadsEachWithItsThreadsConnection) {
    const testsupport::SampleDatabase database("sqlite");
    const struct Case {
        std::size_t networkThreads;
        std::size_t limit;
    } cases[] = {{1, 0}, {2, 1}, {4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.networkThreads);
        InlineCalls calls(c.networkThreads, database.location());
        EXPECT_EQ(calls.limit(), c.limit);
        Gate gate;
        std::atomic<int> ran{0}, refused{0};
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < c.networkThreads; ++i)
            threads.emplace_back([&, i] {
                const auto binding = calls.bind(i);
                auto job = [&](db::Database& db) { gate.enter(db); };
                if (calls.tryRun(job))
                    ++ran;
                else
                    ++refused;
            });
        // The slots fill; every thread beyond them is refused rather than waiting for one.
        ASSERT_TRUE(gate.waitInside(static_cast<int>(c.limit)));
        while (refused.load() < static_cast<int>(c.networkThreads - c.limit))
            std::this_thread::yield();
        EXPECT_EQ(calls.running(), c.limit);
        gate.open();
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(ran.load(), static_cast<int>(c.limit));
        EXPECT_EQ(gate.connectionsSeen(), c.limit); // one connection per thread, none shared
        EXPECT_EQ(calls.running(), 0u);
    }
}

TEST(InlineCalls, OnlyThreadsBoundToItsOwnConnectionsRunCalls) {
    const testsupport::SampleDatabase database("sqlite");
    InlineCalls calls(3, database.location());
    InlineCalls other(3, database.location());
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
    InlineCalls calls(2, database.location()); // one slot
    const auto binding = calls.bind(0);
    auto throwing = [](db::Database&) { throw std::runtime_error("falhou de propósito"); };
    testing::internal::CaptureStderr();
    EXPECT_TRUE(calls.tryRun(throwing)); // it ran: the failure stays inside
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tarefa interrompida: falhou de propósito"),
              std::string::npos);
    EXPECT_EQ(calls.running(), 0u);
    bool ran = false;
    auto next = [&](db::Database&) { ran = true; };
    EXPECT_TRUE(calls.tryRun(next));
    EXPECT_TRUE(ran);
}

TEST(InlineCalls, AConnectionThatCannotBeOpenedFailsTheStart) {
    const testsupport::SampleDatabase database("sqlite");
    EXPECT_THROW(InlineCalls(2, database.location() + ".nenhum"), db::Error);
    EXPECT_NO_THROW(InlineCalls(1, database.location() + ".nenhum")); // one thread opens nothing
}

} // namespace
} // namespace evolcusto::appserver::workers
