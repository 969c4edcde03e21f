#include "appserver/data/CostRecords.h"

#include "appserver/data/Values.h"
#include "db/IsoDate.h"

#include <set>
#include <string>
#include <tuple>

namespace evolcusto::appserver::data {

namespace {

constexpr const char* kDelete = "DELETE FROM CUSTOREC WHERE NRSESSAO = ? AND CDFILIAL = ? AND CDPRODUTO = ?";

db::Value cell(const std::optional<double>& v) {
    return v ? db::Value{*v} : db::Value{};
}

// Rows per INSERT: one statement carries many rows (one round trip on PostgreSQL), well inside both
// backends' limits on bound parameters (SQLite 32766, PostgreSQL 65535) for the widest record.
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

template <typename Record>
void replace(db::Database& db, const std::string& session, const std::string& branch,
             const std::string& product, const std::vector<Record>& rows, const char* insertHead) {
    constexpr std::size_t columns = 4 + std::tuple_size_v<decltype(Record::values)>;
    db::Transaction tx(db);
    db.execute(kDelete, {session, branch, product});
    std::set<engine::Day> stored;
    db::Params batch;
    std::size_t batchRows = 0;
    const auto flush = [&] {
        if (batchRows == 0)
            return;
        db.execute(multiRowInsert(insertHead, columns, batchRows), batch);
        batch.clear();
        batchRows = 0;
    };
    for (const Record& r : rows) {
        if (!stored.insert(r.day).second)
            continue;
        batch.insert(batch.end(), {session, branch, product, db::formatIsoDate(r.day)});
        for (const auto& v : r.values)
            batch.push_back(cell(v));
        if (++batchRows == kRowsPerInsert)
            flush();
    }
    flush();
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
