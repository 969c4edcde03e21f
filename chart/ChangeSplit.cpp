/*
 * Turns the cost server's packet into rows with a depth, and derives percentages, child lists and
 * CSV text from them. fromPacket refuses a packet whose rows do not come after their parents;
 * childrenOf depends on that order, and on siblings' subtrees not being mixed, to find a subtree
 * by scanning forward. Figures that may be missing stay optional from the packet to the CSV, where
 * they become empty fields.
 */
#include "chart/ChangeSplit.h"

#include "host/chart/FormatFloat.h"
#include "host/services/Exceptions.h"

#include <QHash>
#include <cmath>

namespace Cli_vtr51401 {

using evolcusto::server::DataPacket;

namespace {

// Null and text that is no number both give an empty optional, so callers can tell a missing
// figure from 0.
std::optional<double> number(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional(d) : std::nullopt;
}

// A field holding a separator, quote or line feed is wrapped in quotes with its inner quotes
// doubled: a"b;c becomes "a""b;c".
QString csvField(QString text) {
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

// No thousands grouping, unlike the numbers on screen, and up to ten decimals.
QString csvNumber(const std::optional<double>& v) {
    return v ? evolcusto::host::FormatFloat(QStringLiteral("0.##########"), *v) : QString();
}

} // namespace

ChangeSplit ChangeSplit::fromPacket(const DataPacket& packet, const QDate& from, const QDate& to) {
    // The order here fixes what each col[] index below means; the packet's own column order is
    // free, as fields are found by name.
    const char* names[] = {"NRLINHA", "NRLINHAPAI", "IDTPLINHA", "CODIGO", "DESCRICAO",
                           "QTUSADA", "VRINICIAL",  "VRFINAL",   "VRCONTRIB"};
    int col[9];
    for (int i = 0; i < 9; ++i) {
        col[i] = packet.fieldIndex(QLatin1String(names[i]));
        if (col[i] < 0)
            throw evolcusto::host::Exception(
                QStringLiteral("A resposta do servidor de custos não traz o campo %1 da variação.")
                    .arg(QLatin1String(names[i])));
    }
    ChangeSplit split;
    split.from = from;
    split.to = to;
    QHash<int, int> levels; // line -> level
    for (const auto& r : packet.rows) {
        ChangeRow row;
        row.line = r.value(col[0]).toInt();
        row.parent = r.value(col[1]).toInt();
        row.kind = r.value(col[2]).toString();
        row.code = r.value(col[3]).toString();
        row.description = r.value(col[4]).toString();
        row.quantity = number(r.value(col[5]));
        row.initial = number(r.value(col[6]));
        row.final = number(r.value(col[7]));
        // Contribution is the one figure where a missing value counts as 0.
        row.contribution = number(r.value(col[8])).value_or(0);
        if (row.parent == 0 && split.rows.isEmpty()) {
            row.level = 0;
        } else if (levels.contains(row.parent)) {
            row.level = levels.value(row.parent) + 1;
        } else {
            throw evolcusto::host::Exception(
                QStringLiteral("A resposta do servidor de custos tem a linha %1 da variação fora de ordem.")
                    .arg(row.line));
        }
        // Recorded after the parent check, so a new line that names itself as parent is refused.
        levels.insert(row.line, row.level);
        split.rows << row;
    }
    if (split.rows.isEmpty())
        throw evolcusto::host::Exception(
            QStringLiteral("O servidor de custos não devolveu a variação do custo."));
    return split;
}

// Dividing by the absolute cost keeps the sign of the change: from -50 to -40 is +20 %, not -20 %.
std::optional<double> ChangeSplit::percent() const {
    if (initial() == 0)
        return std::nullopt;
    return 100.0 * change() / std::fabs(initial());
}

QList<int> ChangeSplit::childrenOf(int index) const {
    QList<int> children;
    if (index < 0 || index >= rows.size())
        return children;
    const int line = rows[index].line;
    // The scan ends at the first row no deeper than the starting one, which closes its subtree;
    // the parent test skips grandchildren. With levels 0, 1, 2, 1, childrenOf(1) takes position 2
    // and stops at 3.
    for (int i = index + 1; i < rows.size() && rows[i].level > rows[index].level; ++i)
        if (rows[i].parent == line)
            children << i;
    return children;
}

// Kind, code and description go through csvField as they may hold separators. The indent, two
// spaces a level, is added before quoting so that it stays inside the quotes.
QString ChangeSplit::csv() const {
    QString out = QStringLiteral("Nível;Tipo;Código;Descrição;Quantidade;Valor em %1;Valor em %2;Contribuição\r\n")
                      .arg(evolcusto::host::DateToStr(from), evolcusto::host::DateToStr(to));
    for (const ChangeRow& r : rows) {
        out += QString::number(r.level) + QLatin1Char(';') + csvField(kindName(r.kind)) + QLatin1Char(';') +
               csvField(r.code) + QLatin1Char(';') +
               csvField(QString(static_cast<qsizetype>(r.level) * 2, QLatin1Char(' ')) + r.description) + QLatin1Char(';') +
               csvNumber(r.quantity) + QLatin1Char(';') + csvNumber(r.initial) + QLatin1Char(';') +
               csvNumber(r.final) + QLatin1Char(';') + csvNumber(r.contribution) + QLatin1String("\r\n");
    }
    return out;
}

// An unknown kind comes back unchanged, so it still shows as its letter.
QString kindName(const QString& kind) {
    static const QHash<QString, QString> names{
        {QStringLiteral("T"), QStringLiteral("Total")},     {QStringLiteral("C"), QStringLiteral("Companhia")},
        {QStringLiteral("M"), QStringLiteral("Manual")},    {QStringLiteral("V"), QStringLiteral("Trecho")},
        {QStringLiteral("S"), QStringLiteral("Serviço")},   {QStringLiteral("R"), QStringLiteral("Receita")},
        {QStringLiteral("I"), QStringLiteral("Item")},      {QStringLiteral("E"), QStringLiteral("Entrada")},
        {QStringLiteral("X"), QStringLiteral("Mix de serviços")},
        {QStringLiteral("O"), QStringLiteral("Outros")},
    };
    return names.value(kind, kind);
}

} // namespace Cli_vtr51401
