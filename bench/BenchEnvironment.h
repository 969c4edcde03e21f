#pragma once
// What the server-side benchmarks share: the bench-scale database on each backend (made once, reused by
// later runs), an operator to log in with, one running cost server process per backend, and the cases
// each method is measured on.
//
// A caller may rely on: get() prepares everything on its first call for that backend and throws
// std::runtime_error, with what went wrong, on that and every later call if preparing failed; the SQLite
// database is $EVOLCUSTO_BENCH_DB, else bench-data/bench.db under the build dir (delete it to make a fresh
// one); the PostgreSQL one is the database $EVOLCUSTO_BENCH_PG_DB (default bench_sample) on the server
// $EVOLCUSTO_BENCH_PG names, made from the same bench sample when it has no movements yet (unset: the
// PostgreSQL cases are skipped); each server runs with the settings the throughput runs are compared
// under (LoadBench.h) and is stopped when the process exits; its call log goes to
// bench-data/server-BACKEND.log; the operator is the process's own (BENCHpid), so that bench runs
// sharing a database do not end each other's sessions. The server is $EVOLCUSTO_BENCH_SERVER when set (an older build measured
// through this same harness), else this build's.

#include "db/Database.h"

#include "tests/support/ServerProcess.h"

#include <cstdint>
#include <memory>
#include <string>

namespace evolcusto::bench {

enum class Backend { SQLite, Postgres };
const char* backendName(Backend b); ///< "sqlite", "postgres"

/// The location of the PostgreSQL database `name` on the server EVOLCUSTO_BENCH_PG names (its last path
/// part replaced), created empty when missing. Throws when the variable is not set. `name` is one of the
/// benchmarks' own fixed names, never user text.
std::string postgresDatabase(const std::string& name);

/// Runs the database tool, with far longer than a test's limit (the bench databases take minutes).
void runDbTool(const std::vector<std::string>& args, const std::string& what);

/// One period of the bench sample's two years, each ending on its last day.
struct Period {
    const char* label; ///< "1m", "1y", "2y"
    std::string from, to;
};
const std::vector<Period>& benchPeriods();

struct BenchCases {
    std::string branch;             ///< the kitchen every method is asked about
    std::string item;               ///< GetCusProd's purchased item
    std::int64_t itemMovements = 0; ///< its movements at the branch over the two years
    std::string recipe;                ///< SetCustoReceita's recipe, the one closest to 20 components
    std::int64_t recipeComponents = 0; ///< distinct products in its standard tree, sub-recipes included
    std::string airline;               ///< an airline of the branch (GetVoo, the airline's cost methods)
    std::string manual;                ///< that airline's 2026 manual
    std::string flight, leg;           ///< a flight and leg of the airline (GetServicoVooMa)
    std::string service;               ///< a service loaded on the airline's flights (GetCustoSeMa)
};

class BenchEnvironment {
public:
    static BenchEnvironment& get(Backend backend = Backend::SQLite);
    ~BenchEnvironment();
    BenchEnvironment(const BenchEnvironment&) = delete;
    BenchEnvironment& operator=(const BenchEnvironment&) = delete;

    Backend backend() const { return m_backend; }
    const std::string& databaseLocation() const { return m_databaseLocation; }
    /// A connection of the benchmark's own to the same database, for the read-only baselines.
    db::Database& database() { return *m_db; }
    unsigned short port() const { return m_port; }
    const std::string& token() const { return m_token; }
    const std::string& operatorCode() const { return m_operator; }
    /// The bench operator's password (the soak logs in again as part of its mix).
    const std::string& password() const { return m_password; }
    /// The running server's process id (the soak reads its memory).
    int serverPid() const;
    const BenchCases& cases() const { return m_cases; }

private:
    explicit BenchEnvironment(Backend backend);
    void prepareDatabase();
    void prepareOperator();
    void startServer();
    void logIn();
    void chooseCases();

    Backend m_backend;
    std::string m_dir;
    std::string m_databaseLocation;
    std::unique_ptr<db::Database> m_db;
    std::string m_operator; ///< BENCH and the process id, removed again when the process ends
    std::string m_passwordFile;
    std::string m_password;
    std::unique_ptr<testsupport::ServerProcess> m_server;
    unsigned short m_port = 0;
    std::string m_token;
    BenchCases m_cases;
};

} // namespace evolcusto::bench
