#pragma once
// Reading the days of a packet that a Set method receives back.

#include "appserver/engine/Calendar.h"
#include "appserver/seam/PacketReader.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace evolcusto::appserver::methods {

/// The DTCUSTOAP of every row, in row order; a row without a date is an ArgumentError on argument 1.
std::vector<engine::Day> packetDays(const seam::PacketReader& packet);

/// The range from the earliest to the latest of `days`; nullopt when there are none. A range longer than
/// `maxDays` is an ArgumentError on argument 1 (the packet).
std::optional<engine::DayRange> spanOf(const std::vector<engine::Day>& days, std::size_t maxDays);

} // namespace evolcusto::appserver::methods
