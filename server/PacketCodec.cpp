/*
 * Turns a DataPacket into the wire's JSON object and back. Cells carry no names: position i of a
 * row belongs to field i, so both directions walk the rows in the order of the field list. Writing
 * turns what it cannot express into null, while reading is strict and stops at the first mismatch
 * with a ServerError, leaving the caller no partial packet.
 */
#include "server/PacketCodec.h"
#include "server/ServerError.h"

#include <QJsonArray>
#include <cmath>
#include <optional>

namespace evolcusto::server {

namespace {

[[noreturn]] void fail(const QString& what) {
    throw packetError(what);
}

// Matches against typeName, the same function packetToJson writes with, so the two directions
// cannot drift apart in spelling. A new FieldType must also join this list, or packets using it
// would be written but refused on reading.
std::optional<FieldType> typeFromName(const QString& name) {
    for (FieldType t : {FieldType::String, FieldType::Float, FieldType::DateTime, FieldType::Integer})
        if (typeName(t) == name)
            return t;
    return std::nullopt;
}

QJsonValue encodeValue(const QVariant& value, FieldType type) {
    // Comes before the switch because a null QVariant would otherwise convert to "" or 0 and lose
    // its nullness on the wire.
    if (!value.isValid() || value.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Float:
        return value.toDouble();
    case FieldType::Integer:
        return value.toLongLong();
    case FieldType::DateTime: {
        // Only the day travels: a QDateTime of 2025-01-05 14:30 is written as "2025-01-05".
        const QDate date =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        if (!date.isValid())
            return QJsonValue(QJsonValue::Null);
        return date.toString(Qt::ISODate);
    }
    }
    return QJsonValue(QJsonValue::Null);
}

// Adds one cell of the packet's rows, checked against its field.
void decodeValue(const QJsonValue& value, const FieldDef& field, int row, PacketRows& rows) {
    // Null is accepted for every field type, and still adds a cell so the columns stay equally
    // long.
    if (value.isNull()) {
        rows.appendNull();
        return;
    }
    const auto where = [&] { return QStringLiteral("linha %1, campo %2").arg(row + 1).arg(field.name); };
    switch (field.type) {
    case FieldType::String:
        if (!value.isString())
            fail(where() + QStringLiteral(" não é texto"));
        rows.appendString(value.toString());
        return;
    case FieldType::Float:
        if (!value.isDouble())
            fail(where() + QStringLiteral(" não é número"));
        rows.appendDouble(value.toDouble());
        return;
    case FieldType::Integer: {
        const double d = value.toDouble();
        if (!value.isDouble() || std::floor(d) != d)
            fail(where() + QStringLiteral(" não é inteiro"));
        rows.appendInteger(static_cast<qint64>(d));
        return;
    }
    case FieldType::DateTime: {
        const QString text = value.toString();
        // The first ten characters must be the day and an eleventh, if present, must be 'T':
        // "2025-01-05T14:30:00" gives 2025-01-05, "2025-01-05 14:30" is refused. What follows the
        // 'T' is not read.
        QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (!value.isString() || !date.isValid() || (text.size() > 10 && text.at(10) != QLatin1Char('T')))
            fail(where() + QStringLiteral(" não é data (\"%1\")").arg(text));
        rows.appendDate(date);
        return;
    }
    }
}

} // namespace

ServerError packetError(const QString& what) {
    return ServerError(ServerError::Kind::Packet, 0,
                       QStringLiteral("Pacote de dados inválido do servidor de custos: %1.").arg(what));
}

QJsonObject packetToJson(const DataPacket& packet) {
    QJsonArray fields;
    for (const FieldDef& f : packet.fields)
        fields.append(QJsonObject{{"name", f.name}, {"type", typeName(f.type)}, {"size", f.size}});
    QJsonArray rows;
    for (qsizetype r = 0; r < packet.rows.size(); ++r) {
        QJsonArray out;
        for (int i = 0; i < packet.fields.size(); ++i)
            out.append(encodeValue(packet.rows.value(r, i), packet.fields[i].type));
        rows.append(out);
    }
    return QJsonObject{{"fields", fields}, {"rows", rows}};
}

DataPacket packetFromJson(const QJsonValue& json) {
    if (!json.isObject())
        fail(QStringLiteral("a resposta não é um objeto"));
    const QJsonObject object = json.toObject();
    if (!object.value("fields").isArray() || !object.value("rows").isArray())
        fail(QStringLiteral("faltam \"fields\" ou \"rows\""));

    DataPacket packet;
    for (const auto& f : object.value("fields").toArray()) {
        // An element that is not an object becomes an empty one here, and so fails below as a
        // field without a name.
        const QJsonObject o = f.toObject();
        const QString name = o.value("name").toString();
        const auto type = typeFromName(o.value("type").toString());
        if (name.isEmpty())
            fail(QStringLiteral("um campo sem nome"));
        if (!type)
            fail(QStringLiteral("o campo %1 tem tipo desconhecido \"%2\"")
                     .arg(name, o.value("type").toString()));
        packet.fields.append(FieldDef{name, *type, o.value("size").toInt()});
    }

    const QJsonArray rows = object.value("rows").toArray();
    packet.rows.reserve(rows.size());
    packet.rows.beginColumns(packet.fields.size());
    for (int r = 0; r < rows.size(); ++r) {
        if (!rows[r].isArray())
            fail(QStringLiteral("a linha %1 não é uma lista").arg(r + 1));
        const QJsonArray values = rows[r].toArray();
        // Checked before any cell is decoded, since the loop below indexes packet.fields by the
        // cell's position and endRow needs one cell in each column.
        if (values.size() != packet.fields.size())
            fail(QStringLiteral("a linha %1 tem %2 valores para %3 campos")
                     .arg(r + 1)
                     .arg(values.size())
                     .arg(packet.fields.size()));
        for (int i = 0; i < values.size(); ++i)
            decodeValue(values[i], packet.fields[i], r, packet.rows);
        packet.rows.endRow();
    }
    return packet;
}

} // namespace evolcusto::server
