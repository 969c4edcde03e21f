#include "appserver/data/CostRecords.h"

#include "appserver/data/Values.h"
#include "db/IsoDate.h"
#include "db/Lists.h"

#include <array>

#include <set>
#include <string>
#include <tuple>

namespace evolcusto::appserver::data {

namespace {

constexpr const char* kDelete = "DELETE FROM CUSTOREC WHERE NRSESSAO = ? AND CDFILIAL = ? AND CDPRODUTO = ?";

db::Value cell(const std::optional<double>& v) {
    return v ? db::Value{*v} : db::Value{};
}

// Rows per INSERT on SQLite: one statement carries many rows, well inside its limit on bound parameters
// (32766) for the widest record.
constexpr std::size_t kRowsPerInsert = 200;

// `head` is "INSERT INTO CUSTOREC (...) VALUES "; each row is `columns` placeholders.
std::string multiRowInsert(const char* head, std::size_t columns, std::size_t rows) {
    std::string one = "(";
    for (std::size_t c = 0; c < columns; ++c)
        one += c ? ", ?" : "?";
    one += ")";
    std::string sql = head;
    for (std::size_t r = 0; r < rows; ++r) {
        if (r)
            sql += ", ";
        sql += one;
    }
    return sql;
}

// The kept days of `rows`: the first record of each day, in order.
template <typename Record>
std::vector<const Record*> firstOfEachDay(const std::vector<Record>& rows) {
    std::set<engine::Day> stored;
    std::vector<const Record*> out;
    out.reserve(rows.size());
    for (const Record& r : rows)
        if (stored.insert(r.day).second)
            out.push_back(&r);
    return out;
}

// SQLite: multi-row INSERTs of bound values, the doubles bound as they are.
template <typename Record>
void insertBatches(db::Database& db, const std::string& session, const std::string& branch,
                   const std::string& product, const std::vector<const Record*>& rows, const char* insertHead) {
    constexpr std::size_t columns = 4 + std::tuple_size_v<decltype(Record::values)>;
    db::Params batch;
    std::size_t batchRows = 0;
    const auto flush = [&] {
        if (batchRows == 0)
            return;
        db.execute(multiRowInsert(insertHead, columns, batchRows), batch);
        batch.clear();
        batchRows = 0;
    };
    for (const Record* r : rows) {
        batch.insert(batch.end(), {session, branch, product, db::formatIsoDate(r->day)});
        for (const auto& v : r->values)
            batch.push_back(cell(v));
        if (++batchRows == kRowsPerInsert)
            flush();
    }
    flush();
}

// PostgreSQL: every row in one statement of fixed text, whatever their number, so it stays prepared and is
// one round trip: the days and each figure column as one array parameter, unnest() turning them into rows.
// The figures travel in their shortest exact form, which float8 reads back to the very same doubles.
template <typename Record>
void insertArrays(db::Database& db, const std::string& session, const std::string& branch,
                  const std::string& product, const std::vector<const Record*>& rows, const char* insertHead) {
    constexpr std::size_t figures = std::tuple_size_v<decltype(Record::values)>;
    // "INSERT INTO CUSTOREC (...) VALUES " becomes "INSERT INTO CUSTOREC (...) SELECT ... FROM unnest(...)".
    std::string sql(insertHead);
    sql.erase(sql.rfind("VALUES"));
    sql += "SELECT ?, ?, ?, T.D";
    std::string arrays = "CAST(? AS date[])";
    std::string names = "D";
    for (std::size_t i = 0; i < figures; ++i) {
        sql += ", T.V" + std::to_string(i);
        arrays += ", CAST(? AS float8[])";
        names += ", V" + std::to_string(i);
    }
    sql += " FROM unnest(" + arrays + ") AS T(" + names + ")";

    std::vector<std::string> days;
    days.reserve(rows.size());
    std::array<std::vector<std::optional<double>>, figures> columns;
    for (auto& c : columns)
        c.reserve(rows.size());
    for (const Record* r : rows) {
        days.push_back(db::formatIsoDate(r->day));
        for (std::size_t i = 0; i < figures; ++i)
            columns[i].push_back(r->values[i]);
    }
    db::Params params{session, branch, product, db::postgresTextArray(days)};
    for (const auto& c : columns)
        params.emplace_back(db::postgresNumberArray(c));
    db.execute(sql, params);
}

template <typename Record>
void replace(db::Database& db, const std::string& session, const std::string& branch,
             const std::string& product, const std::vector<Record>& rows, const char* insertHead) {
    const std::vector<const Record*> kept = firstOfEachDay(rows);
    db::Transaction tx(db);
    db.execute(kDelete, {session, branch, product});
    if (!kept.empty()) {
        if (db.dialect() == db::Dialect::PostgreSQL)
            insertArrays(db, session, branch, product, kept, insertHead);
        else
            insertBatches(db, session, branch, product, kept, insertHead);
    }
    tx.commit();
}

} // namespace

void replaceRecipeCosts(db::Database& db, const std::string& session, const std::string& branch,
                        const std::string& product, const std::vector<RecipeCostRecord>& rows) {
    replace(
        db, session, branch, product, rows,
        "INSERT INTO CUSTOREC (NRSESSAO, CDFILIAL, CDPRODUTO, DTCUSTOAP, VRCUSULCRLIQ, VRCUSULCRBRU, "
        "VRCUSMEDRLIQ, VRCUSMEDRBRU, VRCUSULCRCLIQ, VRCUSULCRCBRU, VRCUSMEDRCLIQ, VRCUSMEDRCBRU) VALUES ");
}

void replaceProductCosts(db::Database& db, const std::string& session, const std::string& branch,
                         const std::string& product, const std::vector<ProductCostRecord>& rows) {
    replace(db, session, branch, product, rows,
            "INSERT INTO CUSTOREC (NRSESSAO, CDFILIAL, CDPRODUTO, DTCUSTOAP, VRCUSTOCOMLIQ, VRCUSTOCOMBRU, "
            "VRCUSTOMEDLIQ, VRCUSTOMEDBRU) VALUES ");
}

std::int64_t deleteCostRecords(db::Database& db, const std::string& session, const std::string& branch,
                               const std::optional<std::string>& product) {
    // In a transaction like every write, so that it too is checked against a vanished database file.
    db::Transaction tx(db);
    const std::int64_t n =
        product ? db.execute(kDelete, {session, branch, *product})
                : db.execute("DELETE FROM CUSTOREC WHERE NRSESSAO = ? AND CDFILIAL = ?", {session, branch});
    tx.commit();
    return n;
}

std::int64_t deleteEndedSessionRecords(db::Database& db, const std::string& firstLiveSessionId,
                                       std::size_t sessionIdLength) {
    db::Transaction tx(db);
    const std::int64_t n =
        db.execute("DELETE FROM CUSTOREC WHERE NRSESSAO < ? OR length(NRSESSAO) <> ?",
                   {firstLiveSessionId, static_cast<std::int64_t>(sessionIdLength)});
    tx.commit();
    return n;
}

} // namespace evolcusto::appserver::data
