#pragma once
// What the cost methods share: the argument forms of this remote object's codes, and the series packets.

#include "appserver/engine/Calendar.h"
#include "appserver/seam/Answer.h"
#include "appserver/seam/Args.h"

#include "appserver/data/CostInputsReader.h"
#include "appserver/engine/CostInputs.h"

#include <string>
#include <string_view>
#include <vector>

namespace evolcusto::appserver::methods {

/// A key of exactly `width` characters (UTF-8 characters, not bytes) (branch, airline, manual, leg: the client pads them to width).
std::string exactCode(const seam::Args& a, std::size_t i, std::string_view name, std::size_t width);
/// A non-empty code of at most `width` characters (flight, product, service).
std::string requiredCode(const seam::Args& a, std::size_t i, std::string_view name, std::size_t width);
/// The start and end dates, start not after end, and at most `maxDays` days from the first to the last
/// (both counted): an unbounded range would let one call hold the whole machine's memory.
engine::DayRange dateRange(const seam::Args& a, std::size_t iStart, std::size_t iEnd, std::size_t maxDays);
/// "T" (true) or the empty text (false); anything else is an ArgumentError.
bool allFlag(const seam::Args& a, std::size_t i, std::string_view name);

/// How many UTF-8 characters `s` holds (code widths are in characters, never bytes).
std::size_t characterCount(std::string_view s);

/// At most `n` characters of `s` (whole UTF-8 characters), for texts joined from columns.
std::string fit(std::string_view s, std::size_t n);

/// The order of a series packet's two fields.
enum class SeriesColumns { DateFirst, ValueFirst };

/// Two-field series packet: one row per known day of `s`, its date and its value in the given order.
seam::Answer seriesPacket(const engine::DailySeries& s, const char* dateField, const char* valueField,
                          SeriesColumns order);

/// Has `reader` read every manual the loads name, with the services loaded under it.
void addLoadedManuals(data::CostInputsReader& reader, const std::vector<engine::ServiceLoad>& loads);

} // namespace evolcusto::appserver::methods
