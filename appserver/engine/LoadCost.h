#pragma once
// Costs of services loaded on flights: a leg, an airline and the whole kitchen.
//
// Leg cost under a manual: sum over the leg's SERVICOVOO rows of QTSERVICO * service unit cost.
// Airline cost under a manual: the same sum over all the airline's legs at the branch under that manual.
// Both are `loadCost` over the rows the caller selected; known on a day only when every term is, and never
// over no rows at all. Example: 120 meals at 9.70 + 120 drinks at 1.25 -> 1314.00.
//
// Kitchen unit cost: over the rows whose manual is valid that day, sum(QTSERVICO * unit cost) /
// sum(QTSERVICO), the average cost of one service unit. Known when at least one row counts, every counted
// term is known and the quantities do not sum to zero. Example: 100 @ 9.70 and 300 @ 1.50 -> 1420 / 400
// = 3.55.

#include "appserver/engine/CostInputs.h"
#include "appserver/engine/ServiceCoster.h"

#include <span>

namespace evolcusto::appserver::engine {

DailySeries loadCost(ServiceCoster& services, std::span<const ServiceLoad> loads, DayRange range);

/// `loads` are the rows of the manuals that take part (type "M"); each row counts on its manual's valid days.
DailySeries kitchenUnitCost(ServiceCoster& services, const CostInputs& inputs,
                            std::span<const ServiceLoad> loads);

} // namespace evolcusto::appserver::engine
