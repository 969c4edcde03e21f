#include "appserver/workers/WorkerPool.h"

#include "appserver/workers/JobFailure.h"

#include "db/Database.h"

#include <exception>

namespace evolcusto::appserver::workers {

WorkerPool::WorkerPool(std::size_t threads, const std::string& databaseLocation, logging::CallLog& log)
    : m_log(log) {
    for (std::size_t i = 0; i < threads; ++i)
        m_connections.push_back(db::Database::open(databaseLocation));
    for (auto& c : m_connections)
        m_threads.emplace_back([this, db = c.get()] { loop(*db); });
}

WorkerPool::~WorkerPool() {
    stop();
}

void WorkerPool::post(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool WorkerPool::hasWaiting() {
    std::lock_guard lock(m_mutex);
    return !m_stopping && !m_jobs.empty(); // while stopping, what runs finishes where it is
}

void WorkerPool::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

void WorkerPool::loop(db::Database& db) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Jobs answer their own failures (the server's job turns whatever escapes the dispatcher into an
        // answer); a job that still throws must not take the thread, and with it the pool's capacity, down.
        try {
            job(db);
        } catch (...) {
            reportEscapedJobFailure(m_log, std::current_exception());
        }
    }
}

} // namespace evolcusto::appserver::workers
