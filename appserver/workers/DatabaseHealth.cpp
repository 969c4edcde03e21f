/*
 * Turns probe queries run on a pool worker into a yes-or-no answer. A throw from either query
 * becomes the reason, the shared flag decides whether that reason is logged, and the reply goes
 * out last.
 */
#include "appserver/workers/DatabaseHealth.h"

#include "appserver/logging/CallLog.h"
#include "appserver/workers/WorkerPool.h"

#include "db/Database.h"

namespace evolcusto::appserver::workers {

namespace {
constexpr const char* kProbe = "SELECT 1 FROM OPERADOR WHERE 1 = 0";
}

HealthResult checkDatabaseHealth(db::Database& db, const std::string& location) {
    try {
        db.query(kProbe);
        if (db.dialect() == db::Dialect::SQLite)
            db::Database::open(location)->query(kProbe);
        return {true, {}};
    } catch (const std::exception& e) {
        return {false, e.what()};
    }
}

DatabaseHealth::DatabaseHealth(WorkerPool& pool, std::string location, logging::CallLog& log)
    : m_pool(pool), m_location(std::move(location)), m_log(log) {}

void DatabaseHealth::check(std::function<void(bool healthy)> reply) {
    m_pool.post([this, reply = std::move(reply)](db::Database& db) {
        const HealthResult health = checkDatabaseHealth(db, m_location);
        // The exchange stores the new answer and returns the old one in a single step, so two
        // checks ending together on different workers log one change once.
        if (m_healthy.exchange(health.ok) != health.ok)
            m_log.note(health.ok ? std::string("health: o banco de dados voltou a responder")
                                 : "health: o banco de dados não responde: " + health.reason);
        reply(health.ok);
    });
}

} // namespace evolcusto::appserver::workers
