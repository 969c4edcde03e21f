#include "appserver/data/Snapshots.h"

#include "appserver/data/Values.h"
#include "db/IsoDate.h"

#include <chrono>

namespace evolcusto::appserver::data {

namespace {

constexpr const char* kColumns =
    "SELECT DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, QTMOVIMENTO, VRUNITLIQ, VRUNITBRU FROM MOVESTOQUE "
    "WHERE CDFILIAL = ? AND CDPRODUTO = ?";
constexpr const char* kOrder = " ORDER BY DTMOVIMENTO, NRSEQUENCIA";

constexpr const char* kLatest =
    "SELECT DTSNAP, QTESTOQUE, VRMEDIOLIQ, VRMEDIOBRU, IDMEDIO, VRULTLIQ, VRULTBRU "
    "FROM CUSTOSNAP WHERE CDFILIAL = ? AND CDPRODUTO = ? AND DTSNAP < ? "
    "ORDER BY DTSNAP DESC LIMIT 1";

// The latest snapshot before the period (kind 'S') and the movements after it (kind 'M'), one statement.
// The two halves keep their own columns (NULL in the other's) so that neither backend converts a movement's
// NUMERIC to a snapshot's DOUBLE PRECISION or back: every value arrives as a plain read would give it. No
// ORDER BY: sorting the union would cost a sort of the whole history when there is no snapshot, and the
// engine orders an item's movements by (date, sequence), its key, itself.
constexpr const char* kHistory =
    "SELECT 'S', DTSNAP, 0, IDMEDIO, NULL, NULL, NULL, QTESTOQUE, VRMEDIOLIQ, VRMEDIOBRU, VRULTLIQ, VRULTBRU "
    "FROM CUSTOSNAP WHERE CDFILIAL = ? AND CDPRODUTO = ? AND DTSNAP = (SELECT MAX(DTSNAP) FROM CUSTOSNAP "
    "WHERE CDFILIAL = ? AND CDPRODUTO = ? AND DTSNAP < ?) "
    "UNION ALL "
    "SELECT 'M', DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, QTMOVIMENTO, VRUNITLIQ, VRUNITBRU, NULL, NULL, NULL, "
    "NULL, "
    "NULL FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? AND DTMOVIMENTO > COALESCE((SELECT "
    "MAX(DTSNAP) FROM CUSTOSNAP WHERE CDFILIAL = ? AND CDPRODUTO = ? AND DTSNAP < ?), '0001-01-01') "
    "AND DTMOVIMENTO <= ?";

engine::Movement movementOf(const db::Value& date, const db::Value& sequence, const db::Value& kind,
                            const db::Value& quantity, const db::Value& net, const db::Value& gross) {
    const bool entry = db::textOr(kind, "") == "E";
    return {dayOf(date, "MOVESTOQUE.DTMOVIMENTO"),
            db::asInt(sequence),
            entry ? engine::MovementKind::Entry : engine::MovementKind::Issue,
            db::numberOr(quantity, 0),
            db::numberOr(net, 0),
            db::numberOr(gross, 0)};
}

db::Value optionalCell(const std::optional<double>& v) {
    return v ? db::Value{*v} : db::Value{};
}

std::optional<double> optionalNumber(const db::Value& v) {
    if (db::isNull(v))
        return std::nullopt;
    return db::asDouble(v);
}

engine::Day monthEnd(engine::Day d) {
    using namespace std::chrono;
    const year_month_day ymd{d};
    return sys_days{ymd.year() / ymd.month() / last};
}

engine::Day nextMonthEnd(engine::Day monthEndDay) {
    return monthEnd(monthEndDay + std::chrono::days(1));
}

} // namespace

std::vector<engine::Movement> readMovements(db::Database& db, const std::string& branch,
                                            const std::string& item, const std::optional<engine::Day>& after,
                                            const std::optional<engine::Day>& upTo) {
    std::string sql = kColumns;
    db::Params params{branch, item};
    if (after) {
        sql += " AND DTMOVIMENTO > ?";
        params.emplace_back(db::formatIsoDate(*after));
    }
    if (upTo) {
        sql += " AND DTMOVIMENTO <= ?";
        params.emplace_back(db::formatIsoDate(*upTo));
    }
    sql += kOrder;
    const db::Result moves = db.query(sql, params);
    std::vector<engine::Movement> out;
    out.reserve(moves.rows.size());
    for (const db::Row& m : moves.rows)
        out.push_back(movementOf(m[0], m[1], m[2], m[3], m[4], m[5]));
    return out;
}

std::optional<engine::ItemSnapshot> latestSnapshot(db::Database& db, const std::string& branch,
                                                   const std::string& item, engine::Day before) {
    if (!db.hasTable("CUSTOSNAP"))
        return std::nullopt;
    const db::Result r = db.query(kLatest, {branch, item, db::formatIsoDate(before)});
    if (r.empty())
        return std::nullopt;
    const db::Row& row = r.rows.front();
    engine::ItemSnapshot s{dayOf(row[0], "CUSTOSNAP.DTSNAP"),
                           {db::asDouble(row[1]), db::asDouble(row[2]), db::asDouble(row[3]),
                            db::textOr(row[4], "N") == "S", optionalNumber(row[5]), optionalNumber(row[6])}};
    return s;
}

ItemHistory readItemHistory(db::Database& db, const std::string& branch, const std::string& item,
                            engine::Day before, engine::Day upTo) {
    ItemHistory out;
    if (!db.hasTable("CUSTOSNAP")) {
        out.movements = readMovements(db, branch, item, std::nullopt, upTo);
        return out;
    }
    const std::string b = db::formatIsoDate(before);
    const db::Result r = db.query(
        kHistory, {branch, item, branch, item, b, branch, item, branch, item, b, db::formatIsoDate(upTo)});
    out.movements.reserve(r.rows.size());
    for (const db::Row& row : r.rows) {
        if (db::textOr(row[0], "") == "S")
            out.start = engine::ItemSnapshot{dayOf(row[1], "CUSTOSNAP.DTSNAP"),
                                             {db::asDouble(row[7]), db::asDouble(row[8]),
                                              db::asDouble(row[9]), db::textOr(row[3], "N") == "S",
                                              optionalNumber(row[10]), optionalNumber(row[11])}};
        else
            out.movements.push_back(movementOf(row[1], row[2], row[3], row[4], row[5], row[6]));
    }
    return out;
}

namespace {

// The missing snapshots of one item at one branch, inside the caller's transaction; answers how many.
std::size_t buildItemSnapshots(db::Database& db, const std::string& branch, const std::string& item) {
    // Read again under the lock: the last movement may have moved since the list was read.
    const db::Result lastRow = db.query(
        "SELECT MAX(DTMOVIMENTO) FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ?", {branch, item});
    if (lastRow.empty() || db::isNull(lastRow.rows[0][0]))
        return 0;
    const engine::Day lastMove = dayOf(lastRow.rows[0][0], "MOVESTOQUE.DTMOVIMENTO");
    const auto kept = latestSnapshot(db, branch, item, lastMove);
    const auto moves =
        readMovements(db, branch, item, kept ? std::optional(kept->date) : std::nullopt, std::nullopt);
    engine::ItemState state = kept ? engine::ItemState(kept->state) : engine::ItemState();
    auto it = moves.begin();
    std::size_t written = 0;
    // The first month end to store: the one after the kept snapshot, else that of the first movement.
    engine::Day end =
        kept ? nextMonthEnd(kept->date) : monthEnd(moves.empty() ? lastMove : moves.front().date);
    for (; end < lastMove; end = nextMonthEnd(end)) {
        while (it != moves.end() && it->date <= end)
            state.apply(*it++);
        const engine::CarriedState c = state.carried();
        db.execute("INSERT INTO CUSTOSNAP (CDFILIAL, CDPRODUTO, DTSNAP, QTESTOQUE, VRMEDIOLIQ, "
                   "VRMEDIOBRU, IDMEDIO, VRULTLIQ, VRULTBRU) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {branch, item, db::formatIsoDate(end), c.onHand, c.averageNet, c.averageGross,
                    std::string(c.averageKnown ? "S" : "N"), optionalCell(c.lastNet),
                    optionalCell(c.lastGross)});
        ++written;
    }
    return written;
}

} // namespace

SnapshotBuild buildSnapshots(db::Database& db,
                             const std::function<void(std::size_t, std::size_t)>& progress) {
    SnapshotBuild done;
    const db::Result pairs = db.query("SELECT CDFILIAL, CDPRODUTO, MAX(DTMOVIMENTO) FROM MOVESTOQUE "
                                      "GROUP BY CDFILIAL, CDPRODUTO ORDER BY CDFILIAL, CDPRODUTO");
    done.items = pairs.rows.size();
    const bool postgres = db.dialect() == db::Dialect::PostgreSQL;
    std::size_t index = 0;
    for (const db::Row& pair : pairs.rows) {
        db::Transaction tx(db);
        if (postgres)
            db.executeScript("LOCK TABLE MOVESTOQUE IN SHARE MODE");
        done.written += buildItemSnapshots(db, db::asText(pair[0]), db::asText(pair[1]));
        tx.commit();
        ++index;
        if (progress)
            progress(index, done.items);
    }
    // Fresh statistics, so that the planner (and PostgreSQL's cached plans of the server's statements, which
    // statistics invalidate) take the snapshot table for what it now holds rather than for empty.
    if (done.written > 0)
        db.executeScript("ANALYZE CUSTOSNAP");
    return done;
}

} // namespace evolcusto::appserver::data
