#include "appserver/net/NetworkThreads.h"

#include <algorithm>
#include <thread>

namespace evolcusto::appserver::net {

namespace asio = boost::asio;

namespace {
// The connection count of the context the calling thread runs, while it runs it.
thread_local const std::atomic<std::size_t>* t_connections = nullptr;

// Names the calling thread's context as its own for as long as it serves it.
struct ServingHere {
    explicit ServingHere(const std::atomic<std::size_t>& connections) { t_connections = &connections; }
    ~ServingHere() { t_connections = nullptr; }
    ServingHere(const ServingHere&) = delete;
    ServingHere& operator=(const ServingHere&) = delete;
};
} // namespace

NetworkThreads::NetworkThreads(std::size_t count, BusyFn busy) : m_busy(std::move(busy)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i) {
        auto& thread = *m_threads.emplace_back(std::make_unique<Thread>());
        thread.work.emplace(thread.context.get_executor());
    }
}

NetworkThreads::~NetworkThreads() = default;

ConnectionSeat NetworkThreads::seat() {
    // From the last thread down, so that among equals the listener's thread comes last; with several
    // threads a busy one is passed over (at most one is busy at a time, so another is always left).
    std::size_t best = m_threads.size();
    for (std::size_t i = m_threads.size(); i-- > 0;) {
        if (m_threads.size() > 1 && m_busy && m_busy(i))
            continue;
        if (best == m_threads.size() || m_threads[i]->connections.load(std::memory_order_relaxed) <
                                            m_threads[best]->connections.load(std::memory_order_relaxed))
            best = i;
    }
    if (best == m_threads.size())
        best = 0;
    Thread& thread = *m_threads[best];
    thread.connections.fetch_add(1, std::memory_order_relaxed);
    return {thread.context, std::shared_ptr<void>(&thread.connections, [](std::atomic<std::size_t>* n) {
                n->fetch_sub(1, std::memory_order_relaxed);
            })};
}

std::size_t NetworkThreads::connectionsHere() {
    return t_connections ? t_connections->load(std::memory_order_relaxed) : 0;
}

void NetworkThreads::run(const std::function<void(std::size_t, asio::io_context&)>& serve) {
    const auto serveOne = [&serve, this](std::size_t i) {
        const ServingHere here(m_threads[i]->connections);
        serve(i, m_threads[i]->context);
    };
    std::vector<std::thread> others;
    others.reserve(m_threads.size() - 1);
    for (std::size_t i = 1; i < m_threads.size(); ++i)
        others.emplace_back([&serveOne, i] { serveOne(i); });
    serveOne(0);
    for (auto& t : others)
        t.join();
}

void NetworkThreads::release() {
    for (auto& thread : m_threads)
        thread->work.reset();
}

} // namespace evolcusto::appserver::net
