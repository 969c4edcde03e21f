#pragma once
// Inserts many rows into one table through prepared multi-row INSERTs: one round trip per batch on
// PostgreSQL, one statement step per batch on SQLite. Call flush() (or let the destructor's caller have
// called it) before committing.

#include "db/Database.h"

#include <string>
#include <vector>

namespace evolcusto::db {

class BulkInsert {
public:
    BulkInsert(Database& db, std::string table, std::vector<std::string> columns,
               std::size_t batchRows = 100);
    void add(Row row);
    void flush();
    std::size_t rowsWritten() const { return m_written; }

private:
    std::string insertSql(std::size_t rows) const;

    Database& m_db;
    std::string m_table;
    std::vector<std::string> m_columns;
    std::size_t m_batchRows;
    std::unique_ptr<Statement> m_batch;
    Params m_pending;
    std::size_t m_pendingRows = 0;
    std::size_t m_written = 0;
};

} // namespace evolcusto::db
