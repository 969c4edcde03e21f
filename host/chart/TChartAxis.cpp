/*
 * Holds one axis's settings and passes them to its QCPAxis or to the chart. Label settings go
 * through applyTicker, which picks and installs a new ticker; bounds settings are stored and mark
 * the chart's ranges stale, and the chart reads them back in valueScale. Changes show at the
 * chart's queued refresh, so several setters in a row cost one redraw.
 */
#include "host/chart/TChartAxis.h"

#include "host/chart/ChartTickers.h"
#include "host/chart/FormatFloat.h"
#include "host/chart/TDBChart.h"

namespace evolcusto::host {

TChartAxis::TChartAxis(TDBChart* chart, QCPAxis* axis, bool costAxis)
    : m_chart(chart), m_axis(axis), m_costAxis(costAxis) {
    applyTicker();
}

void TChartAxis::SetTitle(const QString& title) {
    m_axis->setLabel(title);
    m_chart->Invalidate();
}

void TChartAxis::SetTitleColor(const QColor& color) {
    m_axis->setLabelColor(color);
    m_chart->Invalidate();
}

void TChartAxis::SetDateTimeFormat(const QString& format) {
    m_dateTimeFormat = format;
    applyTicker();
}

void TChartAxis::SetAxisValuesFormat(const QString& format) {
    m_valuesFormat = format;
    applyTicker();
}

void TChartAxis::SetLabelStyle(TAxisLabelStyle style) {
    m_labelStyle = style;
    applyTicker();
}

void TChartAxis::SetIncrement(double increment) {
    m_increment = increment;
    m_chart->Invalidate();
}

// While this is true both ends follow the data. False alone does not free them: each end stays on
// the data until its own flag, true by default, is cleared too.
void TChartAxis::SetAutomatic(bool automatic) {
    m_automatic = automatic;
    m_chart->m_rangesStale = true;
    m_chart->Invalidate();
}

void TChartAxis::SetAutomaticMaximum(bool automatic) {
    m_automaticMaximum = automatic;
    m_chart->m_rangesStale = true;
    m_chart->Invalidate();
}

void TChartAxis::SetAutomaticMinimum(bool automatic) {
    m_automaticMinimum = automatic;
    m_chart->m_rangesStale = true;
    m_chart->Invalidate();
}

void TChartAxis::SetMinimum(double value) {
    m_minimum = value;
    m_chart->m_rangesStale = true;
    m_chart->Invalidate();
}

// The chart replaces an upper bound that is not above the lower one by lower + 1: fixed bounds of
// 10 and 5 show 10 to 11.
void TChartAxis::SetMaximum(double value) {
    m_maximum = value;
    m_chart->m_rangesStale = true;
    m_chart->Invalidate();
}

void TChartAxis::SetFitToValues(bool fit) {
    if (m_fitToValues == fit)
        return;
    m_fitToValues = fit;
    m_chart->m_rangesStale = true;
    m_chart->Invalidate();
    // Sent at once, ahead of the queued redraw; the new bounds can already be read, since
    // ScaleMinimum and ScaleMaximum compute them from the active series.
    emit m_chart->ScaleChanged();
}

double TChartAxis::ScaleMinimum() const {
    return m_chart->valueScale(*this).lower;
}

double TChartAxis::ScaleMaximum() const {
    return m_chart->valueScale(*this).upper;
}

void TChartAxis::SetVisible(bool visible) {
    m_axis->setVisible(visible);
    m_chart->Invalidate();
}

void TChartAxis::SetGridVisible(bool visible) {
    m_axis->grid()->setVisible(visible);
    m_chart->Invalidate();
}

QString TChartAxis::FormatValue(double value) const {
    if (!m_valuesFormat.isEmpty() && !isDatePicture(m_valuesFormat))
        return FormatFloat(m_valuesFormat, value);
    if (!m_valuesFormat.isEmpty())
        return DateTimeToDate(value).toString(qtDateFormat(m_valuesFormat));
    return FormatFloat(QStringLiteral("#,##0.###"), value);
}

void TChartAxis::applyTicker() {
    QSharedPointer<QCPAxisTicker> ticker;
    // The first match wins: text labels beat any format, and m_dateTimeFormat beats m_valuesFormat
    // except on the cost axis, which ignores it.
    if (m_labelStyle == TAxisLabelStyle::talText)
        ticker.reset(new PointLabelTicker(m_chart, m_axis, this));
    else if (!m_costAxis && !m_dateTimeFormat.isEmpty())
        ticker.reset(new DateTicker(m_dateTimeFormat));
    else if (!m_valuesFormat.isEmpty() && isDatePicture(m_valuesFormat))
        ticker.reset(new DateTicker(m_valuesFormat));
    else if (!m_valuesFormat.isEmpty())
        ticker.reset(new PictureTicker(m_valuesFormat));
    else
        ticker.reset(new QCPAxisTicker);
    m_axis->setTicker(ticker);
    m_chart->Invalidate();
}

} // namespace evolcusto::host
