/*
 * Replays an item's movements through one running ItemState and copies that state into each day's
 * slot. Sorting comes first because a single iterator, never moved back, feeds the skip, lead-in
 * and daily loops.
 */
#include "appserver/engine/ItemSeries.h"

#include <algorithm>
#include <stdexcept>

namespace evolcusto::appserver::engine {

namespace {

bool before(const Movement& a, const Movement& b) {
    return a.date != b.date ? a.date < b.date : a.sequence < b.sequence;
}

void record(const ItemState& state, ItemCosts& out, std::size_t day) {
    out[Measure::LastNet].values[day] = state.last.net();
    out[Measure::LastGross].values[day] = state.last.gross();
    // Unknown averages leave their slots empty; the last prices are optionals already, so they
    // need no test.
    if (state.average.known()) {
        out[Measure::AverageNet].values[day] = state.average.net();
        out[Measure::AverageGross].values[day] = state.average.gross();
    }
}

} // namespace

ItemCosts itemDailyCosts(std::vector<Movement> movements, DayRange range, const ItemSnapshot* start) {
    if (!std::is_sorted(movements.begin(), movements.end(), before))
        std::stable_sort(movements.begin(), movements.end(), before);

    // A later snapshot would put movements from after a reported day into that day's figures.
    if (start && start->date >= range.first)
        throw std::logic_error("item state stored on or after the first day of the range");
    ItemCosts out(range);
    ItemState state = start ? ItemState(start->state) : ItemState();
    auto it = movements.begin();
    if (start)
        while (it != movements.end() && it->date <= start->date)
            ++it; // already in the stored state
    // With a range starting 1 Jan, a 31 Dec entry is applied here, so the first slot already
    // reflects it.
    while (it != movements.end() && it->date < range.first)
        state.apply(*it++);
    for (std::size_t day = 0; day < range.size(); ++day) {
        const Day d = range.dayAt(day);
        while (it != movements.end() && it->date == d)
            state.apply(*it++);
        record(state, out, day);
    }
    return out;
}

} // namespace evolcusto::appserver::engine
