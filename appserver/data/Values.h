#pragma once
// Reading a date cell into the engine's day. Dates travel as "YYYY-MM-DD" text on both backends (see
// db/Database.h and db/IsoDate.h).

#include "appserver/engine/Calendar.h"
#include "db/Database.h"

#include <string_view>

namespace evolcusto::appserver::data {

/// The date of a `YYYY-MM-DD` cell; PostgreSQL may hand a timestamp-looking text, of which only the date
/// part counts. Throws db::Error naming `what` when the cell holds no real date.
engine::Day dayOf(const db::Value& v, const char* what);
/// The same from a cell's text (db::RowView::text).
engine::Day dayOf(std::string_view text, const char* what);

} // namespace evolcusto::appserver::data
