#pragma once
// The daily cost series of one item at one branch, from one sorted pass over its movements.
//
// Movements are taken in (date, sequence) order; a day's figure is the state after its last movement, and
// days with no movement carry the previous day's state. Movements before the range still count (they build
// the stock and the average); movements after it are ignored. Days before the first entry have no value.
// Example, range 1..4 Jan: 31 Dec in 8 @ 10; 2 Jan seq 1 in 4 @ 16, seq 2 out 10
//   -> average 10, 12, 12, 12 and last purchase 10, 16, 16, 16.

#include "appserver/engine/Calendar.h"
#include "appserver/engine/ItemState.h"
#include "appserver/engine/Measure.h"
#include "appserver/engine/Movement.h"

#include <array>
#include <vector>

namespace evolcusto::appserver::engine {

/// The four measures as bought, indexed by `Measure`.
struct ItemCosts {
    std::array<DailySeries, 4> series;

    explicit ItemCosts(DayRange r) : series{DailySeries(r), DailySeries(r), DailySeries(r), DailySeries(r)} {}
    const DailySeries& operator[](Measure m) const { return series[static_cast<std::size_t>(m)]; }
    DailySeries& operator[](Measure m) { return series[static_cast<std::size_t>(m)]; }
};

/// Runs the pass. `movements` need not be sorted; they are ordered by (date, sequence) here. With `start`,
/// the pass begins from that stored state and skips the movements on or before its date (they are in it);
/// its date must come before the range's first day.
ItemCosts itemDailyCosts(std::vector<Movement> movements, DayRange range,
                         const ItemSnapshot* start = nullptr);

} // namespace evolcusto::appserver::engine
