/*
 * Serves a ChangeSplit to item views through two hashes that setSplit rebuilds: the children of
 * each split row and the parent of each. A QModelIndex carries the row's position in the split as
 * its internal id, so index, parent and rowCount translate between view rows and split rows, and
 * data reads the ChangeRow straight from that id. The key -1 stands for the invisible root above
 * the top rows. Sorting and display take separate paths, so views sort on raw numbers and show
 * formatted text.
 */
#include "chart/ChangeRowsModel.h"

#include "host/chart/FormatFloat.h"

#include <QBrush>
#include <QColor>
#include <cmath>

namespace Cli_vtr51401 {

QString formatCost(double value) {
    return evolcusto::host::FormatFloat(QStringLiteral("#,##0.00##"), value);
}

QString formatQuantity(double value) {
    return evolcusto::host::FormatFloat(QStringLiteral("#,##0.####"), value);
}

ChangeRowsModel::ChangeRowsModel(Shape shape, QObject* parent) : QAbstractItemModel(parent), m_shape(shape) {}

// The reset brackets the whole rebuild because ids are positions in the split: an index kept from
// the old split would point at an unrelated row of the new one. An empty split leaves both hashes
// empty, and the model then has no rows.
void ChangeRowsModel::setSplit(const ChangeSplit& split) {
    beginResetModel();
    m_split = split;
    m_children.clear();
    m_parentOf.clear();
    if (!m_split.rows.isEmpty()) {
        if (m_shape == Tree) {
            m_children[-1] = {0};
            m_parentOf[0] = -1;
            QHash<int, int> indexOfLine;
            for (int i = 0; i < m_split.rows.size(); ++i) {
                indexOfLine.insert(m_split.rows[i].line, i);
                if (i == 0)
                    continue;
                // A parent line not met so far falls back to position 0, hanging the row under the
                // whole.
                const int p = indexOfLine.value(m_split.rows[i].parent, 0);
                m_children[p] << i;
                m_parentOf[i] = p;
            }
        } else {
            // Only the direct parts become rows. They get no child lists of their own, so the list
            // stays flat even when the split goes deeper.
            for (int i : m_split.childrenOf(0)) {
                m_children[-1] << i;
                m_parentOf[i] = -1;
            }
        }
    }
    endResetModel();
}

// The -1 of an invalid index doubles as the root's key in m_children, so the top level needs no
// special case in index and rowCount.
int ChangeRowsModel::rowOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<int>(index.internalId()) : -1;
}

QModelIndex ChangeRowsModel::index(int row, int column, const QModelIndex& parent) const {
    // A row without children has no entry and yields an empty list, which the bounds check then
    // rejects.
    const QList<int> children = m_children.value(rowOf(parent));
    if (row < 0 || row >= children.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column, static_cast<quintptr>(children[row]));
}

// The parent's view row is its place among its own siblings, found by searching the grandparent's
// list. The column is 0 because only that column has children, as rowCount answers.
QModelIndex ChangeRowsModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const int p = m_parentOf.value(rowOf(child), -1);
    if (p < 0)
        return {};
    const int grand = m_parentOf.value(p, -1);
    return createIndex(static_cast<int>(m_children.value(grand).indexOf(p)), 0, static_cast<quintptr>(p));
}

int ChangeRowsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(m_children.value(rowOf(parent)).size());
}

int ChangeRowsModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

namespace {

// A missing figure becomes an invalid QVariant, which keeps it apart from a real zero.
QVariant number(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant();
}

// A cell's number (or text) for sorting.
QVariant sortValue(const ChangeRow& r, int column, double share) {
    switch (column) {
    case ChangeRowsModel::Description:
        return r.description;
    case ChangeRowsModel::Code:
        return r.code;
    case ChangeRowsModel::Kind:
        return kindName(r.kind);
    case ChangeRowsModel::Quantity:
        return number(r.quantity);
    case ChangeRowsModel::Initial:
        return number(r.initial);
    case ChangeRowsModel::Final:
        return number(r.final);
    case ChangeRowsModel::Contribution:
        return r.contribution;
    case ChangeRowsModel::Share:
        return std::isnan(share) ? QVariant() : QVariant(share);
    default:
        return {};
    }
}

QString costText(const std::optional<double>& v) {
    return v ? formatCost(*v) : QString();
}

// A cell as shown.
QString displayText(const ChangeRow& r, int column, double share) {
    switch (column) {
    case ChangeRowsModel::Description:
        return r.description.isEmpty() ? r.code : r.description;
    case ChangeRowsModel::Code:
        return r.code;
    case ChangeRowsModel::Kind:
        return kindName(r.kind);
    case ChangeRowsModel::Quantity:
        return r.quantity ? formatQuantity(*r.quantity) : QString();
    case ChangeRowsModel::Initial:
        return costText(r.initial);
    case ChangeRowsModel::Final:
        return costText(r.final);
    case ChangeRowsModel::Contribution:
        return formatCost(r.contribution);
    case ChangeRowsModel::Share:
        return std::isnan(share) ? QString()
                                 : evolcusto::host::FormatFloat(QStringLiteral("#,##0.0"), share) + QLatin1String(" %");
    default:
        return {};
    }
}

} // namespace

QVariant ChangeRowsModel::data(const QModelIndex& index, int role) const {
    const int i = rowOf(index);
    if (i < 0 || i >= m_split.rows.size())
        return {};
    const ChangeRow& r = m_split.rows[i];
    // Dividing by the signed change makes a share positive when the row moves the same way as the
    // whole: with a change of -50, a contribution of -20 is 40 % and one of +10 is -20 %.
    const double change = m_split.change();
    // The row's part of the change in %; NaN when the whole did not change.
    const double share = change != 0 ? 100.0 * r.contribution / change : std::nan("");
    switch (role) {
    case kRowRole:
        return i;
    case Qt::UserRole:
        return sortValue(r, index.column(), share);
    case Qt::DisplayRole:
        return displayText(r, index.column(), share);
    case Qt::TextAlignmentRole:
        // Relies on the order of the Column enum: Quantity and everything after it are figures.
        return index.column() >= Quantity ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole: {
        // A rise shows red, a fall green: what made the cost dearer stands out.
        const bool figure = index.column() == Contribution || index.column() == Share;
        // The sign comes from the contribution, not the share, since a rise has a negative share
        // when the whole fell.
        if (!figure || r.contribution == 0)
            return {};
        return QBrush(r.contribution > 0 ? QColor(180, 30, 30) : QColor(20, 120, 40));
    }
    case Qt::ToolTipRole:
        return r.kind == QLatin1String("I")
                   ? QVariant(QStringLiteral("Clique duplo abre o gráfico de custo deste item no mesmo período."))
                   : QVariant();
    default:
        return {};
    }
}

// Two titles carry the split's days, so they change with each setSplit.
QVariant ChangeRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Description:
        return QStringLiteral("Descrição");
    case Code:
        return QStringLiteral("Código");
    case Kind:
        return QStringLiteral("Tipo");
    case Quantity:
        return QStringLiteral("Quantidade");
    case Initial:
        return QStringLiteral("Valor em ") + evolcusto::host::DateToStr(m_split.from);
    case Final:
        return QStringLiteral("Valor em ") + evolcusto::host::DateToStr(m_split.to);
    case Contribution:
        return QStringLiteral("Contribuição (R$)");
    case Share:
        return QStringLiteral("% da variação");
    default:
        return {};
    }
}

} // namespace Cli_vtr51401
