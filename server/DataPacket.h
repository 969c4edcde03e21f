#pragma once
// A data packet as the cost server sends it: field definitions and rows of values.
// Callers may rely on: one value per field in every row; a null value is an invalid/null QVariant;
// datetime values are QDate, float values double, integer values qint64, string values QString.
//
// The rows are kept by column, each in storage of its own type (doubles, 64-bit integers, days, one
// text buffer per column with the end of each cell), not as a QVariant per cell: a packet of many small
// cells then takes a small multiple of its size on the wire instead of tens of times it. A value is made
// when it is asked for. Copies share the storage until one of them changes (as Qt's containers do).

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace evolcusto::server {

enum class FieldType { String, Float, DateTime, Integer };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // width of a string field, 0 otherwise

    bool operator==(const FieldDef&) const = default;
};

class PacketRows;

/// One row of a packet, read in place. Valid on its own: it keeps the storage it reads alive.
class PacketRow {
public:
    /// The value of a column; null outside the row.
    QVariant value(qsizetype column) const;
    QVariant operator[](qsizetype column) const { return value(column); }
    QVariant at(qsizetype column) const { return value(column); }
    qsizetype size() const;
    operator QVariantList() const; // NOLINT(google-explicit-constructor): rows read as lists where they were

private:
    friend class PacketRows;
    struct Data;
    PacketRow(std::shared_ptr<const Data> data, qsizetype row) : m_data(std::move(data)), m_row(row) {}
    std::shared_ptr<const Data> m_data;
    qsizetype m_row;
};

/// The rows of a packet, by column (see above).
class PacketRows {
public:
    PacketRows() = default;
    PacketRows(std::initializer_list<QVariantList> rows);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    qsizetype columnCount() const;
    void clear() { m_data.reset(); }
    void reserve(qsizetype rows);

    /// Adds a row of values; a row wider than the ones before adds columns, null in the earlier rows.
    void append(const QVariantList& row);
    PacketRows& operator<<(const QVariantList& row) {
        append(row);
        return *this;
    }

    QVariant value(qsizetype row, qsizetype column) const;
    PacketRow operator[](qsizetype row) const { return PacketRow(m_data, row); }
    PacketRow at(qsizetype row) const { return PacketRow(m_data, row); }
    PacketRow front() const { return at(0); }
    PacketRow back() const { return at(size() - 1); }

    // Typed appends, for a decoder that knows each column's type: one cell after the other, row by row;
    // endRow() closes a row. Cells of a column must keep one type (or be null).
    void beginColumns(qsizetype columns);
    void appendNull();
    void appendDouble(double v);
    void appendInteger(qint64 v);
    void appendDate(QDate v);
    void appendString(QStringView v);
    void endRow();

    /// Bytes held by the rows' storage (capacity), for the memory measurements.
    std::size_t storageBytes() const;

    class const_iterator {
    public:
        using value_type = PacketRow;
        using difference_type = qsizetype;
        const_iterator(const PacketRows* rows, qsizetype row) : m_rows(rows), m_row(row) {}
        PacketRow operator*() const { return m_rows->at(m_row); }
        const_iterator& operator++() {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_row == o.m_row; }
        bool operator!=(const const_iterator& o) const { return m_row != o.m_row; }

    private:
        const PacketRows* m_rows;
        qsizetype m_row;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    bool operator==(const PacketRows& other) const;

private:
    using Data = PacketRow::Data;
    Data& writable();
    std::shared_ptr<Data> m_data;
};

struct DataPacket {
    QList<FieldDef> fields;
    PacketRows rows;

    // Index of the field with that name (case-insensitive), -1 when absent.
    int fieldIndex(const QString& name) const;
    bool isEmpty() const { return rows.isEmpty(); }

    bool operator==(const DataPacket&) const = default;
};

// The wire name of a type ("string", "float", "datetime", "integer").
QString typeName(FieldType type);

} // namespace evolcusto::server

Q_DECLARE_METATYPE(evolcusto::server::DataPacket)
