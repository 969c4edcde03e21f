#pragma once
// Converting database cells to the engine's values and back. Dates travel as "YYYY-MM-DD" text on both
// backends (see db/Database.h).

#include "appserver/engine/Calendar.h"
#include "db/Database.h"

#include <string>

namespace evolcusto::appserver::data {

std::string isoDate(engine::Day d);
/// Throws db::Error naming `what` when the cell is not a real `YYYY-MM-DD` date.
engine::Day dayOf(const db::Value& v, const char* what);
/// A number, or `fallback` when the cell is null.
double numberOr(const db::Value& v, double fallback);

} // namespace evolcusto::appserver::data
