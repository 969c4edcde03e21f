#pragma once
// A read-only table model over a dataset, for the lookup list: one column per shown (Visible) field in
// dataset order, headed by its display label, one row per record in dataset order. Cells show the field's
// display text (a string field with an edit mask through its mask, dates dd/mm/yyyy). The model reads
// the dataset's rows in place and never moves its current record; refresh() takes new data in.
// SearchRole gives a cell's text folded for matching (case and accents dropped; a masked code also as
// stored, without its separators), computed once per load.

#include "host/data/TDataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStringList>

namespace evolcusto::host {

// Text folded for a case- and accent-insensitive match: "Galeão" and "GALEAO" fold alike.
QString foldForSearch(const QString& text);
// A value as a field shows it in a list: through the field's edit mask, dates dd/mm/yyyy.
QString fieldDisplayText(const TField& field, const QVariant& value);
// A stored text laid into a Delphi edit mask's picture ("9.99.999.9999;0;_", "1010010001" ->
// "1.01.001.0001"); the literals after the last stored character are left out.
QString formatMaskText(const QString& delphiMask, const QString& value);

class DataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int SearchRole = Qt::UserRole + 1;

    explicit DataSetTableModel(TDataSet* dataSet, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    TDataSet* dataSet() const { return m_dataSet; }
    // The shown fields, one per column.
    const QList<TField*>& columns() const { return m_columns; }
    // Re-reads the layout and the rows (after the dataset got new data).
    void refresh();
    // A cell's folded text (what SearchRole gives), without a variant in between.
    const QString& foldedAt(int row, int column) const { return m_folded[row][column]; }

private:
    void load();

    QPointer<TDataSet> m_dataSet;
    QList<TField*> m_columns;
    int m_rows = 0;
    QList<QStringList> m_folded; // per row, per column
};

// Keeps the rows whose shown columns hold the filter text anywhere, case- and accent-insensitively; an
// empty filter keeps every row. Rows stay in dataset order.
class DataSetFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DataSetFilterModel(QObject* parent = nullptr);
    void setFilterText(const QString& text);
    QString filterText() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_text;
    QString m_folded;
};

} // namespace evolcusto::host
