/*
 * Maps packet field types to their text names and back, and checks text against a field's width.
 */
#include "appserver/seam/Packet.h"

namespace evolcusto::appserver::seam {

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
    // Compares with fieldTypeName() so that both directions share one spelling; case counts, and
    // "String" finds nothing.
    for (auto t : {FieldType::String, FieldType::Float, FieldType::DateTime, FieldType::Integer})
        if (name == fieldTypeName(t))
            return t;
    return std::nullopt;
}

bool fitsWidth(const PacketField& field, std::string_view text) {
    // Size 0 means no limit, so the text is not even counted.
    if (field.size == 0)
        return true;
    std::size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80; // every byte but a continuation byte starts a character
    return characters <= field.size;
}

} // namespace evolcusto::appserver::seam
