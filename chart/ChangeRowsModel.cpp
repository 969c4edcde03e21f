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
                const int p = indexOfLine.value(m_split.rows[i].parent, 0);
                m_children[p] << i;
                m_parentOf[i] = p;
            }
        } else {
            for (int i : m_split.childrenOf(0)) {
                m_children[-1] << i;
                m_parentOf[i] = -1;
            }
        }
    }
    endResetModel();
}

int ChangeRowsModel::rowOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<int>(index.internalId()) : -1;
}

QModelIndex ChangeRowsModel::index(int row, int column, const QModelIndex& parent) const {
    const QList<int> children = m_children.value(rowOf(parent));
    if (row < 0 || row >= children.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column, static_cast<quintptr>(children[row]));
}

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

QVariant ChangeRowsModel::data(const QModelIndex& index, int role) const {
    const int i = rowOf(index);
    if (i < 0 || i >= m_split.rows.size())
        return {};
    const ChangeRow& r = m_split.rows[i];
    const double change = m_split.change();
    const std::optional<double> share =
        change != 0 ? std::optional(100.0 * r.contribution / change) : std::nullopt;
    if (role == kRowRole)
        return i;
    if (role == Qt::UserRole) {
        switch (index.column()) {
        case Description:
            return r.description;
        case Code:
            return r.code;
        case Kind:
            return kindName(r.kind);
        case Quantity:
            return r.quantity ? QVariant(*r.quantity) : QVariant();
        case Initial:
            return r.initial ? QVariant(*r.initial) : QVariant();
        case Final:
            return r.final ? QVariant(*r.final) : QVariant();
        case Contribution:
            return r.contribution;
        case Share:
            return share ? QVariant(*share) : QVariant();
        default:
            return {};
        }
    }
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Description:
            return r.description.isEmpty() ? r.code : r.description;
        case Code:
            return r.code;
        case Kind:
            return kindName(r.kind);
        case Quantity:
            return r.quantity ? formatQuantity(*r.quantity) : QString();
        case Initial:
            return r.initial ? formatCost(*r.initial) : QString();
        case Final:
            return r.final ? formatCost(*r.final) : QString();
        case Contribution:
            return formatCost(r.contribution);
        case Share:
            return share ? evolcusto::host::FormatFloat(QStringLiteral("#,##0.0"), *share) + QLatin1String(" %")
                         : QString();
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() >= Quantity)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // A rise shows red, a fall green: what made the cost dearer stands out.
    if (role == Qt::ForegroundRole && (index.column() == Contribution || index.column() == Share) &&
        r.contribution != 0)
        return QBrush(r.contribution > 0 ? QColor(180, 30, 30) : QColor(20, 120, 40));
    if (role == Qt::ToolTipRole && r.kind == QLatin1String("I"))
        return QStringLiteral("Clique duplo abre o gráfico de custo deste item no mesmo período.");
    return {};
}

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
