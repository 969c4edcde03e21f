/*
 * Makes a private database per test on SQLite or PostgreSQL and removes it when the object goes.
 * On SQLite the file lies in the object's temp dir, either copied from the prepared sample or made
 * by the command-line tool. On PostgreSQL each scale has a template database, filled once by the
 * tool, and a test's database is a server-side copy of it. Finding, building, copying and pruning
 * templates happen on one admin connection that holds an advisory lock. Statements run through
 * exec() throw on failure, with PostgreSQL's message in the exception.
 */
#include "tests/support/SampleDatabase.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};

// Throws unless the connection is up. PQconnectdb answers null only when memory runs out; other
// failures leave an object that holds the message, which is read before the deleter closes it.
std::unique_ptr<PGconn, ConnDeleter> adminConnection() {
    std::unique_ptr<PGconn, ConnDeleter> conn(PQconnectdb(postgresAdminLocation().c_str()));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("PostgreSQL de teste indisponível: ") +
                                 (conn ? PQerrorMessage(conn.get()) : "sem memória"));
    return conn;
}

void exec(PGconn* conn, const std::string& sql) {
    PGresult* r = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // The text belongs to the result, so it is copied before PQclear frees it.
    std::string message = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error("PostgreSQL de teste: " + message);
}

void adminExec(const std::string& sql) {
    exec(adminConnection().get(), sql);
}

// A failed query counts as not found.
bool databaseExists(PGconn* conn, const std::string& name) {
    const char* params[] = {name.c_str()};
    PGresult* r = PQexecParams(conn, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, params,
                               nullptr, nullptr, 0);
    const bool found = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
    PQclear(r);
    return found;
}

// The admin connection's settings with another database name, as keyword=value text (quoted).
std::string locationForDatabase(const std::string& name) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(postgresAdminLocation().c_str(), &error);
    if (!options) {
        std::string message = error ? error : "conexão inválida";
        PQfreemem(error);
        throw std::runtime_error("EVOLCUSTO_TEST_PG: " + message);
    }
    std::string location = "dbname='" + name + "'";
    // Settings without a value are left to libpq's defaults. The string may be in keyword or URI
    // form; the result is in keyword form either way. A user o'k becomes user='o\'k'.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || !*o->val || std::string(o->keyword) == "dbname")
            continue;
        std::string value;
        for (const char* c = o->val; *c; ++c) {
            if (*c == '\'' || *c == '\\')
                value += '\\';
            value += *c;
        }
        location += std::string(" ") + o->keyword + "='" + value + "'";
    }
    PQconninfoFree(options);
    return location;
}

// Templates made by an older build of the tool are of no further use; dropping them keeps a developer's
// cluster from filling up. Called under the advisory lock, so no copy from them is under way.
void dropOlderTemplates(PGconn* conn, const std::string& scale, long long stamp) {
    const std::string prefix = "evolcusto_tpl_" + scale + "_";
    const char* params[] = {prefix.c_str()};
    // left() compares the text as it is, where LIKE would take each underscore as a wildcard. The
    // prefix holds the scale, so templates of other scales stay.
    PGresult* r = PQexecParams(conn, "SELECT datname FROM pg_database WHERE left(datname, length($1)) = $1",
                               1, nullptr, params, nullptr, nullptr, 0);
    std::vector<std::string> old;
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (int i = 0; i < PQntuples(r); ++i) {
            const std::string name = PQgetvalue(r, i, 0);
            // Only an all-digit rest marks a finished template: evolcusto_tpl_small_123 gives 123,
            // while a name ending in _new is passed over. Templates with the same or a later stamp
            // stay.
            const std::string rest = name.substr(prefix.size());
            if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos &&
                std::stoll(rest) < stamp)
                old.push_back(name);
        }
    PQclear(r);
    for (const auto& name : old)
        exec(conn, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

// Generating the sample on PostgreSQL takes several seconds, so it is generated once per build of the
// tool into a template database, and every test database is a copy of it. An advisory lock keeps
// concurrent test processes from generating or copying it at the same time.
void createFromTemplate(const std::string& name, const std::string& scale) {
    // The tool's modification time in nanoseconds since 1970 names the template of its build.
    struct stat st {};
    if (::stat(dbToolPath().c_str(), &st) != 0)
        throw std::runtime_error("evolcusto-db não encontrado: " + dbToolPath());
    // A file changed at 1700000000 s and 5 ns gives 1700000000000000005. With small, the
    // template's name then has 39 characters, 43 with _new, within PostgreSQL's usual limit of 63
    // bytes.
    const long long stamp = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    const std::string tpl = "evolcusto_tpl_" + scale + "_" + std::to_string(stamp);
    auto conn = adminConnection();
    // The lock belongs to this session, so the same connection must stay open until the unlock. If
    // the process dies, the server frees the lock with the session.
    exec(conn.get(), "SELECT pg_advisory_lock(5140051400)");
    try {
        dropOlderTemplates(conn.get(), scale, stamp);
        // The template is filled under the _new name and renamed only after the tool has
        // succeeded, so the final name stands for a complete database and a run killed halfway is
        // started afresh.
        if (!databaseExists(conn.get(), tpl)) {
            exec(conn.get(), "DROP DATABASE IF EXISTS " + tpl + "_new WITH (FORCE)"); // left by a killed run
            exec(conn.get(), "CREATE DATABASE " + tpl + "_new");
            const auto r =
                runProcess(dbToolPath(), {"create", "--sample", scale, locationForDatabase(tpl + "_new")});
            if (r.exitCode != 0) {
                exec(conn.get(), "DROP DATABASE IF EXISTS " + tpl + "_new WITH (FORCE)");
                requireSuccess(r, "evolcusto-db create");
            }
            exec(conn.get(), "ALTER DATABASE " + tpl + "_new RENAME TO " + tpl);
        }
        exec(conn.get(), "CREATE DATABASE " + name + " TEMPLATE " + tpl);
    } catch (...) {
        exec(conn.get(), "SELECT pg_advisory_unlock(5140051400)");
        throw;
    }
    exec(conn.get(), "SELECT pg_advisory_unlock(5140051400)");
}

} // namespace

std::string postgresAdminLocation() {
    const char* location = std::getenv("EVOLCUSTO_TEST_PG");
    return location ? location : "";
}

std::vector<std::string> backends() {
    std::vector<std::string> out{"sqlite"};
    if (!postgresAdminLocation().empty())
        out.emplace_back("postgres");
    return out;
}

SampleDatabase::SampleDatabase(const std::string& backend, const std::string& scale)
    : m_backend(backend), m_dir("evolcusto-db") {
    // The scale becomes part of unquoted database names in SQL, so only these three words pass.
    if (scale != "none" && scale != "small" && scale != "bench")
        throw std::runtime_error("escala de amostra desconhecida: " + scale);
    if (backend == "sqlite") {
        m_location = m_dir.file("sample.db");
        if (scale == "small") {
            if (!std::filesystem::exists(smallSamplePath()))
                throw std::runtime_error("a amostra preparada não existe: " + smallSamplePath() +
                                         " (o teste precisa do fixture small_sample)");
            std::filesystem::copy_file(smallSamplePath(), m_location);
        } else {
            requireSuccess(runProcess(dbToolPath(), {"create", "--sample", scale, m_location}),
                           "evolcusto-db create");
        }
        return;
    }
    if (backend != "postgres")
        throw std::runtime_error("banco de teste desconhecido: " + backend);
    if (postgresAdminLocation().empty())
        throw std::runtime_error("EVOLCUSTO_TEST_PG não está definida");
    static std::atomic<int> counter{0};
    // For example evolcusto_t4711_1_9f3a07bc: the process id parts processes, the counter parts
    // objects within one, and the random part covers a reused process id. The digit after the t
    // keeps the name clear of the prefix that dropOlderTemplates() looks for.
    m_pgName =
        "evolcusto_t" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" + randomHex(4);
    createFromTemplate(m_pgName, scale);
    m_location = locationForDatabase(m_pgName);
}

SampleDatabase::~SampleDatabase() {
    if (m_pgName.empty())
        return;
    try {
        // FORCE ends sessions still open on the database, which would otherwise make the drop
        // fail.
        adminExec("DROP DATABASE IF EXISTS " + m_pgName + " WITH (FORCE)");
    } catch (const std::exception&) {
        // A database left behind is harmless; the next run's names differ.
    }
}

// The password reaches the tool in a file, so it does not show among the command's arguments. The
// file lies in m_dir and lasts as long as this object.
std::string SampleDatabase::addOperator(const std::string& name, const std::string& branch, bool bound) {
    std::string file = m_dir.write("senha-" + name, randomHex(12) + "\n");
    std::vector<std::string> args{"operator",        "add", name,       "--branch", branch,
                                  "--password-file", file,  "--replace"};
    if (bound)
        args.push_back("--bound");
    args.push_back(m_location);
    requireSuccess(runProcess(dbToolPath(), args), "evolcusto-db operator add");
    return file;
}

} // namespace testsupport
