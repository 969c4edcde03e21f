#pragma once
// Cost snapshots (CUSTOSNAP): the item-cost pass's carried state per branch, item and month end, so that a
// cost call reads only the movements after the latest snapshot before its period instead of the item's
// whole history.
//
// Exactness: the state is stored as the very doubles the pass held, and the MOVESTOQUE triggers delete a
// snapshot (and every later one of the item) as soon as a movement on or before its date is inserted,
// changed or deleted, under any writer's isolation level or replication role (db/Schema.cpp tells how on
// PostgreSQL). A snapshot present is therefore always the state the pass would reach by reading
// every earlier movement; a database with no snapshots (or without the table) gives the same figures,
// only reading more.

#include "appserver/engine/ItemState.h"
#include "appserver/engine/Movement.h"
#include "db/Database.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace evolcusto::appserver::data {

/// The item's movements at the branch, in (date, sequence) order, after `after` (all when empty) and up to
/// `upTo` (all when empty).
std::vector<engine::Movement> readMovements(db::Database& db, const std::string& branch,
                                            const std::string& item, const std::optional<engine::Day>& after,
                                            const std::optional<engine::Day>& upTo);

/// The latest snapshot of the item at the branch dated before `before`; none when there is none or the
/// database has no snapshot table.
std::optional<engine::ItemSnapshot> latestSnapshot(db::Database& db, const std::string& branch,
                                                   const std::string& item, engine::Day before);

/// What a cost call needs of one item: the latest snapshot dated before `before` (if any) and the movements
/// after it up to `upTo` (after nothing: all of them), in the order the database gives (the engine sorts them
/// by date and sequence, the rows' key).
struct ItemHistory {
    std::optional<engine::ItemSnapshot> start;
    std::vector<engine::Movement> movements;
};

/// Reads an ItemHistory in one statement, so that the snapshot and the movements after it are seen at the
/// same moment (on PostgreSQL a change committed between two statements could otherwise pair a snapshot
/// with movements read from an earlier one). Without a snapshot table, all the movements up to `upTo`.
ItemHistory readItemHistory(db::Database& db, const std::string& branch, const std::string& item,
                            engine::Day before, engine::Day upTo);

/// readItemHistory for many items at once (the codes travel as one list parameter): an entry for each code
/// of `items`, empty when the item has no movements. One statement on SQLite; on PostgreSQL a long list is
/// read in a few parts sent in one pipeline (Database::forEachRowOfEach), each item wholly in one part, so
/// an item's snapshot and movements are still seen at the same moment.
std::unordered_map<std::string, ItemHistory> readItemHistories(db::Database& db, const std::string& branch,
                                                               const std::vector<std::string>& items,
                                                               engine::Day before, engine::Day upTo);

struct SnapshotBuild {
    std::size_t items = 0;   ///< (branch, item) pairs with movements
    std::size_t written = 0; ///< snapshots added
};

/// Adds the missing snapshots: for every branch and item with movements, one at each month end from its
/// first movement up to (not including) the month of its last movement, continuing from the latest
/// snapshot kept. Each item is one transaction in which no movement can change (SQLite takes the write
/// lock; PostgreSQL locks MOVESTOQUE against writers), so a snapshot never misses a concurrent change.
/// `progress` (may be empty) hears (items done, items in all) after each item.
SnapshotBuild buildSnapshots(db::Database& db,
                             const std::function<void(std::size_t, std::size_t)>& progress = {});

} // namespace evolcusto::appserver::data
