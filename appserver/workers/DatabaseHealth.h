#pragma once
// What GET /health reports: whether the database answers a trivial query, asked on a worker like a call,
// so that a server whose workers are all stuck is not reported healthy. The query reads no row but needs
// the schema. On SQLite it also runs on a fresh connection to the configured file, because an open
// connection keeps reading a file that was deleted or replaced under it. The log says when the answer
// changes, not once per probe of a load balancer.

#include <atomic>
#include <functional>
#include <string>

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
    DatabaseHealth(WorkerPool& pool, std::string location, logging::CallLog& log);

    /// Runs the check on a worker; `reply` is called there with the answer.
    void check(std::function<void(bool healthy)> reply);

private:
    WorkerPool& m_pool;
    std::string m_location;
    logging::CallLog& m_log;
    std::atomic<bool> m_healthy{true};
};

} // namespace evolcusto::appserver::workers
