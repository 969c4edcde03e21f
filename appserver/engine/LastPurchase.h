#pragma once
// Last-purchase cost: the unit price of the latest entry whose price is above zero, net and gross each on
// its own (an entry with a net price but no gross price moves only the net side).
// Example: in @ 10 -> 10; in @ 0 (a bonus delivery) -> still 10; in @ 12 -> 12.
// Not known until an entry with a positive price has been seen.

#include <optional>

namespace evolcusto::appserver::engine {

class LastPurchase {
public:
    LastPurchase() = default;
    /// Continues from a stored state (see ItemState.h).
    LastPurchase(std::optional<double> net, std::optional<double> gross) : m_net(net), m_gross(gross) {}

    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): net then gross, as in every movement row
    void entry(double netPrice, double grossPrice) {
        if (netPrice > 0)
            m_net = netPrice;
        if (grossPrice > 0)
            m_gross = grossPrice;
    }
    const std::optional<double>& net() const { return m_net; }
    const std::optional<double>& gross() const { return m_gross; }

private:
    std::optional<double> m_net;
    std::optional<double> m_gross;
};

} // namespace evolcusto::appserver::engine
