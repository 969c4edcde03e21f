#include "appserver/engine/WeightedAverage.h"

namespace evolcusto::appserver::engine {

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): quantity, net, gross, as in every movement row
void WeightedAverage::entry(double quantity, double netPrice, double grossPrice) {
    const double after = m_onHand + quantity;
    if (m_onHand <= 0 || after <= 0) {
        // Nothing (or less than nothing) on hand: the old average prices no stock, the entry's price does.
        // An entry whose quantity does not bring stock above zero restarts the average the same way
        // rather than dividing by zero or by a negative quantity.
        m_net = netPrice;
        m_gross = grossPrice;
    } else {
        m_net = (m_onHand * m_net + quantity * netPrice) / after;
        m_gross = (m_onHand * m_gross + quantity * grossPrice) / after;
    }
    m_onHand = after;
    m_known = true;
}

void WeightedAverage::issue(double quantity) {
    m_onHand -= quantity;
}

} // namespace evolcusto::appserver::engine
