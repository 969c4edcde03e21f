#include "appserver/data/CostRecords.h"

#include "appserver/data/Values.h"
#include "db/IsoDate.h"

#include <set>

namespace evolcusto::appserver::data {

namespace {

constexpr const char* kDelete = "DELETE FROM CUSTOREC WHERE NRSESSAO = ? AND CDFILIAL = ? AND CDPRODUTO = ?";

db::Value cell(const std::optional<double>& v) {
    return v ? db::Value{*v} : db::Value{};
}

template <typename Record>
void replace(db::Database& db, const std::string& session, const std::string& branch,
             const std::string& product, const std::vector<Record>& rows, const char* insertSql) {
    db::Transaction tx(db);
    db.execute(kDelete, {session, branch, product});
    auto insert = db.prepare(insertSql);
    std::set<engine::Day> stored;
    for (const Record& r : rows) {
        if (!stored.insert(r.day).second)
            continue;
        db::Params p{session, branch, product, db::formatIsoDate(r.day)};
        for (const auto& v : r.values)
            p.push_back(cell(v));
        insert->run(p);
    }
    tx.commit();
}

} // namespace

void replaceRecipeCosts(db::Database& db, const std::string& session, const std::string& branch,
                        const std::string& product, const std::vector<RecipeCostRecord>& rows) {
    replace(db, session, branch, product, rows,
            "INSERT INTO CUSTOREC (NRSESSAO, CDFILIAL, CDPRODUTO, DTCUSTOAP, VRCUSULCRLIQ, VRCUSULCRBRU, "
            "VRCUSMEDRLIQ, VRCUSMEDRBRU, VRCUSULCRCLIQ, VRCUSULCRCBRU, VRCUSMEDRCLIQ, VRCUSMEDRCBRU) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

void replaceProductCosts(db::Database& db, const std::string& session, const std::string& branch,
                         const std::string& product, const std::vector<ProductCostRecord>& rows) {
    replace(db, session, branch, product, rows,
            "INSERT INTO CUSTOREC (NRSESSAO, CDFILIAL, CDPRODUTO, DTCUSTOAP, VRCUSTOCOMLIQ, VRCUSTOCOMBRU, "
            "VRCUSTOMEDLIQ, VRCUSTOMEDBRU) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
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
