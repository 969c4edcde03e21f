/*
 * Computes what one unit of a service costs per day under an airline's manual, and keeps the
 * result by airline, manual and service. unitCost answers from its map or calls compute, which
 * asks ProductCoster for each component and adds up the quantities times the costs. Returned
 * references stay valid while the coster lives.
 */
#include "appserver/engine/ServiceCoster.h"

#include <algorithm>

namespace evolcusto::appserver::engine {

ServiceCoster::ServiceCoster(const CostInputs& inputs, ProductCoster& products)
    : m_inputs(inputs), m_products(products) {}

const DailySeries& ServiceCoster::unitCost(const std::string& airline, const std::string& manual,
                                           const std::string& service) {
    ServiceKey key{airline, manual, service};
    auto found = m_costs.find(key);
    if (found != m_costs.end())
        return found->second;
    // Computed first because the next line moves key into the map.
    DailySeries cost = compute(key);
    return m_costs.emplace(std::move(key), std::move(cost)).first->second;
}

DailySeries ServiceCoster::compute(const ServiceKey& key) {
    const auto& [airline, manualCode, service] = key;
    DailySeries result(m_inputs.range);
    auto manual = m_inputs.manuals.find(ManualKey{airline, manualCode});
    auto lines = m_inputs.services.find(key);
    if (manual == m_inputs.manuals.end() || lines == m_inputs.services.end() || lines->second.empty())
        return result;

    const DayRange range = m_inputs.range;
    // Only valid days start at 0.0; the others stay unknown and the loop below skips them. If the
    // manual is valid on days 2 and 3 and a component is known on days 1 and 2, only day 2 gets a
    // cost.
    for (std::size_t i = 0; i < range.size(); ++i)
        if (manual->second.validOn(range.dayAt(i)))
            result.values[i] = 0.0;

    for (const Component& c : lines->second) {
        const DailySeries& cost =
            m_products.cost(c.product, Measure::AverageNet, PriceBasis::Usable, airline);
        for (std::size_t i = 0; i < result.values.size(); ++i) {
            auto& v = result.values[i];
            if (!v)
                continue;
            if (cost.values[i])
                *v += c.quantity * *cost.values[i];
            else
                v.reset();
        }
    }
    return result;
}

} // namespace evolcusto::appserver::engine
