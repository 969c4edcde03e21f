/*
 * Gets the days out of a packet sent back by the client and finds the range that the cost inputs
 * must cover. A Set method calls packetDays first and hands its result to spanOf, whose empty
 * result means there is nothing to compute.
 */
#include "appserver/methods/SeriesRows.h"

#include "appserver/seam/Errors.h"

#include <algorithm>

namespace evolcusto::appserver::methods {

using seam::ArgumentError;
using seam::PacketReader;

std::vector<engine::Day> packetDays(const PacketReader& packet) {
    const std::size_t col = packet.fieldIndex("DTCUSTOAP");
    std::vector<engine::Day> days;
    days.reserve(packet.rowCount());
    for (std::size_t r = 0; r < packet.rowCount(); ++r) {
        const auto d = packet.date(r, col);
        // Rows are numbered from 1 in the message, so index 0 is reported as "linha 1".
        if (!d)
            throw ArgumentError(1, "pacote", "linha " + std::to_string(r + 1) + " sem DTCUSTOAP");
        days.push_back(*d);
    }
    return days;
}

std::optional<engine::DayRange> spanOf(const std::vector<engine::Day>& days, std::size_t maxDays) {
    if (days.empty())
        return std::nullopt;
    // The rows need not be sorted. The limit applies to the distance between the extremes, not to
    // the row count: two rows on days 1 and 100 count as 100 days.
    const auto [lo, hi] = std::minmax_element(days.begin(), days.end());
    const engine::DayRange span{*lo, *hi};
    if (span.size() > maxDays)
        throw ArgumentError(1, "pacote",
                            "datas de DTCUSTOAP cobrem " + std::to_string(span.size()) +
                                " dias; o limite é de " + std::to_string(maxDays) + " dias");
    return span;
}

} // namespace evolcusto::appserver::methods
