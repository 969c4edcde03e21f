#pragma once
// Calendar dates as `YYYY-MM-DD` text, the one form dates take in the database, in SQL parameters and in
// the server's JSON. Used by the database layer and by every part of the cost server.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace evolcusto::db {

/// Exactly `YYYY-MM-DD` (ten characters, digits where digits go) naming a real calendar date, else
/// nullopt: "2025-02-29", "2025-1-05" and "2025-01-05 00:00" are all nullopt.
std::optional<std::chrono::sys_days> parseIsoDate(std::string_view text);

/// `YYYY-MM-DD` with its leading zeros ("0999-12-31"). Throws std::out_of_range for a date outside the
/// years 0000 to 9999, which have no such form.
std::string formatIsoDate(std::chrono::sys_days day);

} // namespace evolcusto::db
