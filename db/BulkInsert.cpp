/*
 * Gathers rows into one flat parameter list and writes them as multi-row INSERTs. add() sends each
 * full batch through a statement prepared once and reused, and flush() sends the shorter
 * remainder, which stays unwritten until then.
 */
#include "db/BulkInsert.h"

namespace evolcusto::db {

BulkInsert::BulkInsert(Database& db, std::string table, std::vector<std::string> columns,
                       std::size_t batchRows)
    : m_db(db), m_table(std::move(table)), m_columns(std::move(columns)), m_batchRows(batchRows) {
    m_pending.reserve(m_columns.size() * m_batchRows);
}

// Columns a and b with two rows end in "(a, b) VALUES (?, ?), (?, ?)".
std::string BulkInsert::insertSql(std::size_t rows) const {
    std::string sql = "INSERT INTO " + m_table + " (";
    std::string one = "(";
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        sql += (i ? ", " : "") + m_columns[i];
        one += i ? ", ?" : "?";
    }
    one += ")";
    sql += ") VALUES ";
    for (std::size_t r = 0; r < rows; ++r)
        sql += (r ? ", " : "") + one;
    return sql;
}

void BulkInsert::add(Row row) {
    // Checked before queuing: m_pending keeps no row boundaries, so a short row would shift every
    // later value.
    if (row.size() != m_columns.size())
        throw Error("inserção em " + m_table + ": linha com " + std::to_string(row.size()) +
                    " valores para " + std::to_string(m_columns.size()) + " colunas");
    for (auto& v : row)
        m_pending.push_back(std::move(v));
    if (++m_pendingRows == m_batchRows) {
        if (!m_batch)
            m_batch = m_db.prepare(insertSql(m_batchRows));
        m_batch->run(m_pending);
        m_written += m_pendingRows;
        m_pending.clear();
        m_pendingRows = 0;
    }
}

void BulkInsert::flush() {
    if (m_pendingRows == 0)
        return;
    // The remainder has its own row count, so the statement prepared for full batches does not fit
    // it.
    m_db.execute(insertSql(m_pendingRows), m_pending);
    m_written += m_pendingRows;
    m_pending.clear();
    m_pendingRows = 0;
}

} // namespace evolcusto::db
