#pragma once
// The data packet every method answers with, and that the Set methods receive back:
//   {"fields":[{"name":"DTCUSTOMA","type":"datetime","size":0},...],"rows":[["2025-01-01",12.5],...]}
// A field has a name, a type and, for a string field, a width in characters (0: no limit); a row holds one
// cell per field, null or of the field's type; a datetime cell is `YYYY-MM-DD` text. PacketWriter
// (appserver/seam/PacketWriter.h) builds one, PacketReader (appserver/seam/PacketReader.h) checks one
// received.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace evolcusto::appserver::seam {

enum class FieldType { String, Float, DateTime, Integer };

struct PacketField {
    std::string name;
    FieldType type = FieldType::String;
    std::size_t size = 0; // width of a string field, 0 otherwise
};

std::string_view fieldTypeName(FieldType t);
std::optional<FieldType> parseFieldType(std::string_view name);
/// True when `text` (UTF-8) fits the field's width: at most `size` characters, any length when 0.
bool fitsWidth(const PacketField& field, std::string_view text);

} // namespace evolcusto::appserver::seam
