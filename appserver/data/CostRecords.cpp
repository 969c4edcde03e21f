#include "appserver/data/CostRecords.h"

#include "appserver/data/Values.h"
#include "db/IsoDate.h"
#include "db/Lists.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <string_view>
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
template <typename Record> std::vector<const Record*> firstOfEachDay(const std::vector<Record>& rows) {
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
                   const std::string& product, const std::vector<const Record*>& rows,
                   const char* insertHead) {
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

// The figure columns of each kind of record, in the order of its values.
constexpr std::array<const char*, 8> kRecipeColumns{"VRCUSULCRLIQ",  "VRCUSULCRBRU",  "VRCUSMEDRLIQ",
                                                    "VRCUSMEDRBRU",  "VRCUSULCRCLIQ", "VRCUSULCRCBRU",
                                                    "VRCUSMEDRCLIQ", "VRCUSMEDRCBRU"};
constexpr std::array<const char*, 4> kProductColumns{"VRCUSTOCOMLIQ", "VRCUSTOCOMBRU", "VRCUSTOMEDLIQ",
                                                     "VRCUSTOMEDBRU"};

template <std::size_t N> bool contains(const std::array<const char*, N>& names, const char* name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return std::string_view(n) == name; });
}

template <std::size_t N> std::string insertHead(const std::array<const char*, N>& figures) {
    std::string sql = "INSERT INTO CUSTOREC (NRSESSAO, CDFILIAL, CDPRODUTO, DTCUSTOAP";
    for (const char* c : figures)
        sql += std::string(", ") + c;
    return sql + ") VALUES ";
}

// PostgreSQL: the whole replacement in one statement of fixed text, whatever the number of rows, so it stays
// prepared and is one round trip. The days and each figure column travel as one array parameter, unnest()
// turning them into the rows T (read once, for the delete and for the insert); the figures in their shortest
// exact form, which float8 reads back to the very same doubles. The rows of days written again are updated in
// place, and only where a figure changed; only the session's rows of days no longer written are deleted, each
// row looked up in a hash of the days written (`<> ALL` over the array would compare every row with every
// day). An update that changes no key column is a heap-only update, which neither touches the indexes nor
// re-checks the foreign keys, and its old version is pruned from the page by later writes, where deleting
// every row and inserting them anew would leave a dead copy of each behind per call and check both foreign
// keys again row by row; a chart drawn again over unchanged movements writes the same figures, and then
// leaves no dead copy at all. A kept row ends as if inserted afresh: the figure columns of the other kind of
// record are set to NULL.
template <std::size_t N> std::string upsertStatement(const std::array<const char*, N>& figures) {
    std::string arrays = "CAST(? AS date[])";
    std::string names = "D";
    std::string values;
    for (std::size_t i = 0; i < N; ++i) {
        arrays += ", CAST(? AS float8[])";
        names += ", V" + std::to_string(i);
        values += ", T.V" + std::to_string(i);
    }
    std::string sql =
        "WITH T AS (SELECT * FROM unnest(" + arrays + ") AS T(" + names +
        ")), GONE AS (DELETE FROM CUSTOREC WHERE NRSESSAO = ? AND CDFILIAL = ? AND CDPRODUTO = ? "
        "AND DTCUSTOAP NOT IN (SELECT D FROM T)) ";
    sql += insertHead(figures);
    sql.erase(sql.rfind("VALUES"));
    sql += "SELECT ?, ?, ?, T.D" + values + " FROM T";
    // Each figure column set to what is written now (NULL for the other kind's columns), and the test of
    // whether the stored row differs from it. The doubles are compared by their eight bytes (float8send):
    // that tells apart every two doubles float8's = does not (0 and -0), so the stored row is always exactly
    // the written one, and costs no conversion to text.
    std::string sets;
    std::string differs;
    const auto column = [&](const char* c) {
        const bool written = contains(figures, c);
        const char* comma = sets.empty() ? "" : ", ";
        sets += comma + std::string(c) + " = " +
                (written ? std::string("EXCLUDED.") + c : "CAST(NULL AS float8)");
        differs += (differs.empty() ? "" : " OR ") +
                   (written ? "float8send(CUSTOREC." + std::string(c) +
                                  ") IS DISTINCT FROM float8send(EXCLUDED." + c + ")"
                            : "CUSTOREC." + std::string(c) + " IS NOT NULL");
    };
    for (const char* c : kRecipeColumns)
        column(c);
    for (const char* c : kProductColumns)
        column(c);
    sql +=
        " ON CONFLICT (NRSESSAO, CDFILIAL, CDPRODUTO, DTCUSTOAP) DO UPDATE SET " + sets + " WHERE " + differs;
    return sql;
}

template <typename Record, std::size_t N>
void upsertArrays(db::Database& db, const std::string& session, const std::string& branch,
                  const std::string& product, const std::vector<const Record*>& rows,
                  const std::array<const char*, N>& figures) {
    static_assert(std::tuple_size_v<decltype(Record::values)> == N);
    static const std::string sql = upsertStatement(figures);

    std::vector<std::string> days;
    days.reserve(rows.size());
    std::array<std::vector<std::optional<double>>, N> columns;
    for (auto& c : columns)
        c.reserve(rows.size());
    for (const Record* r : rows) {
        days.push_back(db::formatIsoDate(r->day));
        for (std::size_t i = 0; i < N; ++i)
            columns[i].push_back(r->values[i]);
    }
    db::Params params{db::postgresTextArray(days)};
    for (const auto& c : columns)
        params.emplace_back(db::postgresNumberArray(c));
    params.insert(params.end(), {session, branch, product, session, branch, product});
    db.execute(sql, params);
}

template <typename Record, std::size_t N>
void replace(db::Database& db, const std::string& session, const std::string& branch,
             const std::string& product, const std::vector<Record>& rows,
             const std::array<const char*, N>& figures) {
    const std::vector<const Record*> kept = firstOfEachDay(rows);
    if (db.dialect() == db::Dialect::PostgreSQL) {
        // One statement, which PostgreSQL runs as a transaction of its own: no BEGIN and COMMIT round trips.
        if (kept.empty())
            db.execute(kDelete, {session, branch, product});
        else
            upsertArrays(db, session, branch, product, kept, figures);
        return;
    }
    db::Transaction tx(db);
    if (kept.empty()) {
        db.execute(kDelete, {session, branch, product});
    } else {
        static const std::string head = insertHead(figures);
        db.execute(kDelete, {session, branch, product});
        insertBatches(db, session, branch, product, kept, head.c_str());
    }
    tx.commit();
}

} // namespace

void replaceRecipeCosts(db::Database& db, const std::string& session, const std::string& branch,
                        const std::string& product, const std::vector<RecipeCostRecord>& rows) {
    replace(db, session, branch, product, rows, kRecipeColumns);
}

void replaceProductCosts(db::Database& db, const std::string& session, const std::string& branch,
                         const std::string& product, const std::vector<ProductCostRecord>& rows) {
    replace(db, session, branch, product, rows, kProductColumns);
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
    // The ids are told apart here rather than in SQL: comparing text follows the database's collation,
    // and a pattern test is written differently on each backend. Live sessions are few.
    const auto ownAndEnded = [&](std::string_view id) {
        return id.size() == sessionIdLength &&
               std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }) &&
               id.substr(0, firstLiveSessionId.size()) < std::string_view(firstLiveSessionId);
    };
    db::Transaction tx(db);
    std::vector<std::string> ended;
    db.forEachRow("SELECT DISTINCT NRSESSAO FROM CUSTOREC WHERE length(NRSESSAO) = ?",
                  {static_cast<std::int64_t>(sessionIdLength)}, [&](const db::RowView& row) {
                      if (ownAndEnded(row.text(0)))
                          ended.emplace_back(row.text(0));
                  });
    std::int64_t n = 0;
    for (const std::string& id : ended)
        n += db.execute("DELETE FROM CUSTOREC WHERE NRSESSAO = ?", {id});
    tx.commit();
    return n;
}

} // namespace evolcusto::appserver::data
