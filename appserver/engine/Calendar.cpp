/*
 * Tells whether a series has at least one known day, stopping at the first.
 */
#include "appserver/engine/Calendar.h"

#include <algorithm>

namespace evolcusto::appserver::engine {

bool DailySeries::anyKnown() const {
    return std::any_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
}

} // namespace evolcusto::appserver::engine
