#pragma once
// A message table: lines "key|text"; Msg(key) gives the text. An unknown key gives a text naming the key,
// so a missing line shows up on screen instead of an empty box.

#include <QHash>
#include <QObject>
#include <QStringList>

namespace evolcusto::host {

class TMessages : public QObject {
    Q_OBJECT
public:
    explicit TMessages(QObject* parent = nullptr);

    void SetLines(const QStringList& lines);
    void AddLine(const QString& line);
    QStringList Lines() const { return m_lines; }

    QString Msg(const QString& key) const;
    bool HasKey(const QString& key) const;

private:
    QStringList m_lines;
    QHash<QString, QString> m_texts;
};

} // namespace evolcusto::host
