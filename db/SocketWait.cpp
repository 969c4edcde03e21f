/*
 * Sends each socket wait to the waiter installed on the calling thread, or to a poll() loop when
 * there is none.
 */
#include "db/SocketWait.h"

#include <poll.h>

#include <cerrno>

namespace evolcusto::db {

namespace {
thread_local SocketWaiter* t_waiter = nullptr;
} // namespace

bool pollSocket(int fd, bool orWritable, SocketWaiter::Until until) {
    for (;;) {
        int timeoutMs = -1;
        if (until) {
            // Worked out again on each pass, so an interrupted poll() does not extend the wait;
            // rounded up, so 0.3 ms left polls for 1 ms.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            // Capped to fit poll()'s int; when a capped wait runs out, n is 0 and the loop goes
            // on.
            timeoutMs = left.count() > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(left.count());
        }
        pollfd p{fd, static_cast<short>(POLLIN | (orWritable ? POLLOUT : 0)), 0};
        const int n = ::poll(&p, 1, timeoutMs);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return true; // the socket's own reads and writes say what is wrong with it
    }
}

bool waitForSocket(int fd, bool orWritable, SocketWaiter::Until until) {
    return t_waiter ? t_waiter->wait(fd, orWritable, until) : pollSocket(fd, orWritable, until);
}

ThreadSocketWaiter::ThreadSocketWaiter(SocketWaiter* waiter) : m_previous(t_waiter) {
    t_waiter = waiter;
}

// Nested guards must end in reverse order, on the thread that made them.
ThreadSocketWaiter::~ThreadSocketWaiter() {
    t_waiter = m_previous;
}

} // namespace evolcusto::db
