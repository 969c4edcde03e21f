#pragma once
// A private copy of the small sample for one test, on either backend:
// - "sqlite": a copy of the prepared file (see smallSamplePath()) in a temp dir;
// - "postgres" (only when EVOLCUSTO_TEST_PG holds a connection string for a role that may create
//   databases): a new database with a unique name, filled by `evolcusto-db create --sample small`,
//   dropped when the object goes.
// Use backends() with INSTANTIATE_TEST_SUITE_P to run a suite on every backend available here.

#include "tests/support/TempDir.h"

#include <string>
#include <vector>

namespace testsupport {

/// "sqlite", and "postgres" when EVOLCUSTO_TEST_PG is set.
std::vector<std::string> backends();
/// The connection string in EVOLCUSTO_TEST_PG, or empty.
std::string postgresAdminLocation();

class SampleDatabase {
public:
    /// `scale` "small" copies the prepared sample (SQLite) or generates it (PostgreSQL); "none" makes a
    /// database with the schema only.
    explicit SampleDatabase(const std::string& backend = "sqlite", const std::string& scale = "small");
    ~SampleDatabase();
    SampleDatabase(const SampleDatabase&) = delete;
    SampleDatabase& operator=(const SampleDatabase&) = delete;

    const std::string& backend() const { return m_backend; }
    /// What evolcusto::db::Database::open and the server's --database take: a file path or a connection
    /// string.
    const std::string& location() const { return m_location; }
    /// A folder of this database's own, removed with it.
    const TempDir& dir() const { return m_dir; }

    /// Adds an operator with a random password through `evolcusto-db operator add`; returns the path of
    /// the file holding the password on its first line.
    std::string addOperator(const std::string& name, const std::string& branch, bool bound);

private:
    std::string m_backend;
    std::string m_location;
    std::string m_pgName; // the database to drop, PostgreSQL only
    TempDir m_dir;
};

} // namespace testsupport
