/*
 * Turns a received JSON object into typed, read-only cell access. The constructor reads the field
 * list first, because the row check needs each field's type and width, then tests the rows cell by
 * cell; after that the accessors only compare the column's type, check the indexes and convert.
 * Rows are not copied: m_rows points into the caller's packet, while the field descriptions are
 * the reader's own. A fault in the packet or in how a field is asked for goes through fail(),
 * whereas an index out of range is a std::out_of_range.
 */
#include "appserver/seam/PacketReader.h"

#include "appserver/seam/Errors.h"
#include "db/IsoDate.h"

#include <cmath>
#include <stdexcept>

namespace evolcusto::appserver::seam {

namespace json = boost::json;

namespace {

// Folds ASCII letters only, so `DtCustoMa` equals `DTCUSTOMA` whatever the locale; the bytes of an
// accented UTF-8 letter must match exactly.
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

// A field's "size": a non-negative integer.
std::optional<std::size_t> widthOf(const json::value& v) {
    // A double is refused here even without a fraction: 10 is a width, 10.0 is not.
    if (v.is_int64() && v.get_int64() >= 0)
        return static_cast<std::size_t>(v.get_int64());
    if (v.is_uint64())
        return static_cast<std::size_t>(v.get_uint64());
    return std::nullopt;
}

// Null, or a value of the field's type (and width). An integer may come as a double without a fraction,
// as some JSON writers send whole numbers, within the range a double holds exactly.
bool cellFits(const PacketField& f, const json::value& v) {
    if (v.is_null())
        return true;
    switch (f.type) {
    case FieldType::String:
        return v.is_string() && fitsWidth(f, v.get_string());
    case FieldType::Float:
        return v.is_number();
    case FieldType::Integer:
        // Boost.JSON may hold a whole number as int64, uint64 or double, so all three are tried.
        // The uint64 limit keeps integer() from meeting a number it cannot return. Among doubles
        // 3.0 passes and 3.5 does not; 9.0e15 lies just under 2^53 (9007199254740992), beyond
        // which neighbouring integers share a double.
        return v.is_int64() || (v.is_uint64() && v.get_uint64() <= std::uint64_t(INT64_MAX)) ||
               (v.is_double() && std::trunc(v.get_double()) == v.get_double() &&
                std::fabs(v.get_double()) < 9.0e15);
    case FieldType::DateTime:
        return v.is_string() && db::parseIsoDate(v.get_string()).has_value();
    }
    return false;
}

} // namespace

// Never returns, which the callers rely on: they use the pointer or optional they have just tested
// without an else branch.
void PacketReader::fail(const std::string& problem) const {
    throw ArgumentError(static_cast<int>(m_argIndex), m_argName, problem);
}

PacketReader::PacketReader(const json::object& packet, std::size_t argIndex, std::string_view argName)
    : m_argIndex(argIndex), m_argName(argName) {
    const auto* fields = packet.if_contains("fields");
    const auto* rows = packet.if_contains("rows");
    if (!fields || !fields->is_array() || !rows || !rows->is_array())
        fail("pacote sem as listas \"fields\" e \"rows\"");
    // Must come before checkRows(), which measures each row against m_fields.
    readFields(fields->get_array());
    m_rows = &rows->get_array();
    checkRows();
}

void PacketReader::readFields(const json::array& fields) {
    for (const auto& fv : fields) {
        const auto* fo = fv.if_object();
        // An entry that is not an object leaves both pointers null, so the one test below covers
        // it as well.
        const auto* name = fo ? fo->if_contains("name") : nullptr;
        const auto* type = fo ? fo->if_contains("type") : nullptr;
        // The name may be what is missing, so the message gives a position counted from 1: after
        // two good fields, the next bad one is `campo 3`.
        if (!name || !name->is_string() || name->get_string().empty() || !type || !type->is_string())
            fail("campo " + std::to_string(m_fields.size() + 1) + " sem nome ou tipo");
        const std::string fieldName(name->get_string());
        auto t = parseFieldType(type->get_string());
        if (!t)
            fail("campo " + fieldName + " de tipo desconhecido");
        std::size_t size = 0;
        if (const auto* sz = fo->if_contains("size")) {
            const auto width = widthOf(*sz);
            if (!width)
                fail("campo " + fieldName + " com tamanho inválido");
            size = *width;
        }
        // Compared without case, like every lookup: with both `Custo` and `CUSTO` accepted,
        // findField() could only ever reach the first.
        if (findField(fieldName))
            fail("campo " + fieldName + " repetido");
        // A size sent for another type still has to be a valid width, but is then stored as 0, as
        // PacketField promises.
        m_fields.push_back({fieldName, *t, *t == FieldType::String ? size : 0});
    }
}

void PacketReader::checkRows() const {
    for (std::size_t r = 0; r < m_rows->size(); ++r) {
        const auto* row = (*m_rows)[r].if_array();
        // Exact width, so cell() can index any row by any field. With an empty field list only
        // empty rows pass.
        if (!row || row->size() != m_fields.size())
            fail("linha " + std::to_string(r + 1) + " não tem " + std::to_string(m_fields.size()) +
                 " valores");
        for (std::size_t c = 0; c < m_fields.size(); ++c)
            if (!cellFits(m_fields[c], (*row)[c]))
                fail("valor inválido na linha " + std::to_string(r + 1) + ", campo " + m_fields[c].name);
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
    // get_array() needs no test of its own: checkRows() has proved that each row is an array as
    // long as m_fields.
    return (*m_rows)[row].get_array()[col];
}

// `orInteger` lets number() read an Integer field too. The column is tested here because the
// accessors call this before cell(), and m_fields is indexed at once.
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
    // A Float cell sent as 12 is held as an integer, not a double, so the value is converted
    // rather than fetched with get_double().
    return v.to_number<double>();
}

std::optional<std::int64_t> PacketReader::integer(std::size_t row, std::size_t col) const {
    expectType(col, FieldType::Integer);
    const auto& v = cell(row, col);
    if (v.is_null())
        return std::nullopt;
    // cellFits() let through only doubles without a fraction and below 9.0e15 in size, so the cast
    // neither truncates nor overflows.
    if (v.is_double())
        return static_cast<std::int64_t>(v.get_double());
    return v.to_number<std::int64_t>();
}

std::optional<std::chrono::sys_days> PacketReader::date(std::size_t row, std::size_t col) const {
    expectType(col, FieldType::DateTime);
    const auto& v = cell(row, col);
    if (v.is_null())
        return std::nullopt;
    // The same parse succeeded in checkRows(), so an empty result from date() means a null cell.
    return db::parseIsoDate(v.get_string());
}

} // namespace evolcusto::appserver::seam
