#pragma once
// The server's network threads: one io_context per thread, each run by that thread alone (concurrency hint
// 1), so that a connection's reads, writes, deadlines and answers never cross threads and a completion
// wakes no other thread. Context 0 holds the listener (and whatever else the process puts on it, such as
// its signals and timers); each accepted connection takes a seat on the context with the fewest
// connections, the listener's own last among equals, passing over a thread its owner says is busy (one
// that is running a call itself and would keep a new connection waiting).
// Each context holds work until release(): a thread with no connection yet keeps serving instead of
// returning from run(); after release() each returns once its last connection and answer are done.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace evolcusto::appserver::net {

/// Where a new connection lives; the connection keeps `hold` for its lifetime (it is counted meanwhile).
struct ConnectionSeat {
    boost::asio::io_context& context;
    std::shared_ptr<void> hold;
};

class NetworkThreads {
public:
    /// Answers whether network thread `index` is busy now (a new connection had better go elsewhere).
    using BusyFn = std::function<bool(std::size_t index)>;

    /// `count` contexts (at least one); nothing runs until run().
    explicit NetworkThreads(std::size_t count, BusyFn busy = {});
    ~NetworkThreads();
    NetworkThreads(const NetworkThreads&) = delete;
    NetworkThreads& operator=(const NetworkThreads&) = delete;

    std::size_t size() const { return m_threads.size(); }
    /// The context of network thread `index`; 0 is the listener's.
    boost::asio::io_context& context(std::size_t index) { return m_threads.at(index)->context; }
    /// A seat for a connection just accepted. Safe from any thread.
    ConnectionSeat seat();
    /// The connections seated on the calling thread's context now; 0 on a thread that is not one of these.
    static std::size_t connectionsHere();

    /// Runs `serve(index, context)` on one thread per context, index 0 on the calling thread, and returns
    /// once every one of them has returned. `serve` is expected to run the context.
    void run(const std::function<void(std::size_t, boost::asio::io_context&)>& serve);
    /// Lets every context run out of work (see above). Call it once, from one thread (e.g. a signal
    /// handler on context 0).
    void release();

private:
    struct Thread {
        // Declared first so that it outlives the context, whose destruction drops the connections it
        // still holds (and with them their seats).
        std::atomic<std::size_t> connections{0};
        boost::asio::io_context context{1};
        std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    };

    std::vector<std::unique_ptr<Thread>> m_threads;
    BusyFn m_busy;
};

} // namespace evolcusto::appserver::net
