#pragma once
// What GET /health reports: whether the database answers a trivial query, asked on a worker like a call,
// so that a server whose workers are all stuck is not reported healthy. The query reads no row but needs
// the schema. On SQLite it also runs on a fresh connection to the configured file, because an open
// connection keeps reading a file that was deleted or replaced under it. A connection found broken is
// replaced and asked once more (a PostgreSQL backend ended alone is no outage). The answer comes within
// its own deadline (kDeadline), short of a load balancer's: no answer from a worker by then is a 503, and
// the probe's query runs under that deadline too. The log says when the answer changes, not once per
// probe of a load balancer.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace evolcusto::db {
class Database;
}
namespace evolcusto::appserver::logging {
class CallLog;
}

namespace evolcusto::appserver::workers {

class WorkerPool;

struct HealthResult {
    bool ok = false;
    std::string reason; // when not ok: the database's message, for the server's log only
};

/// Never throws. `db` is a worker's connection; `location` what the workers opened.
HealthResult checkDatabaseHealth(db::Database& db, const std::string& location);

class DatabaseHealth {
public:
    static constexpr std::chrono::milliseconds kDeadline{2000};

    DatabaseHealth(WorkerPool& pool, std::string location, logging::CallLog& log);
    ~DatabaseHealth();
    DatabaseHealth(const DatabaseHealth&) = delete;
    DatabaseHealth& operator=(const DatabaseHealth&) = delete;

    /// Runs the check on a worker; `reply` is called once, there with the answer or by the deadline's
    /// thread with false.
    void check(std::function<void(bool healthy)> reply);

private:
    struct Probe;
    void note(const HealthResult& health);
    void watch();

    WorkerPool& m_pool;
    std::string m_location;
    logging::CallLog& m_log;
    std::atomic<bool> m_healthy{true};

    // The probes waiting for their deadline, oldest first (all have the same length).
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::shared_ptr<Probe>>> m_waiting;
    bool m_stopping = false;
    std::thread m_watcher;
};

} // namespace evolcusto::appserver::workers
