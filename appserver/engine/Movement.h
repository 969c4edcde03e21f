#pragma once
// A stock movement of one item at one branch, as the item-cost pass reads it.

#include "appserver/engine/Calendar.h"

#include <cstdint>

namespace evolcusto::appserver::engine {

enum class MovementKind { Entry, Issue };

/// One `MOVESTOQUE` row. Entries carry their unit prices (net = invoice price less recoverable taxes,
/// gross = invoice price); an issue's prices are ignored. `sequence` orders one day's movements.
struct Movement {
    Day date;
    std::int64_t sequence = 0;
    MovementKind kind = MovementKind::Entry;
    double quantity = 0;
    double netPrice = 0;
    double grossPrice = 0;
};

} // namespace evolcusto::appserver::engine
