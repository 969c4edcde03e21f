#pragma once
// Number and date texts as the chart shows them.
// FormatFloat follows the Delphi picture language for the parts the charts use: literal text before and
// after the number, '0' (a digit always shown), '#' (a digit shown when needed), ',' (thousands grouping
// anywhere in the integer part) and '.' (the decimal point); the result uses Brazilian notation, '.' for
// thousands and ',' for decimals. Example: FormatFloat("R$#,##0.###", 1234.5) == "R$1.234,5".
// Dates travel as date-time numbers: days since 30/12/1899, as the design's X values are.

#include <QDate>
#include <QString>

namespace evolcusto::host {

QString FormatFloat(const QString& picture, double value);

// 30/12/1899 is 0; a null date gives NaN.
double DateToDateTime(const QDate& date);
QDate DateTimeToDate(double dateTime);
// DateToStr in the system's short date format, DD/MM/YYYY.
QString DateToStr(const QDate& date);

} // namespace evolcusto::host
