/*
 * Looks up display names for sets of codes, one fixed statement per table, run once per code with
 * bound parameters. readSplitNames takes the tables in turn, skips an empty set without a query,
 * and files each row under the key columns it returns, so a code without a row leaves no entry.
 * ProductAhead works apart from it: its constructor issues the query and get() collects the
 * answer.
 */
#include "appserver/data/SplitNames.h"

#include <vector>

namespace evolcusto::appserver::data {

namespace {

constexpr const char* kProduct = "SELECT CDPRODUTO, NMPRODUTO FROM PRODUTO WHERE CDPRODUTO = ?";
constexpr const char* kAirline = "SELECT CDCIA, NMCIA FROM COMPANHIA WHERE CDCIA = ?";
constexpr const char* kManual =
    "SELECT CDCIA, CDMANCIA, DSMANUAL FROM MANUALCIA WHERE CDFILIAL = ? AND CDCIA = ? AND CDMANCIA = ?";
// The joins are LEFT so that a leg whose airport is not registered still gives a row, with a null
// name.
constexpr const char* kLeg =
    "SELECT T.CDCIA, T.NRVOO, T.CDTRECHO, T.SGORG, T.SGDES, O.NMAEROPORTO, D.NMAEROPORTO FROM TRECHO T "
    "LEFT JOIN AEROPORTO O ON O.SGAEROPORTO = T.SGORG LEFT JOIN AEROPORTO D ON D.SGAEROPORTO = T.SGDES "
    "WHERE T.CDFILIAL = ? AND T.CDCIA = ? AND T.NRVOO = ? AND T.CDTRECHO = ?";

} // namespace

SplitNames readSplitNames(db::Database& db, const std::string& branch, const SplitNameRequest& wanted) {
    SplitNames names;
    // One vector serves all four tables, so each later block clears it first; leftover rows would
    // bind the wrong parameters.
    std::vector<db::Params> sets;
    if (!wanted.products.empty()) {
        for (const auto& code : wanted.products)
            sets.push_back({code});
        db.forEachRowOfEach(kProduct, sets, [&](const db::RowView& row) {
            // A null name is stored as empty text, so a registered code without a name still has
            // an entry.
            names.products[std::string(row.text(0))] = std::string(row.textOr(1, ""));
        });
    }
    if (!wanted.airlines.empty()) {
        sets.clear();
        for (const auto& code : wanted.airlines)
            sets.push_back({code});
        db.forEachRowOfEach(kAirline, sets, [&](const db::RowView& row) {
            names.airlines[std::string(row.text(0))] = std::string(row.textOr(1, ""));
        });
    }
    if (!wanted.manuals.empty()) {
        sets.clear();
        for (const auto& [airline, manual] : wanted.manuals)
            sets.push_back({branch, airline, manual});
        db.forEachRowOfEach(kManual, sets, [&](const db::RowView& row) {
            names.manuals[{std::string(row.text(0)), std::string(row.text(1))}] = std::string(row.textOr(2, ""));
        });
    }
    if (!wanted.legs.empty()) {
        sets.clear();
        for (const auto& [airline, flight, leg] : wanted.legs)
            sets.push_back({branch, airline, flight, leg});
        db.forEachRowOfEach(kLeg, sets, [&](const db::RowView& row) {
            // Each end falls back separately from name to code: origin code AAA without a name and
            // destination name Porto give "AAA - Porto".
            const std::string origin(row.textOr(5, row.textOr(3, "")));
            const std::string destination(row.textOr(6, row.textOr(4, "")));
            names.legs[{std::string(row.text(0)), std::string(row.text(1)), std::string(row.text(2))}] =
                origin + " - " + destination;
        });
    }
    return names;
}

ProductAhead::ProductAhead(db::Database& db, const std::string& code)
    : m_pending(db.queryAhead("SELECT NMPRODUTO, IDTPPRODUTO FROM PRODUTO WHERE CDPRODUTO = ?", {code})) {}

std::optional<ProductAhead::Row> ProductAhead::get() {
    const db::Result r = m_pending.get();
    // No row means an unregistered code; null columns in a found row become empty text instead.
    if (r.empty())
        return std::nullopt;
    return Row{db::textOr(r.rows.front()[0], ""), db::textOr(r.rows.front()[1], "")};
}

} // namespace evolcusto::appserver::data
