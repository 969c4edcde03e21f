#pragma once
// Perpetual weighted average cost, net and gross side by side on the same quantities.
//
// An entry of q at p moves the average a to (Q*a + q*p) / (Q + q), Q being the quantity on hand before it;
// when Q <= 0 the average restarts at p. An issue lowers Q and leaves the average alone; Q may go negative,
// and the average then stays frozen until an entry restarts it.
// Example: in 8 @ 10 -> 10; in 4 @ 16 -> (80 + 64) / 12 = 12; out 10 -> Q 2, still 12;
//          out 5 -> Q -3, still 12; in 6 @ 20 -> Q was <= 0, so 20 (Q 3).
// The average is known from the first entry on.

namespace evolcusto::appserver::engine {

class WeightedAverage {
public:
    WeightedAverage() = default;
    /// Continues from a stored state (see ItemState.h).
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): on hand, net, gross, as the state stores them
    WeightedAverage(double onHand, double net, double gross, bool known)
        : m_onHand(onHand), m_net(net), m_gross(gross), m_known(known) {}

    void entry(double quantity, double netPrice, double grossPrice);
    void issue(double quantity);

    bool known() const { return m_known; }
    double onHand() const { return m_onHand; }
    double net() const { return m_net; }
    double gross() const { return m_gross; }

private:
    double m_onHand = 0;
    double m_net = 0;
    double m_gross = 0;
    bool m_known = false;
};

} // namespace evolcusto::appserver::engine
