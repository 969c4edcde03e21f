/*
 * Disturbs a PostgreSQL test database from outside the program under test, through libpq sessions
 * and a shell command. Work on a database as a whole goes through the admin connection string,
 * while a table lock opens a session on the test database itself. SQL passes through one helper
 * that turns a failed statement into an exception. Apart from the lock's session, connections last
 * only for the call that opened them.
 */
#include "tests/support/PostgresTrouble.h"

#include "tests/support/SampleDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// libpq wants PQfinish even for a connection that failed to open, so the pointer is owned from the
// moment PQconnectdb returns.
struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Connection = std::unique_ptr<PGconn, ConnDeleter>;

Connection connect(const std::string& location) {
    Connection conn(PQconnectdb(location.c_str()));
    // PQconnectdb returns null only when memory runs out; other failures give an object that holds
    // the message.
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("PostgreSQL de teste indisponível: ") +
                                 (conn ? PQerrorMessage(conn.get()) : "sem memória"));
    return conn;
}

// Runs `sql` with text parameters; answers the first cell of the first row (empty when none).
std::string run(PGconn* conn, const std::string& sql, const std::vector<std::string>& params = {}) {
    // These pointers refer to the strings in `params`, which must stay unchanged until the query
    // returns.
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params)
        values.push_back(p.c_str());
    PGresult* r = PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Copied before PQclear, which frees the text it points to.
        const std::string message = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("PostgreSQL de teste: " + message);
    }
    std::string first = PQntuples(r) > 0 && PQnfields(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return first;
}

// Names cannot be sent as $1 parameters, so they are quoted into the SQL: a"b becomes "a""b".
// Quoting also makes case count.
std::string quotedName(PGconn* conn, const std::string& name) {
    char* quoted = PQescapeIdentifier(conn, name.c_str(), name.size());
    if (!quoted)
        throw std::runtime_error(std::string("PostgreSQL de teste: ") + PQerrorMessage(conn));
    std::string out = quoted;
    PQfreemem(quoted);
    return out;
}

} // namespace

std::string postgresDatabaseName(const std::string& location) {
    return run(connect(location).get(), "SELECT current_database()");
}

// The admin session leaves itself out by its pid, otherwise it could end itself before answering.
int terminateBackends(const std::string& name) {
    return std::stoi(run(connect(postgresAdminLocation()).get(),
                         "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                         "WHERE datname = $1 AND pid <> pg_backend_pid()",
                         {name}));
}

// PostgreSQL applies this to new connections only; sessions already open go on until
// terminateBackends ends them.
void allowConnections(const std::string& name, bool allow) {
    const Connection conn = connect(postgresAdminLocation());
    run(conn.get(), "ALTER DATABASE " + quotedName(conn.get(), name) + " ALLOW_CONNECTIONS " +
                        (allow ? "true" : "false"));
}

struct TableLock::Conn {
    Connection conn;
};

TableLock::TableLock(const std::string& location, const std::string& table, const std::string& mode)
    : m_conn(std::make_unique<Conn>(Conn{connect(location)})) {
    // The schema's names are unquoted, so PostgreSQL keeps them in lower case.
    std::string folded = table;
    // Folding must come before quoting: MOVESTOQUE becomes "movestoque". The unsigned char
    // parameter keeps tolower away from negative values.
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // PostgreSQL allows LOCK TABLE only inside a transaction and holds the lock until that ends,
    // so no COMMIT follows.
    run(m_conn->conn.get(), "BEGIN");
    run(m_conn->conn.get(), "LOCK TABLE " + quotedName(m_conn->conn.get(), folded) + " IN " + mode + " MODE");
}

TableLock::~TableLock() = default; // closing the session ends its transaction and its lock

// A variable that is set but empty counts as unset.
bool clusterControlAvailable() {
    const char* command = std::getenv("EVOLCUSTO_TEST_PG_CTL");
    return command && *command;
}

void controlCluster(const std::string& action) {
    if (!clusterControlAvailable())
        throw std::runtime_error("EVOLCUSTO_TEST_PG_CTL não está definida");
    // The shell splits the words, so an action such as "stop -m fast" arrives as three arguments.
    // Only standard output is discarded.
    const std::string command = std::string(std::getenv("EVOLCUSTO_TEST_PG_CTL")) + " " + action + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("falhou: " + command);
}

} // namespace testsupport
