#pragma once
// Days and daily series shared by every cost rule.
//
// A cost series is daily: one slot per calendar day of a closed range [first, last]. A slot without a
// value is a day on which the figure is not known; such a day has no row in any answer.

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace evolcusto::appserver::engine {

using Day = std::chrono::sys_days;

/// A closed range of calendar days. `first <= last` is the caller's promise.
struct DayRange {
    Day first;
    Day last;

    std::size_t size() const { return static_cast<std::size_t>((last - first).count()) + 1; }
    bool contains(Day d) const { return d >= first && d <= last; }
    std::size_t indexOf(Day d) const { return static_cast<std::size_t>((d - first).count()); }
    Day dayAt(std::size_t i) const { return first + std::chrono::days(static_cast<long>(i)); }
};

/// One value per day of `range`; `std::nullopt` where the figure is not known.
struct DailySeries {
    DayRange range;
    std::vector<std::optional<double>> values;

    explicit DailySeries(DayRange r) : range(r), values(r.size()) {}

    const std::optional<double>& at(Day d) const { return values[range.indexOf(d)]; }
    bool anyKnown() const;
};

} // namespace evolcusto::appserver::engine
