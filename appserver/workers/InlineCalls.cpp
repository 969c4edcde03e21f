/*
 * Ties a network thread to its database connections through one thread-local record, which a
 * Binding fills when it is made and puts back when it goes. A direct call passes through that
 * record: enter() checks the owner, takes the thread's busy flag and hands out the connection, and
 * leave() clears the flag. With fibers the record holds a FiberCalls and no connection, so jobs go
 * to runInFiber() instead. The connections stay owned by the InlineCalls, so its bindings must end
 * before it does.
 */
#include "appserver/workers/InlineCalls.h"

#include "appserver/workers/FiberCalls.h"

#include "db/Database.h"

#include <stdexcept>

namespace evolcusto::appserver::workers {

namespace {
// The connection bound to this thread, and whose it is: a thread bound by one InlineCalls never runs
// another's calls with it.
struct Bound {
    const InlineCalls* owner = nullptr;
    db::Database* connection = nullptr;
    std::size_t index = 0;
    // Owned by the Binding that set it; null when calls run directly on the connection.
    FiberCalls* fibers = nullptr;
};
thread_local Bound t_bound;
} // namespace

InlineCalls::InlineCalls(std::size_t networkThreads, const std::string& databaseLocation,
                         logging::CallLog& log, std::size_t fibersPerThread)
    : m_log(log), m_limit(networkThreads > 1 ? networkThreads : 0),
      m_runningOn(m_limit) { // see the header: one per network thread
    // Both connection lists stay empty here, which is how bind() knows there is nothing to bind.
    if (m_limit == 0)
        return;
    // Only the fiber list is filled: 4 threads with 8 fibers each open 32 connections.
    if (fibersPerThread > 0) {
        m_fiberConnections.resize(networkThreads);
        for (std::size_t i = 0; i < networkThreads; ++i)
            for (std::size_t k = 0; k < fibersPerThread; ++k)
                m_fiberConnections[i].push_back(db::Database::open(databaseLocation));
        return;
    }
    for (std::size_t i = 0; i < networkThreads; ++i)
        m_connections.push_back(db::Database::open(databaseLocation));
}

InlineCalls::~InlineCalls() = default;

InlineCalls::Binding::Binding(const InlineCalls* owner, db::Database* connection, std::size_t index,
                              std::unique_ptr<FiberCalls> fibers)
    : m_previousOwner(t_bound.owner), m_previous(t_bound.connection), m_previousIndex(t_bound.index),
      m_previousFibers(t_bound.fibers), m_fibers(std::move(fibers)) {
    // The pointer comes from the member because the parameter was already moved from.
    t_bound = {owner, connection, index, m_fibers.get()};
}

InlineCalls::Binding::~Binding() {
    // This runs before m_fibers is destroyed, so the record never points to a FiberCalls that is
    // gone. Nested bindings must end in reverse order.
    t_bound = {m_previousOwner, m_previous, m_previousIndex, m_previousFibers};
}

InlineCalls::Binding InlineCalls::bind(std::size_t index, boost::asio::io_context& ioc) {
    if (m_fiberConnections.empty())
        return bind(index);
    if (index >= m_fiberConnections.size())
        throw std::out_of_range("InlineCalls::bind: no connection " + std::to_string(index));
    std::vector<db::Database*> connections;
    for (const auto& c : m_fiberConnections[index])
        connections.push_back(c.get());
    return Binding(this, nullptr, index, std::make_unique<FiberCalls>(ioc, connections, m_log));
}

bool InlineCalls::fibersBound() const {
    return t_bound.owner == this && t_bound.fibers;
}

bool InlineCalls::runInFiber(std::function<void(db::Database&)> job) {
    t_bound.fibers->run(std::move(job));
    return true;
}

InlineCalls::Binding InlineCalls::bind(std::size_t index) {
    // Also the case with fibers. The null owner hides an outer binding until this one ends.
    if (m_connections.empty())
        return Binding(nullptr, nullptr, 0);
    if (index >= m_connections.size())
        throw std::out_of_range("InlineCalls::bind: no connection " + std::to_string(index));
    return Binding(this, m_connections[index].get(), index);
}

bool InlineCalls::runningOn(std::size_t index) const {
    return index < m_limit && m_runningOn[index].load(std::memory_order_relaxed);
}

db::Database* InlineCalls::enter() {
    if (t_bound.owner != this || !t_bound.connection)
        return nullptr;
    // A job running inline that asks again (it never does in the server) is refused: one call per thread.
    if (m_runningOn[t_bound.index].exchange(true, std::memory_order_acquire))
        return nullptr;
    // Counted only once the flag is taken, so a refused call leaves nothing to undo.
    m_running.fetch_add(1, std::memory_order_relaxed);
    return t_bound.connection;
}

// Must run on the thread that entered, under the same binding, since the flag is found through its
// record.
void InlineCalls::leave() {
    m_running.fetch_sub(1, std::memory_order_relaxed);
    m_runningOn[t_bound.index].store(false, std::memory_order_release);
}

} // namespace evolcusto::appserver::workers
