/*
 * Looks up packet fields by name and maps field types to their wire names.
 */
#include "server/DataPacket.h"

namespace evolcusto::server {

int DataPacket::fieldIndex(const QString& name) const {
    // With duplicate names the first match wins; "CODE" and "code" count as the same name.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString typeName(FieldType type) {
    switch (type) {
    case FieldType::String:
        return QStringLiteral("string");
    case FieldType::Float:
        return QStringLiteral("float");
    case FieldType::DateTime:
        return QStringLiteral("datetime");
    case FieldType::Integer:
        return QStringLiteral("integer");
    }
    // Reached only by a value outside the enumeration.
    return QStringLiteral("string");
}

} // namespace evolcusto::server
