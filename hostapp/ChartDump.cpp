/*
 * Builds the JSON for an open chart screen, which dumpState copies key by key into that screen's
 * entry. A key added here must therefore differ from the ones dumpState sets itself, such as
 * "controls", or it would replace them. The chart's own settings are gathered first, then each
 * series with its end points through describePoint.
 */
#include "hostapp/ChartDump.h"

#include "host/chart/FormatFloat.h"
#include "host/screens/TfrmPadrGraf.h"

#include <QJsonArray>

namespace evolcusto::hostapp {

namespace {

QJsonObject describePoint(const host::TChartSeries& series, int i) {
    const host::TChartPoints& points = series.Points();
    QJsonObject point;
    const double x = points.X(i);
    // Every series' X is a date-time number (Series1 keeps it as a plain number; it is the same day).
    point.insert(QStringLiteral("x"), host::DateTimeToDate(x).toString(Qt::ISODate));
    // A null point gives JSON null, so a gap in the series can be told from a real value of 0.
    point.insert(QStringLiteral("y"),
                 points.IsNull(i) ? QJsonValue(QJsonValue::Null) : QJsonValue(points.Y(i)));
    point.insert(QStringLiteral("label"), points.Label(i));
    // A point without a valid colour of its own is reported in the series' colour.
    const QColor own = points.Color(i);
    point.insert(QStringLiteral("color"), (own.isValid() ? own : series.SeriesColor()).name(QColor::HexRgb));
    return point;
}

} // namespace

QJsonObject describeChartScreen(host::TfrmPadrGraf& screen) {
    host::TDBChart& chart = *screen.dchPadrao;
    QJsonObject chartState;
    chartState.insert(QStringLiteral("title"), QJsonArray::fromStringList(chart.Title().Lines()));
    // The cost axis's current scale: its designed bounds, or the fit to the shown values.
    chartState.insert(QStringLiteral("leftAxis"),
                      QJsonObject{{QStringLiteral("min"), chart.LeftAxis().ScaleMinimum()},
                                  {QStringLiteral("max"), chart.LeftAxis().ScaleMaximum()},
                                  {QStringLiteral("fit"), chart.LeftAxis().FitToValues()}});
    if (const QString hint = screen.ScaleHintText(); !hint.isEmpty())
        chartState.insert(QStringLiteral("hint"), hint);
    // No checked item gives an empty string, so the key is present either way, unlike "hint".
    host::TMenuItem* style = screen.CheckedStyleItem();
    chartState.insert(QStringLiteral("style"), style ? style->objectName() : QString());

    QJsonObject series;
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        const host::TChartSeries& s = *chart.Series(i);
        QJsonObject one;
        one.insert(QStringLiteral("active"), s.Active());
        one.insert(QStringLiteral("title"), s.Title()); // the legend's text
        one.insert(QStringLiteral("count"), s.Count());
        // An empty series has its count of 0 and neither end point; a series of one point shows it
        // as both "first" and "last".
        if (s.Count() > 0) {
            one.insert(QStringLiteral("first"), describePoint(s, 0));
            one.insert(QStringLiteral("last"), describePoint(s, s.Count() - 1));
        }
        series.insert(s.Name(), one);
    }
    chartState.insert(QStringLiteral("series"), series);
    return chartState;
}

} // namespace evolcusto::hostapp
