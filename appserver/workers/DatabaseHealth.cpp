/*
 * Answers health requests by having a pool worker query the database, with a watcher thread that
 * replies "unhealthy" when no worker has done so in time. check() puts each request both in the
 * watcher's queue and in the pool; the shared Probe lets whichever side finishes first reply and
 * turns the other into a no-op. The mutex guards the queue and the stop flag, while the last known
 * health is swapped atomically.
 */
#include "appserver/workers/DatabaseHealth.h"

#include "appserver/logging/CallLog.h"
#include "appserver/workers/WorkerPool.h"

#include "db/Database.h"

namespace evolcusto::appserver::workers {

namespace {
// The condition matches no row, so nothing is fetched, yet the statement still fails if the table
// cannot be reached.
constexpr const char* kProbe = "SELECT 1 FROM OPERADOR WHERE 1 = 0";

void probe(db::Database& db, const std::string& location) {
    db.query(kProbe);
    // For SQLite a new connection is opened as well, so the database at location is tested and not
    // just the handle already open.
    if (db.dialect() == db::Dialect::SQLite)
        db::Database::open(location)->query(kProbe);
}
} // namespace

HealthResult checkDatabaseHealth(db::Database& db, const std::string& location) {
    // Set once, outside the retry, so both attempts share one kDeadline instead of getting one
    // each.
    const db::CallDeadline deadline(db, std::chrono::steady_clock::now() + DatabaseHealth::kDeadline);
    try {
        try {
            probe(db, location);
        } catch (const db::ConnectionLostError&) {
            probe(db, location); // on the connection that replaced the broken one
        }
        return {true, {}};
    } catch (const std::exception& e) {
        return {false, e.what()};
    }
}

// One GET /health waiting for its answer: from the worker or from the deadline, whichever comes first.
struct DatabaseHealth::Probe {
    explicit Probe(std::function<void(bool)> reply) : reply(std::move(reply)) {}
    void answer(bool healthy) {
        // The exchange lets exactly one caller through, so reply is touched by a single thread and
        // needs no lock.
        if (answered.exchange(true))
            return;
        // Let go of the reply (it holds the connection's work) as soon as it is called.
        const std::function<void(bool)> r = std::move(reply);
        // A moved-from std::function has an unspecified value; the assignment makes sure it is
        // empty.
        reply = nullptr;
        r(healthy);
    }
    std::atomic<bool> answered{false};
    std::function<void(bool)> reply;
};

// The watcher thread starts during construction, so the members watch() uses must be declared
// ahead of m_watcher.
DatabaseHealth::DatabaseHealth(WorkerPool& pool, std::string location, logging::CallLog& log)
    : m_pool(pool), m_location(std::move(location)), m_log(log), m_watcher([this] { watch(); }) {}

DatabaseHealth::~DatabaseHealth() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_watcher.join();
}

void DatabaseHealth::note(const HealthResult& health) {
    // Logs only when the state flips, so repeated failures leave one line and not one per request.
    if (m_healthy.exchange(health.ok) != health.ok)
        m_log.note(health.ok ? std::string("health: o banco de dados voltou a responder")
                             : "health: o banco de dados não responde: " + health.reason);
}

void DatabaseHealth::check(std::function<void(bool healthy)> reply) {
    auto probe = std::make_shared<Probe>(std::move(reply));
    {
        std::lock_guard lock(m_mutex);
        // The due time is taken under the lock and the delay is the same for each entry, so the
        // queue stays sorted and watch() need only look at its front.
        m_waiting.emplace_back(std::chrono::steady_clock::now() + kDeadline, probe);
    }
    m_wake.notify_one();
    m_pool.post([this, probe](db::Database& db) {
        if (probe->answered)
            return; // answered by the deadline already: no need to ask the database now
        const HealthResult health = checkDatabaseHealth(db, m_location);
        note(health);
        probe->answer(health.ok);
    });
}

void DatabaseHealth::watch() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_waiting.empty()) {
            if (m_stopping)
                return;
            m_wake.wait(lock);
            continue;
        }
        const auto [due, probe] = m_waiting.front();
        // Once stopping is set the wait is skipped, so requests still queued are answered
        // "unhealthy" before the thread ends and the destructor's join returns.
        if (!m_stopping && !probe->answered && std::chrono::steady_clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        m_waiting.pop_front();
        if (probe->answered)
            continue;
        // The reply is foreign code and runs without the lock; otherwise it would hold up check(),
        // or deadlock if it called it.
        lock.unlock();
        note({false, "nenhum worker respondeu em " + std::to_string(kDeadline.count()) +
                         " ms (todos ocupados)"});
        probe->answer(false);
        lock.lock();
    }
}

} // namespace evolcusto::appserver::workers
