#pragma once
// A data packet as the cost server sends it: field definitions and rows of values.
// Callers may rely on: one QVariant per field in every row; a null value is an invalid/null QVariant;
// datetime values are QDate, float values double, integer values qint64, string values QString.

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace evolcusto::server {

enum class FieldType { String, Float, DateTime, Integer };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // width of a string field, 0 otherwise

    bool operator==(const FieldDef&) const = default;
};

struct DataPacket {
    QList<FieldDef> fields;
    QList<QVariantList> rows;

    // Index of the field with that name (case-insensitive), -1 when absent.
    int fieldIndex(const QString& name) const;
    bool isEmpty() const { return rows.isEmpty(); }

    bool operator==(const DataPacket&) const = default;
};

// The wire name of a type ("string", "float", "datetime", "integer").
QString typeName(FieldType type);

} // namespace evolcusto::server

Q_DECLARE_METATYPE(evolcusto::server::DataPacket)
