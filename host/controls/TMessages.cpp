#include "host/controls/TMessages.h"

namespace evolcusto::host {

TMessages::TMessages(QObject* parent) : QObject(parent) {}

void TMessages::SetLines(const QStringList& lines) {
    m_lines.clear();
    m_texts.clear();
    for (const QString& line : lines)
        AddLine(line);
}

void TMessages::AddLine(const QString& line) {
    m_lines.append(line);
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return;
    // The first line of a key wins, as a lookup from the top of the table would find it.
    const QString key = line.left(bar).trimmed();
    if (!m_texts.contains(key))
        m_texts.insert(key, line.mid(bar + 1));
}

QString TMessages::Msg(const QString& key) const {
    const auto it = m_texts.constFind(key);
    if (it != m_texts.constEnd())
        return *it;
    return QStringLiteral("Mensagem \"%1\" não cadastrada.").arg(key);
}

bool TMessages::HasKey(const QString& key) const {
    return m_texts.contains(key);
}

} // namespace evolcusto::host
