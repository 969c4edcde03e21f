#pragma once
// Calls run on the network thread that read them, with that thread's own database connection: no hand-off
// to a worker and back, which on a machine of many cores costs more than a short call itself (two thread
// wake-ups, each waiting for a sleeping core, a lock and a condition variable shared by every connection,
// and memory freed on another thread than the one that allocated it). Every network thread gets one
// connection, opened in the constructor like the worker pool's (a database that cannot be opened fails the
// start), and binds it to itself for as long as it serves.
//
// Each network thread runs one call inline at a time (its own: a thread does one thing at a time), and only
// with two or more network threads: a lone network thread stays free for the network (accepting, reading,
// writing, the deadlines, the stop). Which calls run inline is the caller's choice (the server's: the quick
// reads, appserver/main/main.cpp); while one runs, the other connections seated on that thread wait for it,
// so the server seats new connections away from a thread that is running one (runningOn). A thread without
// a bound connection (a worker, a test's thread) never runs a call inline.
//
// On PostgreSQL a call waits for the server's answer, a round trip that is most of a quick read; with
// fibers (the constructor's fibersPerThread) every network thread, the listener's too, holds that many
// connections instead of one, and runs its inline calls in fibers, one per connection (FiberCalls.h): a
// call waiting for the database gives the thread back to its other connections (and the listener to its
// accepting), and up to that many calls of the thread wait for the database at once; one that finds all of
// them busy waits in the thread's queue, in turn. Such a thread is never busy for the seating (runningOn),
// and its calls are not counted by running().

#include "appserver/workers/JobFailure.h"

#include <atomic>
#include <functional>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace evolcusto::db {
class Database;
}
namespace boost::asio {
class io_context;
}

namespace evolcusto::appserver::workers {

class FiberCalls;

class InlineCalls {
public:
    /// Opens one connection per network thread when there are two or more of them; with `fibersPerThread`,
    /// that many for each network thread. Throws (db::Error) when a connection cannot be
    /// opened. What a job lets escape goes to `log`.
    InlineCalls(std::size_t networkThreads, const std::string& databaseLocation, logging::CallLog& log,
                std::size_t fibersPerThread = 0);
    ~InlineCalls();
    InlineCalls(const InlineCalls&) = delete;
    InlineCalls& operator=(const InlineCalls&) = delete;

    /// While it lives, the calling thread runs inline calls with connection `index` (< networkThreads).
    /// With one network thread it binds nothing (the thread runs no call inline).
    class Binding {
    public:
        ~Binding();
        Binding(const Binding&) = delete;
        Binding& operator=(const Binding&) = delete;

    private:
        friend class InlineCalls;
        Binding(const InlineCalls* owner, db::Database* connection, std::size_t index,
                std::unique_ptr<FiberCalls> fibers = nullptr);
        const InlineCalls* m_previousOwner;
        db::Database* m_previous;
        std::size_t m_previousIndex;
        FiberCalls* m_previousFibers;
        std::unique_ptr<FiberCalls> m_fibers;
    };
    [[nodiscard]] Binding bind(std::size_t index);
    /// The same, on the thread that runs `ioc` (and only it: its fibers wait on that context). With
    /// fibers, the calls of this thread run in them; they must all be done when the binding ends (the
    /// thread's loop has run out of work).
    [[nodiscard]] Binding bind(std::size_t index, boost::asio::io_context& ioc);

    /// Runs `job(connection)` here and now when this thread has a bound connection and fewer than the limit
    /// of calls run inline; answers whether it ran (when false, `job` was not touched). What the job lets
    /// escape is reported like a worker's job failure and does not leave this function.
    /// With fibers it always runs (now, up to its first wait for the database, or later, queued), on a copy
    /// of `job`.
    template <class Job> bool tryRun(Job& job) {
        if (fibersBound())
            return runInFiber(std::function<void(db::Database&)>(job));
        db::Database* connection = enter();
        if (!connection)
            return false;
        const Leave leave{*this};
        try {
            job(*connection);
        } catch (...) {
            reportEscapedJobFailure(m_log, std::current_exception());
        }
        return true;
    }

    /// Whether the calls run in fibers (the constructor's fibersPerThread), so that no call holds a thread.
    bool inFibers() const { return !m_fiberConnections.empty(); }

    /// Calls that may run inline at once: one per network thread with two or more of them, else none.
    std::size_t limit() const { return m_limit; }
    /// Calls running inline now.
    std::size_t running() const { return m_running.load(std::memory_order_relaxed); }
    /// Whether the thread bound to connection `index` is running a call inline now (it serves nothing
    /// else meanwhile). A hint: it may change as soon as it is answered.
    bool runningOn(std::size_t index) const;

private:
    struct Leave {
        InlineCalls& calls;
        ~Leave() { calls.leave(); }
    };
    /// This thread's connection with a slot taken, or null (no connection, or every slot taken).
    db::Database* enter();
    void leave();
    bool fibersBound() const;
    bool runInFiber(std::function<void(db::Database&)> job);

    logging::CallLog& m_log;
    std::vector<std::unique_ptr<db::Database>> m_connections;
    std::vector<std::vector<std::unique_ptr<db::Database>>> m_fiberConnections; // per network thread
    std::size_t m_limit;
    std::atomic<std::size_t> m_running{0};
    std::vector<std::atomic<bool>> m_runningOn; // per bound index: its thread runs a call inline now
};

} // namespace evolcusto::appserver::workers
