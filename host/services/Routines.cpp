#include "host/services/Routines.h"
#include "host/data/DtmDBGeral.h"
#include "host/services/Exceptions.h"
#include "host/services/MessageSink.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "server/DataPacket.h"

namespace evolcusto::host {

bool EmptyString(const QString& text) {
    return text.trimmed().isEmpty();
}

// Pads with zeros on the left: "12" with width 5 gives "00012". A blank code stays empty instead
// of becoming all zeros, and a longer one is not cut.
QString Ajusta(const QString& code, int width) {
    QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || trimmed.size() >= width)
        return trimmed;
    return trimmed.rightJustified(width, QLatin1Char('0'));
}

QVariant CheckResultServ(const QVariant& result, bool raise) {
    if (result.metaType() == QMetaType::fromType<evolcusto::server::DataPacket>())
        return result;
    if (raise)
        throw Exception(
            QStringLiteral("Resposta inválida do servidor de custos: não veio um pacote de dados. "
                           "Tente novamente."));
    return {};
}

// An unbroken run of digits or letters is one level, so "9.99.999" gives the groups 1, 2 and 3.
// The run still open at the end is added after the loop.
TPictObj::TPictObj(const QString& picture) : m_picture(picture) {
    int run = 0;
    for (QChar c : picture) {
        if (c.isDigit() || c.isLetter()) {
            ++run;
        } else if (run > 0) {
            m_groups.append(run);
            run = 0;
        }
    }
    if (run > 0)
        m_groups.append(run);
}

// Lengths add up from the top: with groups 1, 2 and 3, level 2 is 1 + 2 = 3 digits long. Levels
// start at 1; one out of range gives 0.
int TPictObj::lengthOfLevel(int level) const {
    if (level < 1 || level > m_groups.size())
        return 0;
    int length = 0;
    for (int i = 0; i < level; ++i)
        length += m_groups[i];
    return length;
}

// Expects the code without separators; 0 means that its length ends at no level.
int TPictObj::levelOf(const QString& code) const {
    for (int level = 1; level <= GetTtNiveis(); ++level)
        if (lengthOfLevel(level) == code.size())
            return level;
    return 0;
}

TPictObj DBPictObj(int type) {
    QSqlQuery query(dtmDBGeral().Database());
    query.prepare(QStringLiteral("SELECT DSPICTURE FROM PICTCODIGO WHERE TPPICTURE = ?"));
    query.addBindValue(type);
    if (!query.exec())
        throw Exception(QStringLiteral("Erro ao ler a máscara de código %1: %2")
                            .arg(type)
                            .arg(dtmDBGeral().ErrorText(query.lastError())));
    if (!query.next() || query.value(0).toString().trimmed().isEmpty())
        throw Exception(QStringLiteral("Máscara de código do tipo %1 não cadastrada (PICTCODIGO). Avise o "
                                       "administrador do sistema.")
                            .arg(type));
    return TPictObj(query.value(0).toString().trimmed());
}

QString DBPict(int type) {
    // The picture's digits are optional positions; the separators are shown but not stored.
    return DBPictObj(type).picture() + QStringLiteral(";0;_");
}

namespace {

// The digits of a code written in the picture: each group in its place, each separator where the picture
// has it. Empty when the code does not fit.
QString digitsInPicture(const QString& picture, const QString& code) {
    if (code.size() != picture.size())
        return {};
    QString digits;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar p = picture[i];
        const QChar c = code[i];
        // A letter in the picture also accepts only a digit. With picture "9.99", "1.23" gives
        // "123", while "1-23" gives an empty string.
        if (p.isDigit() || p.isLetter()) {
            if (!c.isDigit())
                return {};
            digits += c;
        } else if (c != p) {
            return {};
        }
    }
    return digits;
}

} // namespace

bool ValidEx(TDataSource* /*source*/, int pictType, QString& code, const QSet<int>& /*options*/,
             const QString& text, bool raise) {
    const TPictObj picture = DBPictObj(pictType);
    const int leafLength = picture.lengthOfLevel(picture.GetTtNiveis());
    QString trimmed = code.trimmed();
    // Either the digits alone or the code as the picture shows it; a leaf in both cases.
    QString digits = trimmed;
    const bool allDigits = !trimmed.isEmpty() &&
                           std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    if (!allDigits)
        digits = digitsInPicture(picture.picture(), trimmed);
    if (!digits.isEmpty() && digits.size() == leafLength) {
        // code is rewritten only on success, as bare digits. With picture "9.99" both "123" and
        // "1.23" end as "123"; "12" is too short and fails.
        code = digits;
        return true;
    }
    // With raise true this throws EAbort, so false is returned only to callers that passed raise
    // as false.
    MensErro(text.isEmpty() ? QStringLiteral("Código \"%1\" inválido: informe o código completo, com os %2 "
                                             "dígitos da máscara %3.")
                                  .arg(trimmed.left(40))
                                  .arg(leafLength)
                                  .arg(picture.picture())
                            : text,
             raise);
    return false;
}

} // namespace evolcusto::host
