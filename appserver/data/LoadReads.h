#pragma once
// The services loaded on flights (SERVICOVOO) that the leg, airline and kitchen figures sum over.

#include "appserver/engine/CostInputs.h"
#include "db/Database.h"

#include <string>
#include <vector>

namespace evolcusto::appserver::data {

/// One leg's rows under a manual.
std::vector<engine::ServiceLoad> readLegLoads(db::Database& db, const std::string& branch,
                                              const std::string& airline, const std::string& manual,
                                              const std::string& flight, const std::string& leg);

/// All the airline's rows at the branch under a manual.
std::vector<engine::ServiceLoad> readAirlineLoads(db::Database& db, const std::string& branch,
                                                  const std::string& airline, const std::string& manual);

/// The rows of every manual of type "M" of the airlines the branch serves (CIAFILI) whose validity meets
/// [first, last].
std::vector<engine::ServiceLoad> readKitchenLoads(db::Database& db, const std::string& branch,
                                                  engine::DayRange range);

} // namespace evolcusto::appserver::data
