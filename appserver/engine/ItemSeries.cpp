#include "appserver/engine/ItemSeries.h"

#include "appserver/engine/LastPurchase.h"
#include "appserver/engine/WeightedAverage.h"

#include <algorithm>

namespace evolcusto::appserver::engine {

namespace {

bool before(const Movement& a, const Movement& b) {
    return a.date != b.date ? a.date < b.date : a.sequence < b.sequence;
}

struct ItemState {
    WeightedAverage average;
    LastPurchase last;

    void apply(const Movement& m) {
        if (m.kind == MovementKind::Entry) {
            average.entry(m.quantity, m.netPrice, m.grossPrice);
            last.entry(m.netPrice, m.grossPrice);
        } else {
            average.issue(m.quantity);
        }
    }

    void record(ItemCosts& out, std::size_t day) const {
        out[Measure::LastNet].values[day] = last.net();
        out[Measure::LastGross].values[day] = last.gross();
        if (average.known()) {
            out[Measure::AverageNet].values[day] = average.net();
            out[Measure::AverageGross].values[day] = average.gross();
        }
    }
};

} // namespace

ItemCosts itemDailyCosts(std::vector<Movement> movements, DayRange range) {
    if (!std::is_sorted(movements.begin(), movements.end(), before))
        std::stable_sort(movements.begin(), movements.end(), before);

    ItemCosts out(range);
    ItemState state;
    auto it = movements.begin();
    while (it != movements.end() && it->date < range.first)
        state.apply(*it++);
    for (std::size_t day = 0; day < range.size(); ++day) {
        const Day d = range.dayAt(day);
        while (it != movements.end() && it->date == d)
            state.apply(*it++);
        state.record(out, day);
    }
    return out;
}

} // namespace evolcusto::appserver::engine
