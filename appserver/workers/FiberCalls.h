#pragma once
// The inline calls of one network thread on PostgreSQL, each in a fiber of its own (Boost.Context) with a
// connection of its own: where libpq would wait for the server, the fiber arms a wait for the connection's
// socket on the thread's io_context and hands the thread back to its loop, which serves the thread's other
// connections (their reads, writes, their own calls in the other fibers) until the socket is ready and the
// fiber goes on. One thread so runs as many calls at once as it has fibers, and never blocks in the database.
//
// A call that finds every fiber busy waits in the thread's queue, in turn, and runs in the next fiber that is
// done. Outside a fiber (the thread's loop, any other thread) the database's wait is the plain blocking one.
// Nothing a call does escapes its fiber: what it lets out is reported like a worker's job failure.
// Internal to workers/ (InlineCalls).

#include "db/SocketWait.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/context/fiber.hpp>
#include <boost/context/stack_context.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace evolcusto::db {
class Database;
}
namespace evolcusto::appserver::logging {
class CallLog;
}

namespace evolcusto::appserver::workers {

class FiberCalls final : public db::SocketWaiter {
public:
    using Job = std::function<void(db::Database&)>;

    /// One fiber per connection (not owned; they outlive this), on `ioc`, the context the calling thread
    /// runs. Installs itself as the thread's socket waiter while it lives.
    FiberCalls(boost::asio::io_context& ioc, const std::vector<db::Database*>& connections, logging::CallLog& log);
    /// Ends the fibers. Every call must be done by then: the thread's loop has run out of work (a waiting
    /// call's wait is work).
    ~FiberCalls() override;
    FiberCalls(const FiberCalls&) = delete;
    FiberCalls& operator=(const FiberCalls&) = delete;

    /// Runs `job` in a free fiber now (until it first waits or ends), or queues it for the next free one.
    /// Called from the thread's loop; from inside a fiber it only queues.
    void run(Job job);

    bool wait(int fd, bool orWritable, Until until) override;

    /// Calls running (started, not ended) and calls queued now.
    std::size_t running() const { return m_running; }
    std::size_t queued() const { return m_queue.size(); }

private:
    struct Slot;
    void resume(Slot& slot);
    void suspend(Slot& slot);
    void serve(Slot& slot);
    void wake(Slot& slot, std::uint64_t wait, bool timedOut);

    boost::asio::io_context& m_ioc;
    logging::CallLog& m_log;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<Slot*> m_free;
    std::deque<Job> m_queue;
    std::size_t m_running = 0;
    Slot* m_current = nullptr; // the fiber running now; null in the thread's loop
    bool m_ending = false;
    boost::context::stack_context m_loopStack{}; // the loop's stack, as the sanitizer is told on each switch
    db::ThreadSocketWaiter m_installed;
};

} // namespace evolcusto::appserver::workers
