#include "appserver/seam/PacketWriter.h"

#include "db/IsoDate.h"

#include <cmath>
#include <stdexcept>

namespace evolcusto::appserver::seam {

namespace json = boost::json;

PacketWriter& PacketWriter::field(std::string name, FieldType type, std::size_t size) {
    if (!m_rows.empty())
        throw std::logic_error("PacketWriter: field after the first row");
    m_fields.push_back({std::move(name), type, type == FieldType::String ? size : 0});
    return *this;
}

PacketWriter& PacketWriter::row() {
    if (!m_rows.empty() && m_rows.back().get_array().size() != m_fields.size())
        throw std::logic_error("PacketWriter: row with " + std::to_string(m_rows.back().get_array().size()) +
                               " of " + std::to_string(m_fields.size()) + " cells");
    m_rows.emplace_back(json::array{}).get_array().reserve(m_fields.size());
    return *this;
}

PacketWriter& PacketWriter::put(PacketValue v) {
    if (m_rows.empty())
        throw std::logic_error("PacketWriter: add before row");
    auto& r = m_rows.back().get_array();
    if (r.size() >= m_fields.size())
        throw std::logic_error("PacketWriter: more cells than fields");
    const PacketField& f = m_fields[r.size()];
    auto wrong = [&]() -> std::logic_error {
        return std::logic_error("PacketWriter: wrong value type for field " + f.name);
    };

    if (std::holds_alternative<std::monostate>(v)) {
        r.emplace_back(nullptr);
        return *this;
    }
    switch (f.type) {
    case FieldType::String: {
        auto* s = std::get_if<std::string>(&v);
        if (!s)
            throw wrong();
        if (!fitsWidth(f, *s))
            throw std::logic_error("PacketWriter: value longer than field " + f.name);
        r.emplace_back(json::string(*s));
        break;
    }
    case FieldType::Float: {
        double d;
        if (auto* p = std::get_if<double>(&v))
            d = *p;
        else if (auto* i = std::get_if<std::int64_t>(&v))
            d = static_cast<double>(*i);
        else
            throw wrong();
        // JSON has no NaN or infinity: a cost that cannot be computed is a missing value.
        if (std::isfinite(d))
            r.emplace_back(d);
        else
            r.emplace_back(nullptr);
        break;
    }
    case FieldType::Integer: {
        auto* i = std::get_if<std::int64_t>(&v);
        if (!i)
            throw wrong();
        r.emplace_back(*i);
        break;
    }
    case FieldType::DateTime: {
        if (auto* d = std::get_if<std::chrono::sys_days>(&v))
            r.emplace_back(json::string(db::formatIsoDate(*d)));
        else if (auto* s = std::get_if<std::string>(&v); s && db::parseIsoDate(*s))
            r.emplace_back(json::string(*s));
        else
            throw wrong();
        break;
    }
    }
    return *this;
}

json::value PacketWriter::toJson() {
    json::array fields;
    fields.reserve(m_fields.size());
    for (const auto& f : m_fields)
        fields.push_back(json::object{
            {"name", f.name}, {"type", fieldTypeName(f.type)}, {"size", static_cast<std::int64_t>(f.size)}});
    // Rows are checked as they are added; only the last one can still be short.
    if (!m_rows.empty() && m_rows.back().get_array().size() != m_fields.size())
        throw std::logic_error("PacketWriter: incomplete row");
    return json::object{{"fields", std::move(fields)}, {"rows", std::move(m_rows)}};
}

json::value PacketWriter::empty() {
    return json::object{{"fields", json::array{}}, {"rows", json::array{}}};
}

} // namespace evolcusto::appserver::seam
