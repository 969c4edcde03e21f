#pragma once
// The host's small routines the screens call.

#include <QSet>
#include <QString>
#include <QVariant>

namespace evolcusto::host {

class TDataSource;

// True when the text holds nothing but blanks.
bool EmptyString(const QString& text);
// The code padded on the left with zeros to width (blanks trimmed first); a longer code is kept as is.
QString Ajusta(const QString& code, int width);
// The data packet of a server answer. A value that holds no packet gives, with raise true, a
// evolcusto::host::Exception ("Resposta inválida do servidor...") and otherwise a null QVariant.
QVariant CheckResultServ(const QVariant& result, bool raise);

// A code picture of PICTCODIGO: its groups ("9.99.999.9999" -> 1, 2, 3, 4 digits).
class TPictObj {
public:
    TPictObj() = default;
    explicit TPictObj(const QString& picture);
    QString picture() const { return m_picture; }
    int GetTtNiveis() const { return static_cast<int>(m_groups.size()); }
    // Digits a code of that level holds (level 1 .. GetTtNiveis()); 0 outside.
    int lengthOfLevel(int level) const;
    // The level of a code given without separators, 0 when its length is no level's length.
    int levelOf(const QString& code) const;

private:
    QString m_picture;
    QList<int> m_groups;
};

// The picture of a type from PICTCODIGO on dtmDBGeral; throws evolcusto::host::Exception when the type is
// missing.
TPictObj DBPictObj(int type);
// The Delphi edit mask of a picture type: "9.99.999.9999" -> "9.99.999.9999;0;_" (literals not stored).
QString DBPict(int type);

// Checks a code of the picture type: a complete code of the last level, every group of the picture filled
// with digits. code may be given as digits alone or with the picture's separators in their places; it is
// given back as digits. A failure shows "text" (or, when text is empty, a message of its own naming the
// digits the picture asks for) through MensErro(…, raise). source is the list the code belongs to.
bool ValidEx(TDataSource* source, int pictType, QString& code, const QSet<int>& options, const QString& text,
             bool raise);

} // namespace evolcusto::host
