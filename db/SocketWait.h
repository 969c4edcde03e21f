#pragma once
// How the database layer waits for its socket: the one place where a backend that talks to a server over
// the network (PostgreSQL) may be kept waiting. By default it is a plain blocking poll(). A thread that has
// better things to do meanwhile (a network thread of the server, which serves its other connections while
// one call waits for the database) installs its own SocketWaiter; the backend does not know which it got.

#include <chrono>
#include <optional>

namespace evolcusto::db {

class SocketWaiter {
public:
    using Until = std::optional<std::chrono::steady_clock::time_point>;
    virtual ~SocketWaiter() = default;
    /// Waits until `fd` can be read (with `orWritable`: or written) or `until` passes; answers false when
    /// it passed first. May return early (the caller checks its state again and waits again).
    virtual bool wait(int fd, bool orWritable, Until until) = 0;
};

/// The blocking wait: poll() on `fd`, interrupted signals retried. False once `until` has passed.
bool pollSocket(int fd, bool orWritable, SocketWaiter::Until until);

/// Waits with the calling thread's waiter (setThreadSocketWaiter), or with pollSocket() when it has none.
bool waitForSocket(int fd, bool orWritable, SocketWaiter::Until until);

/// Installs `waiter` (not owned; null: the blocking wait) for the calling thread while it lives, and puts
/// back the one it found.
class ThreadSocketWaiter {
public:
    explicit ThreadSocketWaiter(SocketWaiter* waiter);
    ~ThreadSocketWaiter();
    ThreadSocketWaiter(const ThreadSocketWaiter&) = delete;
    ThreadSocketWaiter& operator=(const ThreadSocketWaiter&) = delete;

private:
    SocketWaiter* m_previous;
};

} // namespace evolcusto::db
