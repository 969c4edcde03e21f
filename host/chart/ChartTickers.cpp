/*
 * Makes the tick positions and labels for the chart's axes. Two tickers change only the label
 * text, while PointLabelTicker also places the ticks on the data points and asks the chart for
 * each label.
 */
#include "host/chart/ChartTickers.h"

#include "host/chart/FormatFloat.h"
#include "host/chart/TDBChart.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace evolcusto::host {

// The chart pack's date letters to Qt's: "DD/MM/YYYY" -> "dd/MM/yyyy".
QString qtDateFormat(QString format) {
    format.replace(QLatin1String("DD"), QLatin1String("dd"));
    format.replace(QLatin1String("YYYY"), QLatin1String("yyyy"));
    format.replace(QLatin1String("YY"), QLatin1String("yy"));
    return format;
}

bool isDatePicture(const QString& format) {
    return format.contains(QLatin1String("YY"), Qt::CaseInsensitive) ||
           format.contains(QLatin1String("DD"), Qt::CaseInsensitive);
}

QString PictureTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    // Tick arithmetic can leave a residue such as -1e-17 where zero is meant; it is set to 0
    // before formatting.
    if (std::fabs(tick) < 1e-9)
        tick = 0;
    return FormatFloat(m_picture, tick);
}

QString DateTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    return DateTimeToDate(tick).toString(m_format);
}

QVector<double> PointLabelTicker::createTickVector(double tickStep, const QCPRange& range) {
    const TChartPoints* points = m_chart->LabelPoints();
    // Without label points the ticker falls back to QCustomPlot's evenly stepped ticks.
    if (!points || points->IsEmpty())
        return QCPAxisTicker::createTickVector(tickStep, range);
    const QFontMetrics metrics(m_axis->tickLabelFont());
    const double labelPx = metrics.horizontalAdvance(QStringLiteral("00/00/00000")) + 10;
    // Ticks are made before the layout places the axis (a first drawing, a picture at another size):
    // the axis then spans at least most of the plot's width.
    const double axisPx = std::max({1.0, static_cast<double>(m_axis->axisRect()->width()),
                                    m_axis->parentPlot()->viewport().width() * 0.6});
    const double perPx = range.size() / axisPx;
    // The label width is turned into axis units. With 30 units over 600 pixels, one pixel is 0.05
    // units, so an 80-pixel label needs 4 units; an Increment of 1 then gives way to 4.
    const double least = std::max(m_owner->Increment(), labelPx * perPx);
    QVector<double> ticks;
    // Minus infinity lets the first point in range take a tick whatever its position.
    double last = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < points->Count(); ++i) {
        const double x = points->X(i);
        if (x < range.lower || x > range.upper)
            continue;
        // The distance is measured from the last point given a tick, not from the previous point.
        // A point lying before that tick gives a negative distance and is skipped.
        if (x - last >= least) {
            ticks.append(x);
            last = x;
        }
    }
    return ticks;
}

QString PointLabelTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    return m_chart->LabelAt(tick);
}

} // namespace evolcusto::host
