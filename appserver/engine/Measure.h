#pragma once
// The four item cost measures and the price basis under which items are priced.

#include <array>
#include <cstddef>

namespace evolcusto::appserver::engine {

/// Last-purchase or average cost, net or gross. The order is the order of the product packets' fields
/// (`VRCUSTOCOMLIQ`, `VRCUSTOCOMBRU`, `VRCUSTOMEDLIQ`, `VRCUSTOMEDBRU`).
enum class Measure : std::size_t { LastNet = 0, LastGross = 1, AverageNet = 2, AverageGross = 3 };

inline constexpr std::array<Measure, 4> allMeasures{Measure::LastNet, Measure::LastGross, Measure::AverageNet,
                                                    Measure::AverageGross};

/// "Com Aproveitamento" prices a usable unit of a purchased item (cost / VRAPROVEIT);
/// "Sem Aproveitamento" prices it as bought.
enum class PriceBasis { AsBought, Usable };

} // namespace evolcusto::appserver::engine
