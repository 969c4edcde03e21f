/*
 * Formats numbers by parsing the picture into digit counts and literal text, then editing a
 * fixed-point string of the absolute value: trim, pad, group and sign, in that order. The date
 * helpers count days from one shared epoch, so both directions agree. NaN stands for a missing
 * value: it formats as empty text and converts to a null date, and a null date converts back to
 * NaN.
 */
#include "host/chart/FormatFloat.h"

#include <cmath>
#include <limits>

namespace evolcusto::host {

namespace {

const QDate kDateTimeEpoch(1899, 12, 30);

// minInteger and minDecimals are digits that must appear; maxDecimals is the place the value is
// rounded to.
struct Picture {
    QString prefix;
    QString suffix;
    int minInteger = 0;
    bool grouping = false;
    int minDecimals = 0;
    int maxDecimals = 0;
};

bool isPictureChar(QChar c) {
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// For "#,##0.0#" this gives grouping, minInteger 1, minDecimals 1 and maxDecimals 2. The first
// character after the digits that is not a picture character starts the suffix.
Picture parse(const QString& text) {
    Picture p;
    int i = 0;
    while (i < text.size() && !isPictureChar(text[i]))
        p.prefix += text[i++];
    bool decimals = false;
    for (; i < text.size() && isPictureChar(text[i]); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            decimals = true;
        } else if (c == QLatin1Char(',')) {
            if (!decimals)
                p.grouping = true;
        } else if (decimals) {
            ++p.maxDecimals;
            // A later '0' also forces the '#' places before it: "0.0#0" needs three decimals.
            if (c == QLatin1Char('0'))
                p.minDecimals = p.maxDecimals;
        } else if (c == QLatin1Char('0') || p.minInteger > 0) {
            // A '0' asks for its integer digit, and so does a '#' after a '0'.
            ++p.minInteger;
        }
    }
    p.suffix = text.mid(i);
    return p;
}

} // namespace

QString FormatFloat(const QString& picture, double value) {
    if (std::isnan(value))
        return QString();
    const Picture p = parse(picture);
    const bool negative = value < 0;
    // Rounding happens here, on the absolute value, so the later steps handle digits without a
    // sign.
    const QString fixed = QString::number(std::fabs(value), 'f', p.maxDecimals);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? fixed : fixed.left(point);
    QString fraction = point < 0 ? QString() : fixed.mid(point + 1);

    // With ".###", 1234.5 arrives as "500" and leaves as "5".
    while (fraction.size() > p.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // With "#.##", 0.5 becomes ",5", while 0 keeps its "0" because no fraction is left.
    if (integer == QLatin1String("0") && p.minInteger == 0 && !fraction.isEmpty())
        integer.clear();
    while (integer.size() < p.minInteger)
        integer.prepend(QLatin1Char('0'));
    // Works from the right so that earlier insertions do not shift later positions: 1234567
    // becomes 1234.567, then 1.234.567.
    if (p.grouping)
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, QLatin1Char('.'));

    QString number = integer;
    if (!fraction.isEmpty())
        number += QLatin1Char(',') + fraction;
    if (number.isEmpty())
        number = QStringLiteral("0");
    // A value that rounds to zero loses its minus: -0.0004 with "0.00" gives "0,00". Otherwise the
    // minus goes before the prefix.
    const bool zero =
        number.count(QLatin1Char('0')) + number.count(QLatin1Char('.')) + number.count(QLatin1Char(',')) ==
        number.size();
    return (negative && !zero ? QStringLiteral("-") : QString()) + p.prefix + number + p.suffix;
}

double DateToDateTime(const QDate& date) {
    if (!date.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(kDateTimeEpoch.daysTo(date));
}

QDate DateTimeToDate(double dateTime) {
    if (std::isnan(dateTime))
        return QDate();
    // Floor drops the time of day towards the earlier date, also before the epoch: 1.75 is
    // 31/12/1899 and -0.25 is 29/12/1899.
    return kDateTimeEpoch.addDays(static_cast<qint64>(std::floor(dateTime)));
}

QString DateToStr(const QDate& date) {
    if (!date.isValid())
        return QString();
    // Digit by digit: a chart labels every one of its points, and QDate::toString parses its format each
    // time.
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // The buffer below has room for exactly four year digits.
    if (year < 0 || year > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    const QChar text[10] = {
        QChar(u'0' + day / 10),    QChar(u'0' + day % 10),        QChar(u'/'),
        QChar(u'0' + month / 10),  QChar(u'0' + month % 10),      QChar(u'/'),
        QChar(u'0' + year / 1000), QChar(u'0' + year / 100 % 10), QChar(u'0' + year / 10 % 10),
        QChar(u'0' + year % 10)};
    return QString(text, 10);
}

} // namespace evolcusto::host
