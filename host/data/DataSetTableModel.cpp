/*
 * Presents a dataset as a flat table and filters its rows by a search text. Loading takes a
 * snapshot of the visible fields, the row count and each cell's folded text, while displayed
 * values are read from the dataset on demand. The filter model folds the search text the same way
 * and looks for it in that snapshot, so typing does not format the cells again. After the
 * dataset's rows or fields change, refresh() must run to bring the snapshot back in line.
 */
#include "host/data/DataSetTableModel.h"

namespace evolcusto::host {

// Form D splits an accented letter into its base letter and a combining mark, so dropping the
// marks leaves the plain letter: "Galeão" becomes "galeao".
QString foldForSearch(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    return folded.toCaseFolded();
}

// With picture "9.99", the value "12" gives "1.2" and "1234" gives "1.234", the surplus digit
// being appended at the end. Characters are placed by position only; they are not checked against
// the kind the placeholder asks for.
QString formatMaskText(const QString& delphiMask, const QString& value) {
    const QString picture = delphiMask.section(QLatin1Char(';'), 0, 0);
    if (picture.isEmpty() || value.isEmpty())
        return value;
    static const QString placeholders = QStringLiteral("LlAaCc09#");
    QString out;
    // Literals wait here until another stored character follows, so a short value does not end in
    // a dangling separator.
    QString pendingLiterals;
    qsizetype next = 0;
    for (qsizetype i = 0; i < picture.size() && next < value.size(); ++i) {
        const QChar c = picture[i];
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!'))
            continue;
        if (c == QLatin1Char('\\') && i + 1 < picture.size()) {
            pendingLiterals += picture[++i];
            continue;
        }
        if (placeholders.contains(c)) {
            out += pendingLiterals;
            pendingLiterals.clear();
            out += value[next++];
        } else {
            pendingLiterals += c;
        }
    }
    // A value longer than the picture keeps its rest rather than losing it.
    out += value.mid(next);
    return out;
}

QString fieldDisplayText(const TField& field, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.DataType()) {
    case FieldType::DateTime:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Float:
        // Fifteen significant digits hide the binary rounding tail of a double: 0.1 + 0.2 shows as
        // 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::Integer:
        return QString::number(value.toLongLong());
    case FieldType::String:
        break;
    }
    const QString text = value.toString();
    return field.EditMask().isEmpty() ? text : formatMaskText(field.EditMask(), text);
}

DataSetTableModel::DataSetTableModel(TDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet) {
    load();
}

void DataSetTableModel::load() {
    m_columns.clear();
    m_folded.clear();
    m_rows = 0;
    if (!m_dataSet)
        return;
    for (TField* field : m_dataSet->Fields())
        if (field->Visible())
            m_columns.append(field);
    // An inactive dataset still gives its columns and headers, but no rows.
    m_rows = m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
    m_folded.reserve(m_rows);
    for (int row = 0; row < m_rows; ++row) {
        QStringList cells;
        cells.reserve(m_columns.size());
        for (const TField* field : m_columns) {
            const QVariant value = m_dataSet->valueAt(row, field);
            const QString shown = fieldDisplayText(*field, value);
            // A masked code also matches as typed without its separators.
            const QString stored = value.toString();
            // A masked cell holds both forms, such as "1.01.001.0001" and "1010010001", so either
            // spelling is found. The line break between them keeps a one-line search text from
            // matching across the end of one and the start of the other.
            cells.append(foldForSearch(
                stored == shown || field->EditMask().isEmpty() ? shown : shown + QLatin1Char('\n') + stored));
        }
        m_folded.append(std::move(cells));
    }
}

void DataSetTableModel::refresh() {
    // The reset must enclose the whole reload, since views and the proxy hold indexes that the new
    // rows and columns invalidate.
    beginResetModel();
    load();
    endResetModel();
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : m_rows;
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const {
    // m_dataSet turns null when the dataset is destroyed, while m_rows keeps its last value until
    // the next load, so the pointer is checked as well as the bounds.
    if (!index.isValid() || !m_dataSet || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const TField* field = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return fieldDisplayText(*field, m_dataSet->valueAt(index.row(), field));
    case SearchRole:
        return m_folded[index.row()][index.column()];
    default:
        return {};
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns.size() ? QVariant(m_columns[section]->DisplayLabel()) : QVariant();
    // Row headers count from 1.
    return section + 1;
}

DataSetFilterModel::DataSetFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

void DataSetFilterModel::setFilterText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    // Only the search form is trimmed; filterText() still returns what was set. A text of spaces
    // alone folds to empty and so keeps every row.
    m_folded = foldForSearch(text.trimmed());
    // One layout change instead of a removal signal per run of hidden rows, which a long list pays for in
    // its header once per run.
    invalidate();
}

bool DataSetFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_folded.isEmpty())
        return true;
    // The usual source is read straight from its folded cells, which spares a QVariant for each
    // cell on each filter pass. Another source model goes through the loop below and must answer
    // SearchRole with text folded in the same way. In both cases the search text must lie within a
    // single cell.
    if (const auto* model = qobject_cast<const DataSetTableModel*>(sourceModel())) {
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->foldedAt(sourceRow, column).contains(m_folded))
                return true;
        return false;
    }
    const QAbstractItemModel* source = sourceModel();
    for (int column = 0; column < source->columnCount(sourceParent); ++column)
        if (source->index(sourceRow, column, sourceParent)
                .data(DataSetTableModel::SearchRole)
                .toString()
                .contains(m_folded))
            return true;
    return false;
}

} // namespace evolcusto::host
