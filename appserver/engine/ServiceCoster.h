#pragma once
// Unit cost of a service under a manual, each (airline, manual, service) computed once per request.
//
// Sum over the service's ITSERVICO lines of QTCOMPONENTE * the component's cost, items and recipes at the
// average net cost "Com Aproveitamento", recipes (and their sub-recipes) in the manual's airline's own
// composition where it has one. Known on the days the manual is valid and every component is known.
// Example: a meal of 1 recipe R (6.50) and 2 items B (0.80 net, 0.5 usable -> 1.60) -> 6.50 + 3.20 = 9.70,
// on the manual's valid days only.

#include "appserver/engine/CostInputs.h"
#include "appserver/engine/ProductCoster.h"

#include <map>

namespace evolcusto::appserver::engine {

class ServiceCoster {
public:
    /// Both must outlive the service coster; the product coster's memo is shared with other users.
    ServiceCoster(const CostInputs& inputs, ProductCoster& products);

    const DailySeries& unitCost(const std::string& airline, const std::string& manual,
                                const std::string& service);

private:
    DailySeries compute(const ServiceKey& key);

    const CostInputs& m_inputs;
    ProductCoster& m_products;
    std::map<ServiceKey, DailySeries> m_costs;
};

} // namespace evolcusto::appserver::engine
