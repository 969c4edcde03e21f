#pragma once
// The rows of a ChangeSplit for Qt's item views: as a tree (each row under the row it is part of, the whole
// at the top) or as a flat list of the whole's parts (the purchased items and mix rows of the item view).
// Qt::UserRole holds a cell's number for sorting; kRowRole the row's index in the split.

#include "chart/ChangeSplit.h"

#include <QAbstractItemModel>
#include <QHash>

namespace Cli_vtr51401 {

class ChangeRowsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Shape { Tree, List };
    enum Column { Description, Code, Kind, Quantity, Initial, Final, Contribution, Share, ColumnCount };
    static constexpr int kRowRole = Qt::UserRole + 1;

    explicit ChangeRowsModel(Shape shape, QObject* parent = nullptr);

    void setSplit(const ChangeSplit& split);
    const ChangeSplit& split() const { return m_split; }
    // The split's row an index shows (-1 for none).
    int rowOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Shape m_shape;
    ChangeSplit m_split;
    QHash<int, QList<int>> m_children; // split row index (-1: above the whole) -> its children's indexes
    QHash<int, int> m_parentOf;        // split row index -> its parent's index (-1 for the top)
};

// Numbers as the dialog shows them: costs with two to four decimals, quantities with up to four.
QString formatCost(double value);
QString formatQuantity(double value);

} // namespace Cli_vtr51401
