#pragma once
// What the server-side benchmarks share: the bench-scale database (made once, reused by later runs), an
// operator to log in with, one running cost server process, and the cases each method is measured on.
//
// A caller may rely on: get() prepares everything on its first call and throws std::runtime_error, with
// what went wrong, on that and every later call if preparing failed; the database is
// $EVOLCUSTO_BENCH_DB, else bench-data/bench.db under the build dir (delete it to make a fresh one);
// the server runs with the settings the throughput runs are compared under (LoadBench.h) and is stopped
// when the process exits; its call log goes to bench-data/server.log.

#include "db/Database.h"

#include "tests/support/ServerProcess.h"

#include <cstdint>
#include <memory>
#include <string>

namespace evolcusto::bench {

struct BenchCases {
    std::string branch;             ///< the kitchen every method is asked about
    std::string item;               ///< GetCusProd's purchased item
    std::int64_t itemMovements = 0; ///< its movements at the branch over the two years
    std::string twoYearsFrom, twoYearsTo;
    std::string recipe;                 ///< SetCustoReceita's recipe, the one closest to 20 components
    std::int64_t recipeComponents = 0;  ///< distinct products in its standard tree, sub-recipes included
    std::string oneYearFrom, oneYearTo; ///< SetCustoReceita's and GetEmpresa's range
    std::string airline;                ///< an airline of the branch, for GetVoo
};

class BenchEnvironment {
public:
    static BenchEnvironment& get();
    ~BenchEnvironment();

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
    BenchEnvironment();
    void prepareDatabase();
    void prepareOperator();
    void startServer();
    void logIn();
    void chooseCases();

    std::string m_dir;
    std::string m_databaseLocation;
    std::unique_ptr<db::Database> m_db;
    std::string m_operator = "BENCH";
    std::string m_passwordFile;
    std::string m_password;
    std::unique_ptr<testsupport::ServerProcess> m_server;
    unsigned short m_port = 0;
    std::string m_token;
    BenchCases m_cases;
};

} // namespace evolcusto::bench
