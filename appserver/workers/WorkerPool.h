#pragma once
// The threads that run database work and the cost methods, away from the network threads. Each thread
// owns one database connection, opened in the constructor: a database that cannot be opened fails the
// start, not the first call. Jobs run in the order posted; stop() lets every posted job finish.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace evolcusto::db {
class Database;
}
namespace evolcusto::appserver::logging {
class CallLog;
}

namespace evolcusto::appserver::workers {

class WorkerPool {
public:
    using Job = std::function<void(db::Database&)>;

    /// Throws (db::Error) when a connection cannot be opened. What a job lets escape goes to `log`.
    WorkerPool(std::size_t threads, const std::string& databaseLocation, logging::CallLog& log);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(Job job);
    /// Whether posted jobs wait for a thread now (a hint: it may change at once); false once stopping.
    bool hasWaiting();
    /// Runs what is queued, then joins the threads. Idempotent.
    void stop();

private:
    void loop(db::Database& db);

    logging::CallLog& m_log;
    std::vector<std::unique_ptr<db::Database>> m_connections;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
};

} // namespace evolcusto::appserver::workers
