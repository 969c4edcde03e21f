/*
 * Stores a table of values column by column and hands it back as QVariants. Rows come in whole, as
 * a QVariantList, or cell by cell: beginColumns sets a cursor to the first column, each typed
 * append moves it on, and endRow completes the row. Both ways fill the same columns. Changes to
 * the rows go through writable(), which first copies storage that is shared. Reading outside the
 * table gives an invalid QVariant, not an error.
 */
#include "server/DataPacket.h"

#include <algorithm>
#include <limits>
#include <new>

namespace evolcusto::server {

namespace {

// One column's cells in storage of their own type. A column takes its type from its first value that is
// not null; a value of another type (only a packet built by hand can hold one) turns the column into one
// QVariant per cell, so that every value comes back as it went in.
class Column {
public:
    // Unset lasts while the column holds nothing but nulls. Variant is final: no later value turns
    // the column back.
    enum class Kind : std::uint8_t { Unset, Double, Integer, Date, String, Variant };

    // Every kind keeps one null mark per cell, so the marks give the length even while no kind is
    // chosen.
    qsizetype size() const { return static_cast<qsizetype>(m_nulls.size()); }

    void appendNull() {
        m_nulls.push_back(true);
        pushPlaceholder();
    }
    void appendDouble(double v) {
        if (start(Kind::Double))
            m_doubles.push_back(v);
        else
            appendVariant(QVariant(v));
    }
    void appendInteger(qint64 v) {
        if (start(Kind::Integer))
            m_integers.push_back(v);
        else
            appendVariant(QVariant(v));
    }
    void appendDate(QDate v) {
        // An invalid date is stored as a null, so it never decides the column's type.
        if (!v.isValid()) {
            appendNull();
            return;
        }
        if (start(Kind::Date))
            m_days.push_back(v.toJulianDay());
        else
            appendVariant(QVariant(v));
    }
    void appendString(QStringView v) {
        if (!start(Kind::String)) {
            appendVariant(QVariant(v.toString()));
            return;
        }
        // Cell ends are kept in 32 bits. The sum is made in 64 bits so that it cannot wrap before
        // the comparison.
        if (static_cast<quint64>(m_chars.size()) + static_cast<quint64>(v.size()) >
            std::numeric_limits<quint32>::max())
            throw std::bad_alloc(); // past what one column's text can index
        m_chars.append(v);
        m_ends.push_back(static_cast<quint32>(m_chars.size()));
    }
    void append(const QVariant& v) {
        if (!v.isValid() || v.isNull()) {
            appendNull();
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Double:
            appendDouble(v.toDouble());
            return;
        case QMetaType::LongLong:
            appendInteger(v.toLongLong());
            return;
        case QMetaType::QDate:
            appendDate(v.toDate());
            return;
        case QMetaType::QString:
            appendString(v.toString());
            return;
        // A type without storage of its own here, a plain int for example, makes the whole column
        // Variant, even as its first value.
        default:
            appendVariant(v);
        }
    }

    QVariant value(qsizetype i) const {
        if (i < 0 || i >= size() || m_nulls[static_cast<std::size_t>(i)])
            return {};
        const auto at = static_cast<std::size_t>(i);
        switch (m_kind) {
        case Kind::Double:
            return m_doubles[at];
        case Kind::Integer:
            return m_integers[at];
        case Kind::Date:
            return QDate::fromJulianDay(m_days[at]);
        case Kind::String: {
            // A cell starts where the one before it ends. For "ab", null, "c" the text is "abc"
            // and the ends are 2, 2, 3, so cell 2 starts at 2 and has length 1: "c".
            const quint32 begin = at == 0 ? 0 : m_ends[at - 1];
            return m_chars.mid(begin, m_ends[at] - begin);
        }
        case Kind::Variant:
            return m_variants[at];
        case Kind::Unset:
            break;
        }
        return {};
    }

    // Only the null marks can be reserved, since the kind, and with it the vector to fill, may not
    // be known yet.
    void reserve(qsizetype rows) { m_nulls.reserve(static_cast<std::size_t>(rows)); }

    // Counts capacity, not cells in use, with eight null marks to a byte. Memory that a QVariant
    // holds outside itself is not included.
    std::size_t storageBytes() const {
        return m_nulls.capacity() / 8 + m_doubles.capacity() * sizeof(double) +
               m_integers.capacity() * sizeof(qint64) + m_days.capacity() * sizeof(qint64) +
               static_cast<std::size_t>(m_chars.capacity()) * sizeof(QChar) +
               m_ends.capacity() * sizeof(quint32) + m_variants.capacity() * sizeof(QVariant);
    }

private:
    // Takes `kind` for the column if it has none yet; answers whether the column is of that kind now.
    // A cell of it is then pushed by the caller, its null mark here.
    bool start(Kind kind) {
        // Nulls that came before the first value left only marks. They are appended again under
        // the new kind to gain placeholders: two nulls and then 5.0 give the doubles 0, 0, 5.
        if (m_kind == Kind::Unset) {
            const qsizetype earlier = size();
            m_kind = kind;
            m_nulls.clear();
            for (qsizetype i = 0; i < earlier; ++i)
                appendNull();
        }
        if (m_kind != kind)
            return false;
        m_nulls.push_back(false);
        return true;
    }
    // Keeps the value storage in step with the null marks, so one index serves both. A null string
    // repeats the previous end and takes no text.
    void pushPlaceholder() {
        switch (m_kind) {
        case Kind::Double:
            m_doubles.push_back(0);
            break;
        case Kind::Integer:
            m_integers.push_back(0);
            break;
        case Kind::Date:
            m_days.push_back(0);
            break;
        case Kind::String:
            m_ends.push_back(static_cast<quint32>(m_chars.size()));
            break;
        case Kind::Variant:
            m_variants.emplace_back();
            break;
        case Kind::Unset:
            break;
        }
    }
    void appendVariant(const QVariant& v) {
        // The old cells are read out before the reset, because value() depends on the old kind. An
        // integer column 7, null that receives "x" becomes 7, invalid, "x", with only the middle
        // cell marked null.
        if (m_kind != Kind::Variant) {
            std::vector<QVariant> all;
            all.reserve(m_nulls.size() + 1);
            for (qsizetype i = 0; i < size(); ++i)
                all.push_back(value(i));
            *this = Column();
            m_kind = Kind::Variant;
            m_variants = std::move(all);
            m_nulls.assign(m_variants.size(), false);
            for (std::size_t i = 0; i < m_variants.size(); ++i)
                m_nulls[i] = !m_variants[i].isValid();
        }
        m_nulls.push_back(!v.isValid() || v.isNull());
        m_variants.push_back(v);
    }

    Kind m_kind = Kind::Unset;
    std::vector<bool> m_nulls;
    std::vector<double> m_doubles;
    std::vector<qint64> m_integers;
    std::vector<qint64> m_days; // Julian days
    QString m_chars;            // the column's text, cell after cell
    std::vector<quint32> m_ends;
    std::vector<QVariant> m_variants;
};

} // namespace

struct PacketRow::Data {
    std::vector<Column> columns;
    // Counts finished rows only; while a row is being filled, some columns are already one cell
    // longer.
    qsizetype rows = 0;
    qsizetype cursor = 0; // the next column of a typed append
    qsizetype reserved = 0;

    // Never narrows. A new column gets a null for each finished row, so going from 2 to 4 columns
    // after 3 rows adds two columns of three nulls.
    void widen(qsizetype count) {
        while (static_cast<qsizetype>(columns.size()) < count) {
            Column& c = columns.emplace_back();
            c.reserve(std::max(rows, reserved));
            for (qsizetype i = 0; i < rows; ++i)
                c.appendNull();
        }
    }
};

// The row is not checked here; Column::value answers a bad one with an invalid QVariant.
QVariant PacketRow::value(qsizetype column) const {
    if (!m_data || column < 0 || column >= static_cast<qsizetype>(m_data->columns.size()))
        return {};
    return m_data->columns[static_cast<std::size_t>(column)].value(m_row);
}

qsizetype PacketRow::size() const {
    return m_data && m_row >= 0 && m_row < m_data->rows ? static_cast<qsizetype>(m_data->columns.size()) : 0;
}

PacketRow::operator QVariantList() const {
    QVariantList out;
    const qsizetype n = size();
    out.reserve(n);
    for (qsizetype c = 0; c < n; ++c)
        out.append(value(c));
    return out;
}

PacketRows::PacketRows(std::initializer_list<QVariantList> rows) {
    reserve(static_cast<qsizetype>(rows.size()));
    for (const QVariantList& row : rows)
        append(row);
}

// Shared storage is copied in full before a change, so its other holders go on seeing the old
// rows.
PacketRows::Data& PacketRows::writable() {
    if (!m_data)
        m_data = std::make_shared<Data>();
    else if (m_data.use_count() > 1)
        m_data = std::make_shared<Data>(*m_data);
    return *m_data;
}

qsizetype PacketRows::size() const {
    return m_data ? m_data->rows : 0;
}

qsizetype PacketRows::columnCount() const {
    return m_data ? static_cast<qsizetype>(m_data->columns.size()) : 0;
}

void PacketRows::reserve(qsizetype rows) {
    Data& d = writable();
    // Remembered for columns that do not exist yet: widen applies it when it creates them.
    d.reserved = rows;
    for (Column& c : d.columns)
        c.reserve(rows);
}

void PacketRows::append(const QVariantList& row) {
    Data& d = writable();
    d.widen(row.size());
    // Runs over all columns, not just the row's own, so a short row is filled up with nulls and
    // the columns stay equally long.
    for (qsizetype c = 0; c < static_cast<qsizetype>(d.columns.size()); ++c)
        d.columns[static_cast<std::size_t>(c)].append(c < row.size() ? row[c] : QVariant());
    ++d.rows;
}

QVariant PacketRows::value(qsizetype row, qsizetype column) const {
    if (!m_data || column < 0 || column >= static_cast<qsizetype>(m_data->columns.size()))
        return {};
    return m_data->columns[static_cast<std::size_t>(column)].value(row);
}

// Call before a row's first typed append. A count below the present width removes nothing; endRow
// fills the columns left over.
void PacketRows::beginColumns(qsizetype columns) {
    Data& d = writable();
    d.widen(columns);
    d.cursor = 0;
}

void PacketRows::appendNull() {
    Data& d = writable();
    // at() throws std::out_of_range when a row gets more cells than there are columns. The other
    // typed appends share this check and the cursor.
    d.columns.at(static_cast<std::size_t>(d.cursor++)).appendNull();
}
void PacketRows::appendDouble(double v) {
    Data& d = writable();
    d.columns.at(static_cast<std::size_t>(d.cursor++)).appendDouble(v);
}
void PacketRows::appendInteger(qint64 v) {
    Data& d = writable();
    d.columns.at(static_cast<std::size_t>(d.cursor++)).appendInteger(v);
}
void PacketRows::appendDate(QDate v) {
    Data& d = writable();
    d.columns.at(static_cast<std::size_t>(d.cursor++)).appendDate(v);
}
void PacketRows::appendString(QStringView v) {
    Data& d = writable();
    d.columns.at(static_cast<std::size_t>(d.cursor++)).appendString(v);
}

void PacketRows::endRow() {
    Data& d = writable();
    while (d.cursor < static_cast<qsizetype>(d.columns.size()))
        d.columns[static_cast<std::size_t>(d.cursor++)].appendNull();
    d.cursor = 0;
    ++d.rows;
}

std::size_t PacketRows::storageBytes() const {
    std::size_t bytes = 0;
    if (m_data)
        for (const Column& c : m_data->columns)
            bytes += sizeof(Column) + c.storageBytes();
    return bytes;
}

// Compares what the cells read as, not how they are stored. A missing column reads as null, so a
// row 1 equals a row 1, null.
bool PacketRows::operator==(const PacketRows& other) const {
    if (size() != other.size())
        return false;
    const qsizetype columns = std::max(columnCount(), other.columnCount());
    for (qsizetype r = 0; r < size(); ++r)
        for (qsizetype c = 0; c < columns; ++c)
            if (value(r, c) != other.value(r, c))
                return false;
    return true;
}

// Ignores case and returns the first match, or -1 if there is none.
int DataPacket::fieldIndex(const QString& name) const {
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
    return QStringLiteral("string");
}

} // namespace evolcusto::server
