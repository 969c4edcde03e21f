#include "appserver/seam/Packet.h"

#include "appserver/seam/Errors.h"
#include "db/IsoDate.h"

#include <boost/json/array.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace evolcusto::appserver::seam {

namespace json = boost::json;
using db::formatIsoDate;
using db::parseIsoDate;

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

std::string_view fieldTypeName(FieldType t) {
    switch (t) {
    case FieldType::String:
        return "string";
    case FieldType::Float:
        return "float";
    case FieldType::DateTime:
        return "datetime";
    case FieldType::Integer:
        return "integer";
    }
    return "string";
}

std::optional<FieldType> parseFieldType(std::string_view name) {
    for (auto t : {FieldType::String, FieldType::Float, FieldType::DateTime, FieldType::Integer})
        if (name == fieldTypeName(t))
            return t;
    return std::nullopt;
}

// ---- writer ----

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
        if (f.size > 0 && characters(*s) > f.size)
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
            r.emplace_back(json::string(formatIsoDate(*d)));
        else if (auto* s = std::get_if<std::string>(&v); s && parseIsoDate(*s))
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

// ---- reader ----

void PacketReader::fail(const std::string& problem) const {
    throw ArgumentError(static_cast<int>(m_argIndex), m_argName, problem);
}

PacketReader::PacketReader(const json::object& packet, std::size_t argIndex, std::string_view argName)
    : m_packet(packet), m_argIndex(argIndex), m_argName(argName) {
    const auto* fields = packet.if_contains("fields");
    const auto* rows = packet.if_contains("rows");
    if (!fields || !fields->is_array() || !rows || !rows->is_array())
        fail("pacote sem as listas \"fields\" e \"rows\"");

    for (const auto& fv : fields->get_array()) {
        const auto* fo = fv.if_object();
        const auto* name = fo ? fo->if_contains("name") : nullptr;
        const auto* type = fo ? fo->if_contains("type") : nullptr;
        if (!name || !name->is_string() || name->get_string().empty() || !type || !type->is_string())
            fail("campo " + std::to_string(m_fields.size() + 1) + " sem nome ou tipo");
        auto t = parseFieldType(type->get_string());
        if (!t)
            fail("campo " + std::string(name->get_string()) + " de tipo desconhecido");
        std::size_t size = 0;
        if (const auto* sz = fo->if_contains("size")) {
            if (sz->is_int64() && sz->get_int64() >= 0)
                size = static_cast<std::size_t>(sz->get_int64());
            else if (sz->is_uint64())
                size = static_cast<std::size_t>(sz->get_uint64());
            else
                fail("campo " + std::string(name->get_string()) + " com tamanho inválido");
        }
        if (findField(name->get_string()))
            fail("campo " + std::string(name->get_string()) + " repetido");
        m_fields.push_back({std::string(name->get_string()), *t, *t == FieldType::String ? size : 0});
    }

    m_rows = &rows->get_array();
    for (std::size_t r = 0; r < m_rows->size(); ++r) {
        const auto* row = (*m_rows)[r].if_array();
        if (!row || row->size() != m_fields.size())
            fail("linha " + std::to_string(r + 1) + " não tem " + std::to_string(m_fields.size()) +
                 " valores");
        for (std::size_t c = 0; c < m_fields.size(); ++c) {
            const auto& v = (*row)[c];
            const auto& f = m_fields[c];
            if (v.is_null())
                continue;
            bool ok = false;
            switch (f.type) {
            case FieldType::String:
                ok = v.is_string() && (f.size == 0 || characters(v.get_string()) <= f.size);
                break;
            case FieldType::Float:
                ok = v.is_number();
                break;
            case FieldType::Integer:
                ok = v.is_int64() || (v.is_uint64() && v.get_uint64() <= std::uint64_t(INT64_MAX)) ||
                     (v.is_double() && std::trunc(v.get_double()) == v.get_double() &&
                      std::fabs(v.get_double()) < 9.0e15);
                break;
            case FieldType::DateTime:
                ok = v.is_string() && parseIsoDate(v.get_string()).has_value();
                break;
            }
            if (!ok)
                fail("valor inválido na linha " + std::to_string(r + 1) + ", campo " + f.name);
        }
    }
}

std::optional<std::size_t> PacketReader::findField(std::string_view name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (sameName(m_fields[i].name, name))
            return i;
    return std::nullopt;
}

std::size_t PacketReader::fieldIndex(std::string_view name) const {
    auto i = findField(name);
    if (!i)
        fail("pacote sem o campo " + std::string(name));
    return *i;
}

const json::value& PacketReader::cell(std::size_t row, std::size_t col) const {
    if (row >= m_rows->size() || col >= m_fields.size())
        throw std::out_of_range("PacketReader: cell out of range");
    return (*m_rows)[row].get_array()[col];
}

void PacketReader::expectType(std::size_t col, FieldType want, bool orInteger) const {
    if (col >= m_fields.size())
        throw std::out_of_range("PacketReader: field out of range");
    const auto t = m_fields[col].type;
    if (t != want && !(orInteger && t == FieldType::Integer))
        fail("campo " + m_fields[col].name + " deveria ser do tipo " + std::string(fieldTypeName(want)));
}

bool PacketReader::isNull(std::size_t row, std::size_t col) const {
    return cell(row, col).is_null();
}

std::optional<std::string> PacketReader::text(std::size_t row, std::size_t col) const {
    expectType(col, FieldType::String);
    const auto& v = cell(row, col);
    if (v.is_null())
        return std::nullopt;
    return std::string(v.get_string());
}

std::optional<double> PacketReader::number(std::size_t row, std::size_t col) const {
    expectType(col, FieldType::Float, true);
    const auto& v = cell(row, col);
    if (v.is_null())
        return std::nullopt;
    return v.to_number<double>();
}

std::optional<std::int64_t> PacketReader::integer(std::size_t row, std::size_t col) const {
    expectType(col, FieldType::Integer);
    const auto& v = cell(row, col);
    if (v.is_null())
        return std::nullopt;
    if (v.is_double())
        return static_cast<std::int64_t>(v.get_double());
    return v.to_number<std::int64_t>();
}

std::optional<std::chrono::sys_days> PacketReader::date(std::size_t row, std::size_t col) const {
    expectType(col, FieldType::DateTime);
    const auto& v = cell(row, col);
    if (v.is_null())
        return std::nullopt;
    return parseIsoDate(v.get_string());
}

} // namespace evolcusto::appserver::seam
