#pragma once
// The split of a series' change between two days as the cost server answers it (its GetVar methods,
// docs/wire-protocol.md): the rows in the server's order (depth first, each after the row it is part of,
// siblings by the size of their contribution), with their depth, and the CSV the dialog exports.

#include "server/DataPacket.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace Cli_vtr51401 {

struct ChangeRow {
    int line = 0;   // NRLINHA; 1 the whole
    int parent = 0; // NRLINHAPAI; 0 for the whole
    int level = 0;  // 0 the whole, 1 its parts, ...
    QString kind;   // IDTPLINHA: T, C, M, V, S, R, I, E, X or O
    QString code;
    QString description;
    std::optional<double> quantity;
    std::optional<double> initial;
    std::optional<double> final;
    double contribution = 0;
};

struct ChangeSplit {
    QDate from;
    QDate to;
    QList<ChangeRow> rows; // rows[0] is the whole

    // The packet's rows; throws host::Exception when the packet is not a split (a field missing, a row
    // whose parent does not come before it).
    static ChangeSplit fromPacket(const evolcusto::server::DataPacket& packet, const QDate& from, const QDate& to);

    double initial() const { return rows.isEmpty() ? 0 : rows.front().initial.value_or(0); }
    double final() const { return rows.isEmpty() ? 0 : rows.front().final.value_or(0); }
    double change() const { return rows.isEmpty() ? 0 : rows.front().contribution; }
    // The change as a percentage of the cost at A; empty when that cost is zero.
    std::optional<double> percent() const;

    // Indexes (into rows) of the rows directly under rows[index], in order.
    QList<int> childrenOf(int index) const;

    // The rows as CSV, as the chart's own export writes its series: a header, ';' between columns,
    // numbers in Brazilian notation, the description indented by its level.
    QString csv() const;
};

// The kind's name as the dialog shows it ("Item", "Entrada", "Mix de serviços", ...).
QString kindName(const QString& kind);

} // namespace Cli_vtr51401
