#pragma once
// The PostgreSQL backend over libpq. Parameters travel as text with their type left for the server to
// infer from the statement, so a "YYYY-MM-DD" string binds to a DATE column and a number to NUMERIC.

#include "db/Database.h"

#include <map>

struct pg_conn;

namespace evolcusto::db {

class PostgresDatabase final : public Database {
public:
    explicit PostgresDatabase(const std::string& conninfo);
    ~PostgresDatabase() override;

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    std::int64_t execute(std::string_view sql, const Params& params) override;
    Result query(std::string_view sql, const Params& params) override;
    void forEachRow(std::string_view sql, const Params& params, const RowCallback& onRow) override;
    std::unique_ptr<Statement> prepare(std::string_view sql) override;
    void executeScript(std::string_view sql) override;
    void begin() override;
    void commit() override;
    void rollback() override;

private:
    /// query() and execute() prepare each statement text once per connection and keep it (a bounded
    /// cache, emptied when full), so a repeated call is one round trip without parsing or planning again.
    Statement& cached(std::string_view sql);

    pg_conn* m_conn = nullptr;
    int m_statements = 0; // names the prepared statements of this connection
    std::map<std::string, std::unique_ptr<Statement>, std::less<>> m_cache;
};

} // namespace evolcusto::db
