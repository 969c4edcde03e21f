#include "appserver/methods/MethodSupport.h"
#include "appserver/seam/PacketWriter.h"

#include "appserver/seam/Errors.h"

namespace evolcusto::appserver::methods {

using seam::Args;
using seam::ArgumentError;
using seam::FieldType;
using seam::PacketWriter;

std::string exactCode(const Args& a, std::size_t i, std::string_view name, std::size_t width) {
    std::string s = a.code(i, name, width);
    if (s.size() != width)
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

engine::DayRange dateRange(const Args& a, std::size_t iStart, std::size_t iEnd) {
    const engine::Day first = a.date(iStart, "data inicial");
    const engine::Day last = a.date(iEnd, "data final");
    a.dateOrder(iStart, iEnd);
    return {first, last};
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
    for (; at < s.size(); ++at) {
        if ((static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) {
            if (chars == n)
                break;
            ++chars;
        }
    }
    return std::string(s.substr(0, at));
}

boost::json::value seriesPacket(const engine::DailySeries& s, const char* dateField, const char* valueField,
                                SeriesColumns order) {
    const bool dateFirst = order == SeriesColumns::DateFirst;
    PacketWriter w;
    if (dateFirst)
        w.field(dateField, FieldType::DateTime).field(valueField, FieldType::Float);
    else
        w.field(valueField, FieldType::Float).field(dateField, FieldType::DateTime);
    for (std::size_t i = 0; i < s.values.size(); ++i) {
        if (!s.values[i])
            continue;
        if (dateFirst)
            w.row(s.range.dayAt(i), *s.values[i]);
        else
            w.row(*s.values[i], s.range.dayAt(i));
    }
    return w.toJson();
}

} // namespace evolcusto::appserver::methods
