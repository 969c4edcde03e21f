/*
 * Checks the arguments of the cost methods before they reach the data reader or the engine, and
 * shapes the engine's series for the answer. Each argument helper reads by position through Args
 * and throws an ArgumentError naming the argument, so a method that goes on holds usable values.
 * The functions keep no state between calls.
 */
#include "appserver/methods/MethodSupport.h"
#include "appserver/seam/PacketWriter.h"

#include "appserver/seam/Errors.h"

#include <map>
#include <set>

namespace evolcusto::appserver::methods {

using seam::Args;
using seam::ArgumentError;
using seam::FieldType;
using seam::PacketWriter;

std::size_t characterCount(std::string_view s) {
    std::size_t n = 0;
    // Counts the bytes that start a character: UTF-8 continuation bytes have the form 10xxxxxx.
    // "ção" is five bytes but counts as 3.
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string exactCode(const Args& a, std::size_t i, std::string_view name, std::size_t width) {
    std::string s = a.code(i, name, width);
    if (characterCount(s) != width)
        throw ArgumentError(static_cast<int>(i), name,
                            s.empty() ? "não informado"
                                      : "deve ter " + std::to_string(width) + " caracteres");
    return s;
}

std::string requiredCode(const Args& a, std::size_t i, std::string_view name, std::size_t width) {
    std::string s = a.code(i, name, width);
    if (s.empty())
        throw ArgumentError(static_cast<int>(i), name, "não informado");
    return s;
}

engine::DayRange dateRange(const Args& a, std::size_t iStart, std::size_t iEnd, std::size_t maxDays) {
    const engine::Day first = a.date(iStart, "data inicial");
    const engine::Day last = a.date(iEnd, "data final");
    // The order is checked before the size is taken, so the limit is applied to a range that runs
    // forward. With both ends counted, 1 to 10 January is 10 days and passes a limit of 10.
    a.dateOrder(iStart, iEnd);
    const engine::DayRange range{first, last};
    if (range.size() > maxDays)
        throw ArgumentError("Argumentos " + std::to_string(iStart) + " (data inicial) e " +
                            std::to_string(iEnd) + " (data final): período de " + std::to_string(range.size()) +
                            " dias; o limite é de " + std::to_string(maxDays) + " dias.");
    return range;
}

bool allFlag(const Args& a, std::size_t i, std::string_view name) {
    const std::string s = a.code(i, name, 1);
    if (s.empty())
        return false;
    if (s == "T")
        return true;
    throw ArgumentError(static_cast<int>(i), name, "use \"T\" para todos ou deixe vazio");
}

std::string fit(std::string_view s, std::size_t n) {
    std::size_t chars = 0, at = 0;
    // The loop stops only where a new character would begin, so the last one kept has all its
    // bytes. For "ção" and n = 2 it stops at byte 4, giving "çã".
    for (; at < s.size(); ++at) {
        if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) {
            if (chars == n)
                break;
            ++chars;
        }
    }
    return std::string(s.substr(0, at));
}

seam::Answer seriesPacket(const engine::DailySeries& s, const char* dateField, const char* valueField,
                          SeriesColumns order) {
    const bool dateFirst = order == SeriesColumns::DateFirst;
    PacketWriter w;
    if (dateFirst)
        w.field(dateField, FieldType::DateTime).field(valueField, FieldType::Float);
    else
        w.field(valueField, FieldType::Float).field(dateField, FieldType::DateTime);
    for (std::size_t i = 0; i < s.values.size(); ++i) {
        // A day without a value gives no row, but the index still advances, so later values keep
        // their own dates.
        if (!s.values[i])
            continue;
        if (dateFirst)
            w.row(s.range.dayAt(i), *s.values[i]);
        else
            w.row(*s.values[i], s.range.dayAt(i));
    }
    return w.answer();
}

void addLoadedManuals(data::CostInputsReader& reader, const std::vector<engine::ServiceLoad>& loads) {
    // Loads are grouped so that each manual is requested once, with repeated services merged:
    // loads of S1, S2 and S1 under one manual make one addManual call with {S1, S2}.
    std::map<engine::ManualKey, std::set<std::string>> byManual;
    for (const auto& l : loads)
        byManual[{l.airline, l.manual}].insert(l.service);
    for (const auto& [key, services] : byManual)
        reader.addManual(std::get<0>(key), std::get<1>(key), services);
}

} // namespace evolcusto::appserver::methods
