#pragma once
// Lists as one statement parameter, so that a statement about "these codes" (or these pairs of codes) has
// one text whatever their number, stays prepared on its connection, and never has values spliced into its
// SQL. The list travels as a JSON array of texts (or of arrays of texts) and the statement expands it into
// rows with listRows(): json_each on SQLite, jsonb_array_elements on PostgreSQL.
//
//   static const db::DialectText sql([](db::Dialect d) {
//       return "SELECT P.NAME FROM (" + db::listRows(d, 1) + ") K" +
//              db::lookupJoin(d, "PRODUCT", "P", "P.CODE = K.c0");
//   });
//   db.query(sql(db.dialect()), {db::textList(codes)});

#include "db/Database.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace evolcusto::db {

/// A subquery (without parentheses) with one `?` placeholder, the list, yielding one row per element with
/// `columns` text columns named c0, c1, ...: with one column the list is a JSON array of texts
/// (textList()), with more an array of arrays of that many texts (tupleList()).
std::string listRows(Dialect dialect, int columns);

/// A statement text with a list in it, made once for each dialect (keep one in a static): every call
/// then runs the very same text, which stays prepared.
class DialectText {
public:
    explicit DialectText(std::string (*make)(Dialect))
        : m_sqlite(make(Dialect::SQLite)), m_postgres(make(Dialect::PostgreSQL)) {}
    const std::string& operator()(Dialect dialect) const {
        return dialect == Dialect::PostgreSQL ? m_postgres : m_sqlite;
    }

private:
    std::string m_sqlite;
    std::string m_postgres;
};

/// ` CROSS JOIN <table> <alias>` on `condition` (which refers to the rows before it, such as a list's),
/// written so that both backends look each of those rows up in the table's index rather than scan the
/// table: SQLite's CROSS JOIN keeps the list as the outer loop; PostgreSQL gets a LATERAL subquery it
/// cannot flatten (OFFSET 0), so it never picks a hash or merge join over the whole table on a guess of the
/// list's length (it takes any set-returning function for 100 rows).
std::string lookupJoin(Dialect dialect, std::string_view table, std::string_view alias,
                       std::string_view condition);

/// The JSON array of `values`, for a listRows(dialect, 1) parameter.
std::string textList(const std::vector<std::string>& values);

/// The JSON array of arrays of `tuples`, for a listRows(dialect, n) parameter, n the tuples' size.
std::string tupleList(const std::vector<std::vector<std::string>>& tuples);

/// PostgreSQL array literals, for `unnest(CAST(? AS date[]), CAST(? AS float8[]), ...)`: many rows as a
/// few parameters of one fixed statement. Texts are double-quoted with their quotes and backslashes
/// escaped; numbers in their shortest exact form (float8 reads them back to the same double); nullopt is
/// NULL.
std::string postgresTextArray(const std::vector<std::string>& values);
std::string postgresNumberArray(const std::vector<std::optional<double>>& values);

} // namespace evolcusto::db
