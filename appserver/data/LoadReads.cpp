/*
 * Runs three SELECTs over SERVICOVOO that differ only in how they narrow the rows: to one leg, to
 * one airline's manual, or to the manuals in force during a range. They share one column list and
 * one converter, so callers get the same record layout and the same row order whichever read they
 * use.
 */
#include "appserver/data/LoadReads.h"

#include "appserver/data/Values.h"
#include "db/IsoDate.h"

#include <algorithm>
#include <tuple>

namespace evolcusto::appserver::data {

namespace {

// The order is a contract with toLoads, which reads the cells by position, 0 to 5. Each statement
// appended to it must name SERVICOVOO as S.
constexpr const char* kColumns = "SELECT S.CDCIA, S.CDMANCIA, S.NRVOO, S.CDTRECHO, S.CDSERVICO, S.QTSERVICO ";

std::vector<engine::ServiceLoad> toLoads(const db::Result& r) {
    std::vector<engine::ServiceLoad> out;
    out.reserve(r.rows.size());
    // The quantity falls back to 0, so such a row adds nothing to a sum.
    for (const db::Row& row : r.rows)
        out.push_back({db::asText(row[0]), db::asText(row[1]), db::asText(row[2]), db::asText(row[3]),
                       db::asText(row[4]), db::numberOr(row[5], 0)});
    // In key order: the leg, airline and kitchen figures are floating-point sums over these rows, so the
    // order the database happens to return (a plan's choice) must not move their last bits.
    std::sort(out.begin(), out.end(), [](const engine::ServiceLoad& a, const engine::ServiceLoad& b) {
        return std::tie(a.airline, a.manual, a.flight, a.leg, a.service) <
               std::tie(b.airline, b.manual, b.flight, b.leg, b.service);
    });
    return out;
}

} // namespace

std::vector<engine::ServiceLoad> readLegLoads(db::Database& db, const std::string& branch,
                                              const std::string& airline, const std::string& manual,
                                              const std::string& flight, const std::string& leg) {
    // The values follow the placeholders, not the signature: the manual is bound last.
    return toLoads(db.query(std::string(kColumns) +
                                "FROM SERVICOVOO S WHERE S.CDFILIAL = ? AND S.CDCIA = ? AND S.NRVOO = ? "
                                "AND S.CDTRECHO = ? AND S.CDMANCIA = ?",
                            {branch, airline, flight, leg, manual}));
}

std::vector<engine::ServiceLoad> readAirlineLoads(db::Database& db, const std::string& branch,
                                                  const std::string& airline, const std::string& manual) {
    return toLoads(db.query(std::string(kColumns) +
                                "FROM SERVICOVOO S WHERE S.CDFILIAL = ? AND S.CDCIA = ? AND S.CDMANCIA = ?",
                            {branch, airline, manual}));
}

std::vector<engine::ServiceLoad> readKitchenLoads(db::Database& db, const std::string& branch,
                                                  engine::DayRange range) {
    // Two closed intervals meet when each starts no later than the other ends, hence the range's
    // last day is bound before its first. For a range of 10 to 20 March, a manual valid 1 to 10
    // March is kept (1 <= 20, 10 >= 10), and one starting on 21 March is not. The join to CIAFILI
    // only filters: no column is read from it.
    return toLoads(db.query(std::string(kColumns) +
                                "FROM SERVICOVOO S "
                                "JOIN MANUALCIA M ON M.CDFILIAL = S.CDFILIAL AND M.CDCIA = S.CDCIA "
                                "AND M.CDMANCIA = S.CDMANCIA "
                                "JOIN CIAFILI F ON F.CDFILIAL = S.CDFILIAL AND F.CDCIA = S.CDCIA "
                                "WHERE S.CDFILIAL = ? AND M.IDTPMANUAL = 'M' AND M.DTINIVGMA <= ? "
                                "AND M.DTFIMVGMA >= ?",
                            {branch, db::formatIsoDate(range.last), db::formatIsoDate(range.first)}));
}

} // namespace evolcusto::appserver::data
