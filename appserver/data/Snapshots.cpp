#include "appserver/data/Snapshots.h"

#include "appserver/data/Values.h"
#include "db/IsoDate.h"
#include "db/Lists.h"
#include "db/Schema.h"

#include <algorithm>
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

// For each item of the list (one JSON parameter, db/Lists.h): the latest snapshot before the period (kind
// 'S') and the movements after it (kind NULL), in one statement, so that each item's snapshot and movements
// are seen at the same moment. A movement row carries no kind text: PostgreSQL's cost of a result is per
// cell sent, and the movements are nearly all of its rows. The two halves keep their own columns (NULL in the
// other's) so that neither backend converts a movement's NUMERIC to a snapshot's DOUBLE PRECISION or back:
// every value arrives as a plain read would give it. No ORDER BY: sorting would cost a sort of the whole
// history when there is no snapshot, and the engine orders an item's movements by (date, sequence), its key,
// itself. Columns: kind, item, date, sequence, IDTPMOV or IDMEDIO, quantity, net, gross, then the snapshot's
// QTESTOQUE, VRMEDIOLIQ, VRMEDIOBRU, VRULTLIQ, VRULTBRU.
std::string historiesSql(db::Dialect dialect) {
    return "WITH K AS (" + db::listRows(dialect, 1) +
           "), C AS (SELECT K.c0 AS ITEM, (SELECT MAX(X.DTSNAP) FROM CUSTOSNAP X WHERE X.CDFILIAL = ? "
           "AND X.CDPRODUTO = K.c0 AND X.DTSNAP < ?) AS SNAP FROM K) "
           "SELECT 'S', S.CDPRODUTO, S.DTSNAP, 0, S.IDMEDIO, NULL, NULL, NULL, S.QTESTOQUE, S.VRMEDIOLIQ, "
           "S.VRMEDIOBRU, S.VRULTLIQ, S.VRULTBRU FROM C" +
           db::lookupJoin(dialect, "CUSTOSNAP", "S",
                          "S.CDFILIAL = ? AND S.CDPRODUTO = C.ITEM AND S.DTSNAP = C.SNAP") +
           " UNION ALL "
           "SELECT NULL, M.CDPRODUTO, M.DTMOVIMENTO, M.NRSEQUENCIA, M.IDTPMOV, M.QTMOVIMENTO, M.VRUNITLIQ, "
           "M.VRUNITBRU, NULL, NULL, NULL, NULL, NULL FROM C" +
           db::lookupJoin(dialect, "MOVESTOQUE", "M",
                          "M.CDFILIAL = ? AND M.CDPRODUTO = C.ITEM AND M.DTMOVIMENTO > COALESCE(C.SNAP, "
                          "'0001-01-01') AND M.DTMOVIMENTO <= ?");
}

// The same rows without a snapshot table (a database from before snapshots): every movement up to the end.
std::string movementsSql(db::Dialect dialect) {
    return "SELECT NULL, M.CDPRODUTO, M.DTMOVIMENTO, M.NRSEQUENCIA, M.IDTPMOV, M.QTMOVIMENTO, M.VRUNITLIQ, "
           "M.VRUNITBRU FROM (" +
           db::listRows(dialect, 1) + ") K" +
           db::lookupJoin(dialect, "MOVESTOQUE", "M",
                          "M.CDFILIAL = ? AND M.CDPRODUTO = K.c0 AND M.DTMOVIMENTO <= ?");
}

const db::DialectText kHistories(&historiesSql);
const db::DialectText kMovements(&movementsSql);

// The items as the lists of the history reads. On PostgreSQL a list of more than a few items is split into
// parts (of at least 4 items, at most 8 parts) sent in one pipeline: the server reads the next part's
// movements while this side takes in the rows of the one before, instead of each waiting for the other,
// and this side, busy meanwhile, is woken for fewer of the 8 KB pieces the answer arrives in (a service's
// 21 items over two years: 4.2 -> 3.6 ms). SQLite reads in-process: one list.
std::vector<std::string> itemLists(db::Dialect dialect, const std::vector<std::string>& items) {
    constexpr std::size_t kParts = 8, kLeastPerPart = 4;
    if (dialect != db::Dialect::PostgreSQL || items.size() < 2 * kLeastPerPart)
        return {db::textList(items)};
    const std::size_t per = std::max(kLeastPerPart, (items.size() + kParts - 1) / kParts);
    std::vector<std::string> lists;
    for (std::size_t at = 0; at < items.size(); at += per) {
        const auto first = items.begin() + static_cast<std::ptrdiff_t>(at);
        lists.push_back(db::textList({first, first + static_cast<std::ptrdiff_t>(std::min(per, items.size() - at))}));
    }
    return lists;
}

// A movement from columns 2-7 of a history row (the layout above, also readMovements' from column 0).
engine::Movement movementAt(const db::RowView& row, int first) {
    const bool entry = row.textOr(first + 2, "") == "E";
    return {dayOf(row.text(first), "MOVESTOQUE.DTMOVIMENTO"),
            row.integer(first + 1),
            entry ? engine::MovementKind::Entry : engine::MovementKind::Issue,
            row.numberOr(first + 3, 0),
            row.numberOr(first + 4, 0),
            row.numberOr(first + 5, 0)};
}

std::optional<double> optionalAt(const db::RowView& row, int column) {
    if (row.isNull(column))
        return std::nullopt;
    return row.number(column);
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
    std::vector<engine::Movement> out;
    db.forEachRow(sql, params, [&](const db::RowView& row) { out.push_back(movementAt(row, 0)); });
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
    return std::move(readItemHistories(db, branch, {item}, before, upTo)[item]);
}

std::unordered_map<std::string, ItemHistory> readItemHistories(db::Database& db, const std::string& branch,
                                                               const std::vector<std::string>& items,
                                                               engine::Day before, engine::Day upTo) {
    std::unordered_map<std::string, ItemHistory> out;
    out.reserve(items.size());
    for (const std::string& item : items)
        out.try_emplace(item);
    if (items.empty())
        return out;
    const std::string end = db::formatIsoDate(upTo);
    // Rows of one item mostly come together: the item's entry is looked up again only when the item changes.
    std::string currentItem;
    ItemHistory* current = nullptr;
    const auto onRow = [&](const db::RowView& row) {
        const std::string_view item = row.text(1);
        if (!current || item != currentItem) {
            currentItem = item;
            const auto found = out.find(currentItem);
            if (found == out.end())
                throw db::Error("histórico de um item não pedido: " + currentItem);
            current = &found->second;
        }
        if (!row.isNull(0))
            current->start =
                engine::ItemSnapshot{dayOf(row.text(2), "CUSTOSNAP.DTSNAP"),
                                     {row.number(8), row.number(9), row.number(10), row.textOr(4, "N") == "S",
                                      optionalAt(row, 11), optionalAt(row, 12)}};
        else
            current->movements.push_back(movementAt(row, 2));
    };
    const bool snapshots = db.hasTable("CUSTOSNAP");
    const std::string b = db::formatIsoDate(before);
    std::vector<db::Params> parts;
    for (const std::string& list : itemLists(db.dialect(), items))
        parts.push_back(snapshots ? db::Params{list, branch, b, branch, branch, end} : db::Params{list, branch, end});
    db.forEachRowOfEach(snapshots ? kHistories(db.dialect()) : kMovements(db.dialect()), parts, onRow);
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
        const std::size_t written = buildItemSnapshots(db, db::asText(pair[0]), db::asText(pair[1]));
        if (written > 0)
            db::markSnapshotsBuilt(db, db::asText(pair[0]), db::asText(pair[1]));
        done.written += written;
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
