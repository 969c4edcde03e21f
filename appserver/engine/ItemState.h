#pragma once
// What the item-cost pass carries from one day to the next: the perpetual weighted average (quantity on
// hand, net and gross average, whether any entry was seen) and the last purchase prices.
//
// A stored copy of this state at a day's end lets the pass continue from there exactly as if it had run
// over every earlier movement: the same doubles, so the same figures to the last bit.

#include "appserver/engine/LastPurchase.h"
#include "appserver/engine/Movement.h"
#include "appserver/engine/WeightedAverage.h"

#include <optional>

namespace evolcusto::appserver::engine {

/// The carried values, plain, as a snapshot stores them.
struct CarriedState {
    double onHand = 0;
    double averageNet = 0;
    double averageGross = 0;
    bool averageKnown = false;
    std::optional<double> lastNet;
    std::optional<double> lastGross;

    bool operator==(const CarriedState&) const = default;
};

struct ItemState {
    WeightedAverage average;
    LastPurchase last;

    ItemState() = default;
    explicit ItemState(const CarriedState& s)
        : average(s.onHand, s.averageNet, s.averageGross, s.averageKnown), last(s.lastNet, s.lastGross) {}

    void apply(const Movement& m) {
        if (m.kind == MovementKind::Entry) {
            average.entry(m.quantity, m.netPrice, m.grossPrice);
            last.entry(m.netPrice, m.grossPrice);
        } else {
            average.issue(m.quantity);
        }
    }

    CarriedState carried() const {
        return {average.onHand(), average.net(), average.gross(), average.known(), last.net(), last.gross()};
    }
};

/// The state at the end of `date` (every movement on or before it applied).
struct ItemSnapshot {
    Day date;
    CarriedState state;
};

} // namespace evolcusto::appserver::engine
