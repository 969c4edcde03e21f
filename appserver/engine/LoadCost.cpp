/*
 * Turns the service loads a caller has picked into daily figures, taking each unit cost from
 * ServiceCoster. loadCost gives a day's total, kitchenUnitCost a day's average weighted by
 * quantity. They differ on days when a manual is not valid: its unit cost is unknown then, which
 * blanks the day in loadCost, while kitchenUnitCost leaves the row out.
 */
#include "appserver/engine/LoadCost.h"

#include <algorithm>

namespace evolcusto::appserver::engine {

DailySeries loadCost(ServiceCoster& services, std::span<const ServiceLoad> loads, DayRange range) {
    DailySeries result(range);
    if (loads.empty())
        return result;
    // A new series has no known days and the loop skips those, so the sum has to start at 0.0.
    // With no rows the early return leaves the days unknown, not costing zero.
    std::fill(result.values.begin(), result.values.end(), 0.0);
    for (const ServiceLoad& load : loads) {
        const DailySeries& unit = services.unitCost(load.airline, load.manual, load.service);
        for (std::size_t i = 0; i < result.values.size(); ++i) {
            auto& v = result.values[i];
            if (!v)
                continue;
            if (unit.values[i])
                *v += load.quantity * *unit.values[i];
            else
                v.reset();
        }
    }
    return result;
}

DailySeries kitchenUnitCost(ServiceCoster& services, const CostInputs& inputs,
                            std::span<const ServiceLoad> loads) {
    const DayRange range = inputs.range;
    const std::size_t n = range.size();
    std::vector<double> value(n, 0.0), quantity(n, 0.0);
    std::vector<bool> counted(n, false), broken(n, false);

    for (const ServiceLoad& load : loads) {
        auto manual = inputs.manuals.find(ManualKey{load.airline, load.manual});
        if (manual == inputs.manuals.end())
            continue;
        const DailySeries& unit = services.unitCost(load.airline, load.manual, load.service);
        for (std::size_t i = 0; i < n; ++i) {
            // Validity is tested before the unit cost, so an invalid day is not taken for a
            // missing price. With 100 @ 9.70 valid throughout and 300 @ 1.50 valid from day 2, day
            // 1 gives 9.70 and day 2 gives 3.55.
            if (broken[i] || !manual->second.validOn(range.dayAt(i)))
                continue;
            counted[i] = true;
            if (!unit.values[i]) {
                broken[i] = true;
                continue;
            }
            value[i] += load.quantity * *unit.values[i];
            quantity[i] += load.quantity;
        }
    }

    DailySeries result(range);
    for (std::size_t i = 0; i < n; ++i)
        if (counted[i] && !broken[i] && quantity[i] != 0)
            result.values[i] = value[i] / quantity[i];
    return result;
}

} // namespace evolcusto::appserver::engine
