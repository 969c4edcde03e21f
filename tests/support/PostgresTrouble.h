#pragma once
// Trouble made on purpose for the PostgreSQL leg: a test database's backends ended as an administrator
// would end them (pg_terminate_backend), its connections refused for a while (ALLOW_CONNECTIONS false), a
// table locked by another session, and the whole cluster stopped or restarted through the command in
// EVOLCUSTO_TEST_PG_CTL (a pg_ctl command line without its action, as .ci/run exports it; unset: those
// tests skip). Each call throws std::runtime_error with the server's words when it cannot do its part.

#include <memory>
#include <string>

namespace testsupport {

/// The database a connection string names, as PostgreSQL reports it (current_database()).
std::string postgresDatabaseName(const std::string& location);

/// Ends every backend connected to database `name` but the caller's own; answers how many it ended.
int terminateBackends(const std::string& name);

/// Lets the cluster accept new connections to database `name`, or refuse them.
void allowConnections(const std::string& name, bool allow);

/// A lock held by a session of its own on a table of the database at `location` until the object goes:
/// e.g. `TableLock(location, "MOVESTOQUE", "ACCESS EXCLUSIVE")`.
class TableLock {
public:
    TableLock(const std::string& location, const std::string& table, const std::string& mode);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    struct Conn;
    std::unique_ptr<Conn> m_conn;
};

/// Whether EVOLCUSTO_TEST_PG_CTL is set, so that the cluster may be stopped and started.
bool clusterControlAvailable();
/// Runs EVOLCUSTO_TEST_PG_CTL with `action` appended ("stop -m fast", "start", "restart -m fast").
void controlCluster(const std::string& action);

} // namespace testsupport
