/*
 * Appends a packet's JSON to one string as the calls arrive. The order is the fields, then row()
 * followed by one cell per field, and toText() at the end; m_rows and m_cells record how far that
 * has come, and a call out of order throws std::logic_error. The header waits for the first row,
 * or for toText() when there is none, since fields may be added until then. Each add checks its
 * value before beginCell() touches the text, which is what keeps a refused cell from leaving a
 * trace.
 */
#include "appserver/seam/PacketWriter.h"

#include "db/IsoDate.h"
#include "db/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace evolcusto::appserver::seam {

PacketWriter& PacketWriter::field(std::string name, FieldType type, std::size_t size) {
    // Once a row has started, the field list is already in m_text and can no longer grow.
    if (m_rows != 0)
        throw std::logic_error("PacketWriter: field after the first row");
    m_fields.push_back({std::move(name), type, type == FieldType::String ? size : 0});
    return *this;
}

// Leaves the text open inside the rows list, ending in `"rows":[`. It also gives m_lastNumbers one
// blank entry per field, which writeDouble() indexes by column.
void PacketWriter::writeHeader() {
    m_text += R"({"fields":[)";
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const PacketField& f = m_fields[i];
        m_text += i ? R"(,{"name":)" : R"({"name":)";
        db::appendJsonString(m_text, f.name);
        m_text += R"(,"type":")";
        m_text += fieldTypeName(f.type);
        m_text += R"(","size":)";
        char digits[24];
        m_text.append(digits, std::to_chars(digits, digits + sizeof digits, f.size).ptr);
        m_text += '}';
    }
    m_text += R"(],"rows":[)";
    m_lastNumbers.assign(m_fields.size(), LastNumber{});
}

PacketWriter& PacketWriter::row() {
    // Looks back at the row before this one; the last row has no successor and is checked in
    // toText().
    if (m_rows != 0 && m_cells != m_fields.size())
        throw std::logic_error("PacketWriter: row with " + std::to_string(m_cells) + " of " +
                               std::to_string(m_fields.size()) + " cells");
    if (m_rows == 0)
        writeHeader();
    // The first row only opens its bracket; each later one also closes the row before it. The last
    // bracket is left to toText().
    m_text += m_rows++ ? "],[" : "[";
    m_cells = 0;
    return *this;
}

const PacketField& PacketWriter::nextField() const {
    if (m_rows == 0)
        throw std::logic_error("PacketWriter: add before row");
    if (m_cells >= m_fields.size())
        throw std::logic_error("PacketWriter: more cells than fields");
    return m_fields[m_cells];
}

// Call it only after the checks that can throw, and after reading m_cells if the column is still
// needed, because it moves m_cells on.
void PacketWriter::beginCell() {
    if (m_cells++)
        m_text += ',';
}

namespace {

std::logic_error wrongType(const PacketField& f) {
    return std::logic_error("PacketWriter: wrong value type for field " + f.name);
}

} // namespace

PacketWriter& PacketWriter::addNull() {
    nextField();
    beginCell();
    m_text += "null";
    return *this;
}

PacketWriter& PacketWriter::addNulls(std::size_t n) {
    if (n == 0)
        return *this;
    // Called for its check alone: it throws when no row is open or the row is full.
    nextField();
    if (m_cells + n > m_fields.size())
        throw std::logic_error("PacketWriter: more cells than fields");
    // One ",null" per cell, the first without its comma when it opens the row.
    constexpr std::string_view kNull = ",null";
    // Three nulls opening a row come out as `null,null,null`; after an earlier cell they are
    // `,null,null,null`.
    const std::size_t first = m_cells == 0 ? 1 : 0;
    m_text.append(kNull.substr(first));
    for (std::size_t i = 1; i < n; ++i)
        m_text.append(kNull);
    m_cells += n;
    return *this;
}

PacketWriter& PacketWriter::addText(std::string_view s) {
    const PacketField& f = nextField();
    // A String field takes text within its width; a DateTime field takes only text that parses as
    // a date; the other types refuse text.
    if (f.type == FieldType::String) {
        if (!fitsWidth(f, s))
            throw std::logic_error("PacketWriter: value longer than field " + f.name);
    } else if (f.type != FieldType::DateTime || !db::parseIsoDate(s)) {
        throw wrongType(f);
    }
    beginCell();
    db::appendJsonString(m_text, s);
    return *this;
}

void PacketWriter::writeDouble(double d, std::size_t column) {
    // JSON has no NaN or infinity: a cost that cannot be computed is a missing value.
    if (!std::isfinite(d)) {
        m_text += "null";
        return;
    }
    // "-0" would read back as the integer 0: a fraction keeps the sign for readers that keep it.
    if (d == 0 && std::signbit(d)) {
        m_text += "-0.0";
        return;
    }
    // `column` is passed in because beginCell() has already advanced m_cells.
    LastNumber& last = m_lastNumbers[column];
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    // The size test matters for 0.0, whose bits are all zero just like a blank entry's: without it
    // the first 0.0 of a column would append no text at all.
    if (last.size == 0 || last.bits != bits) {
        // The shortest text that reads back as the same double, e.g. 12.5, 0.1, 1e+21, 5e-324.
        const char* end = std::to_chars(last.text, last.text + sizeof last.text, d).ptr;
        last.size = static_cast<std::uint8_t>(end - last.text);
        last.bits = bits;
    }
    m_text.append(last.text, last.size);
}

PacketWriter& PacketWriter::add(double v) {
    const PacketField& f = nextField();
    if (f.type != FieldType::Float)
        throw wrongType(f);
    const std::size_t column = m_cells;
    beginCell();
    writeDouble(v, column);
    return *this;
}

PacketWriter& PacketWriter::add(std::int64_t v) {
    const PacketField& f = nextField();
    if (f.type != FieldType::Float && f.type != FieldType::Integer)
        throw wrongType(f);
    const std::size_t column = m_cells;
    beginCell();
    // An integer in a Float field goes through the double path, so 5 is written as `5`, and beyond
    // 2^53 it may be rounded.
    if (f.type == FieldType::Float) {
        writeDouble(static_cast<double>(v), column);
    } else {
        char digits[24];
        m_text.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    }
    return *this;
}

PacketWriter& PacketWriter::add(std::chrono::sys_days d) {
    const PacketField& f = nextField();
    if (f.type != FieldType::DateTime)
        throw wrongType(f);
    // Formatted before beginCell(), so that a throw here leaves neither a stray comma nor a
    // counted cell.
    const std::string text = db::formatIsoDate(d); // throws for a year outside 0000-9999
    beginCell();
    m_text += '"';
    m_text += text;
    m_text += '"';
    return *this;
}

std::string PacketWriter::toText() {
    // Rows are checked as they are added; only the open one can still be short.
    if (m_rows != 0 && m_cells != m_fields.size())
        throw std::logic_error("PacketWriter: incomplete row");
    // Without rows the header is still missing and no row bracket is open; otherwise the last row
    // has to be closed before the list.
    if (m_rows == 0)
        writeHeader();
    else
        m_text += ']';
    m_text += "]}";
    // Back to the state before the first row: the next row() writes the header again from the kept
    // fields.
    m_rows = 0;
    m_cells = 0;
    std::string text = std::move(m_text);
    // A moved-from string has unspecified contents, and the next packet is appended to this one.
    m_text.clear();
    return text;
}

Answer PacketWriter::empty() {
    return Answer::fromText(R"({"fields":[],"rows":[]})");
}

} // namespace evolcusto::appserver::seam
