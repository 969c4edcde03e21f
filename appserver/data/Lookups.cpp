/*
 * Answers small questions about products, services, flight legs, branches and manuals, each with
 * one SELECT whose values travel as bound parameters. The read functions turn rows into plain
 * structs or pairs by column position, so a SELECT list and the code that unpacks it must change
 * together. The existence checks only look at whether a row came back. The Ahead classes split the
 * same lookups in two: the constructor hands the query to queryAhead and get() takes its result,
 * using the same SQL constants as the direct functions so that both routes give the same answer.
 */
#include "appserver/data/Lookups.h"

#include "appserver/data/Values.h"

namespace evolcusto::appserver::data {

namespace {

// Ends in a space because readRecipes appends its WHERE clause directly.
constexpr const char* kProductColumns =
    "SELECT CDPRODUTO, CDARVPROD, CDNVPRODUTO, NMPRODUTO, SGUNIDADE, IDTPPRODUTO FROM PRODUTO ";
// Same columns in the same order as kProductColumns, since toProduct unpacks rows of both by
// position.
constexpr const char* kProductRow = "SELECT CDPRODUTO, CDARVPROD, CDNVPRODUTO, NMPRODUTO, SGUNIDADE, "
                                    "IDTPPRODUTO FROM PRODUTO WHERE CDPRODUTO = ?";
constexpr const char* kBranch = "SELECT 1 FROM FILIAL WHERE CDFILIAL = ?";
constexpr const char* kManual = "SELECT 1 FROM MANUALCIA WHERE CDFILIAL = ? AND CDCIA = ? AND CDMANCIA = ?";

// NULL in the tree code, name, unit or type becomes an empty string. The product code has no such
// fallback, and the level goes through toString instead of asText.
ProductRow toProduct(const db::Row& row) {
    return {db::asText(row[0]),     db::textOr(row[1], ""), db::toString(row[2]),
            db::textOr(row[3], ""), db::textOr(row[4], ""), db::textOr(row[5], "")};
}

} // namespace

std::optional<ProductRow> readProductRow(db::Database& db, const std::string& code) {
    const db::Result r = db.query(kProductRow, {code});
    if (r.empty())
        return std::nullopt;
    return toProduct(r.rows.front());
}

std::vector<ProductRow> readRecipes(db::Database& db, const std::string& level,
                                    const std::optional<std::string>& treeCode) {
    // An absent treeCode lists every recipe of the level; a present one, even if empty, is
    // compared with CDARVPROD.
    const db::Result r =
        treeCode
            ? db.query(std::string(kProductColumns) +
                           "WHERE IDTPPRODUTO = 'R' AND CDNVPRODUTO = ? AND CDARVPROD = ? ORDER BY CDARVPROD",
                       {level, *treeCode})
            : db.query(std::string(kProductColumns) +
                           "WHERE IDTPPRODUTO = 'R' AND CDNVPRODUTO = ? ORDER BY CDARVPROD",
                       {level});
    std::vector<ProductRow> out;
    for (const db::Row& row : r.rows)
        out.push_back(toProduct(row));
    return out;
}

std::vector<std::pair<std::string, std::string>> readServices(db::Database& db, const std::string& airline,
                                                              const std::optional<std::string>& service,
                                                              const std::optional<std::string>& branch) {
    // DISTINCT is needed because ITSERVICO holds a row per component and manual: a service with
    // three components in two manuals matches six rows but comes out once. The inner join drops
    // services that have no PRODUTO row.
    std::string sql = "SELECT DISTINCT P.CDPRODUTO, P.NMPRODUTO FROM ITSERVICO I "
                      "JOIN PRODUTO P ON P.CDPRODUTO = I.CDSERVICO WHERE I.CDCIA = ? ";
    // Values are pushed in the order their placeholders are appended: airline, then service, then
    // branch. With only a branch given, the list is airline, branch.
    db::Params params{airline};
    if (service) {
        sql += "AND I.CDSERVICO = ? ";
        params.push_back(*service);
    }
    if (branch) {
        sql += "AND I.CDFILIAL = ? ";
        params.push_back(*branch);
    }
    const db::Result r = db.query(sql + "ORDER BY P.CDPRODUTO", params);
    std::vector<std::pair<std::string, std::string>> out;
    for (const db::Row& row : r.rows)
        out.emplace_back(db::asText(row[0]), db::textOr(row[1], ""));
    return out;
}

std::vector<LegRow> readLegs(db::Database& db, const std::string& branch, const std::string& airline,
                             const std::optional<std::string>& flight) {
    // The outer joins keep a leg whose airport code has no AEROPORTO row.
    const std::string base =
        "SELECT T.NRVOO, T.CDTRECHO, T.SGORG, T.SGDES, O.NMAEROPORTO, D.NMAEROPORTO FROM TRECHO T "
        "LEFT JOIN AEROPORTO O ON O.SGAEROPORTO = T.SGORG LEFT JOIN AEROPORTO D ON D.SGAEROPORTO = T.SGDES "
        "WHERE T.CDFILIAL = ? AND T.CDCIA = ? ";
    const char* order = "ORDER BY T.NRVOO, T.CDTRECHO";
    const db::Result r = flight ? db.query(base + "AND T.NRVOO = ? " + order, {branch, airline, *flight})
                                : db.query(base + order, {branch, airline});
    std::vector<LegRow> out;
    for (const db::Row& row : r.rows) {
        LegRow leg{
            db::asText(row[0]), db::asText(row[1]), db::textOr(row[2], ""), db::textOr(row[3], ""), {}, {}};
        // Without an airport name the code stands in: origin GRU with no AEROPORTO row gets the
        // name GRU. This needs origin and destination to be filled already.
        leg.originName = db::textOr(row[4], leg.origin);
        leg.destinationName = db::textOr(row[5], leg.destination);
        out.push_back(std::move(leg));
    }
    return out;
}

std::optional<engine::Day> firstMovementDay(db::Database& db, const std::string& branch) {
    const db::Result r = db.query("SELECT MIN(DTMOVIMENTO) FROM MOVESTOQUE WHERE CDFILIAL = ?", {branch});
    // MIN over no rows still returns one row, holding NULL, so the NULL test is what recognises a
    // branch without movements.
    if (r.empty() || db::isNull(r.rows[0][0]))
        return std::nullopt;
    return dayOf(r.rows[0][0], "MOVESTOQUE.DTMOVIMENTO");
}

bool branchExists(db::Database& db, const std::string& branch) {
    return !db.query(kBranch, {branch}).empty();
}

bool manualExists(db::Database& db, const std::string& branch, const std::string& airline,
                  const std::string& manual) {
    return !db.query(kManual, {branch, airline, manual}).empty();
}

BranchExistsAhead::BranchExistsAhead(db::Database& db, const std::string& branch)
    : m_pending(db.queryAhead(kBranch, {branch})) {}

bool BranchExistsAhead::get() {
    return !m_pending.get().empty();
}

ProductRowAhead::ProductRowAhead(db::Database& db, const std::string& code)
    : m_pending(db.queryAhead(kProductRow, {code})) {}

std::optional<ProductRow> ProductRowAhead::get() {
    const db::Result r = m_pending.get();
    if (r.empty())
        return std::nullopt;
    return toProduct(r.rows.front());
}

ManualExistsAhead::ManualExistsAhead(db::Database& db, const std::string& branch, const std::string& airline,
                                     const std::string& manual)
    : m_pending(db.queryAhead(kManual, {branch, airline, manual})) {}

bool ManualExistsAhead::get() {
    return !m_pending.get().empty();
}

} // namespace evolcusto::appserver::data
