// The tooltip: the series, date and value of the point under the pointer.

#include "host/chart/TDBChart.h"

#include "host/chart/FormatFloat.h"

#include <QToolTip>

#include <cmath>

namespace evolcusto::host {

namespace {

// Pixels around a point within which the tooltip finds it.
constexpr double kTooltipReach = 12.0;

} // namespace

// Works in two steps: each active series offers its point nearest in X, then the one closest to
// the pointer in pixels wins. The comparison is strict, so on a tie the earlier series stays, and
// a point exactly at the reach is not taken.
QString TDBChart::TooltipAt(const QPoint& pos) {
    TChartSeries* best = nullptr;
    int bestIndex = -1;
    double bestDistance = kTooltipReach;
    const double key = xAxis->pixelToCoord(pos.x());
    for (TChartSeries* series : m_series) {
        if (!series->Active())
            continue;
        const TChartPoints& points = series->Points();
        const int i = points.IndexNear(key);
        // A series whose nearest point is null offers nothing; its next nearest point is not
        // tried.
        if (i < 0 || points.IsNull(i))
            continue;
        const double px = xAxis->coordToPixel(points.X(i));
        double py = yAxis->coordToPixel(points.Y(i));
        // A bar answers anywhere over its height.
        if (series->Type() == TSeriesType::Bar) {
            // Inside the bar's height the vertical distance becomes zero. With the base at pixel
            // 300, the top at 100 and the pointer at 200, 5 pixels aside, the distance is 5
            // instead of about 100.
            const double base = yAxis->coordToPixel(0);
            if (pos.y() <= std::max(base, py) && pos.y() >= std::min(base, py))
                py = pos.y();
        }
        const double distance = std::hypot(px - pos.x(), py - pos.y());
        if (distance < bestDistance) {
            best = series;
            bestIndex = i;
            bestDistance = distance;
        }
    }
    if (!best)
        return QString();
    const TChartPoints& points = best->Points();
    QString when = points.Label(bestIndex);
    if (when.isEmpty())
        when = best->XValuesDateTime() ? DateToStr(DateTimeToDate(points.X(bestIndex)))
                                       : FormatFloat(QStringLiteral("#,##0.###"), points.X(bestIndex));
    return best->Title() + QLatin1Char('\n') + when + QStringLiteral(": ") +
           m_left.FormatValue(points.Y(bestIndex));
}

void TDBChart::mouseMoveEvent(QMouseEvent* event) {
    QCustomPlot::mouseMoveEvent(event);
    // A held button means a drag, which the base class has already handled, so no tooltip is
    // looked up.
    if (event->buttons() != Qt::NoButton)
        return;
    const QString text = TooltipAt(event->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

} // namespace evolcusto::host
