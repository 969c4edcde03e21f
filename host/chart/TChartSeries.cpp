/*
 * Ties a set of points and a style to one plottable of the chart. Setters store their value, then
 * restyle through applyLook or mark the data stale, and ask the chart for a queued refresh, which
 * calls SyncData on the active series before drawing. While the chart is updating, style and
 * legend work is only flagged, and settle does it once at the end. Points may be shared between
 * series, so they are copied or replaced, not changed in place, while others hold them.
 */
#include "host/chart/TChartSeries.h"

#include <cmath>

#include "host/chart/ChartPlottables.h"
#include "host/chart/TDBChart.h"


namespace evolcusto::host {

TChartSeries::TChartSeries(TDBChart* chart, TSeriesType type, const QString& name)
    : QObject(chart), m_chart(chart), m_type(type), m_points(std::make_shared<TChartPoints>()) {
    // The name must be set before Title() is used below, which falls back to it.
    setObjectName(name);
    QCPAxis* keys = chart->xAxis;
    QCPAxis* values = chart->yAxis;
    if (type == TSeriesType::Bar) {
        auto* bars = new ChartBars(this, keys, values);
        // Widths are in X units, so a bar at day 10 spans 9.6 to 10.4 and bars on neighbouring
        // days keep a gap of 0.2.
        bars->setWidthType(QCPBars::wtPlotCoords);
        bars->setWidth(0.8); // days
        m_plottable = bars;
    } else {
        m_plottable = new ChartGraph(this, keys, values);
    }
    m_plottable->setName(Title());
    m_plottable->setAntialiasedFill(false);
    if (type == TSeriesType::Area)
        m_areaFilled = true;
    if (type == TSeriesType::Point)
        m_pointerVisible = true;
    applyLook();
    syncLegend();
    // EndUpdate settles only registered series; without this, a look and legend place deferred
    // above would stay undone.
    chart->registerSeries(this);
}

TChartSeries::~TChartSeries() {
    // removePlottable also deletes the plottable and its legend entry, so the plot must still
    // exist; the chart's destructor deletes its series first for that reason.
    if (m_chart && m_plottable)
        m_chart->removePlottable(m_plottable);
}

void TChartSeries::SetActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    m_plottable->setVisible(active);
    syncLegend();
    changed();
}

void TChartSeries::SetTitle(const QString& title) {
    m_title = title;
    // Title() rather than the argument, so that an empty title shows the series' name.
    m_plottable->setName(Title());
    changed();
}

void TChartSeries::SetSeriesColor(const QColor& color) {
    m_color = color;
    applyLook();
}

void TChartSeries::AddXY(double x, double y, const QString& label, const QColor& color) {
    detach();
    m_points->Add(x, y, label, color);
    m_dataStale = true;
    changed();
}

void TChartSeries::SetPoints(TChartPointsPtr points) {
    m_points = points ? std::move(points) : std::make_shared<TChartPoints>();
    m_dataStale = true;
    changed();
}

void TChartSeries::Clear() {
    // A new object, since emptying the current one would clear every series that shares it.
    m_points = std::make_shared<TChartPoints>();
    m_dataStale = true;
    changed();
}

void TChartSeries::SetPointerVisible(bool visible) {
    m_pointerVisible = visible;
    applyLook();
}

void TChartSeries::SetPointerStyle(TPointerStyle style) {
    m_pointerStyle = style;
    applyLook();
}

void TChartSeries::SetPointerBrushColor(const QColor& color) {
    m_pointerBrush = color;
    applyLook();
}

void TChartSeries::SetMarksVisible(bool visible) {
    m_marksVisible = visible;
    changed();
}

void TChartSeries::SetAreaFilled(bool filled) {
    m_areaFilled = filled;
    applyLook();
}

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

constexpr double kReadableContrast = 3.0;

} // namespace

double contrastOnWhite(const QColor& color) {
    // White gives 1.05 / 1.05 = 1 and black 1.05 / 0.05 = 21. Alpha is left out.
    const double luminance =
        0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    return 1.05 / (luminance + 0.05);
}

QColor readableOnWhite(const QColor& color) {
    if (!color.isValid() || contrastOnWhite(color) >= kReadableContrast)
        return color;
    float h = 0, s = 0, v = 0, a = 0;
    color.getHsvF(&h, &s, &v, &a);
    QColor darker = color;
    // Hue, saturation and alpha stay fixed while the value shrinks by 8% a step. Pure yellow
    // starts at a contrast of about 1.07 and passes 3 at the seventh step, with v near 0.56.
    for (int step = 0; step < 20 && contrastOnWhite(darker) < kReadableContrast; ++step) {
        v *= 0.92F;
        darker = QColor::fromHsvF(h, s, v, a);
    }
    return darker;
}

QColor TChartSeries::DrawColor() const {
    if (const auto uniform = m_points->UniformColor())
        return *uniform;
    return m_color;
}

// The chart calls this for active series only; an inactive one keeps its stale flag and catches up
// when it is shown again.
void TChartSeries::SyncData() {
    if (!m_dataStale)
        return;
    if (auto* bars = dynamic_cast<QCPBars*>(m_plottable))
        bars->setData(m_points->BarsData());
    else if (auto* graph = dynamic_cast<QCPGraph*>(m_plottable))
        graph->setData(m_points->GraphData());
    m_dataStale = false;
}

// A series that shares its points with others gets its own copy before it changes them.
void TChartSeries::detach() {
    // The count includes pointers callers got from SharedPoints. With two series on one object,
    // the first AddXY copies it; the other series is then the sole owner and adds in place.
    if (m_points.use_count() > 1)
        m_points = std::make_shared<TChartPoints>(*m_points);
}

// A hidden graph would stay in the legend: only the active ones are listed.
void TChartSeries::syncLegend() {
    if (m_chart && m_chart->Updating()) {
        m_legendStale = true;
        return;
    }
    m_legendStale = false;
    if (m_active)
        m_plottable->addToLegend(); // does nothing when it is in already
    else
        m_plottable->removeFromLegend();
}

// Runs from EndUpdate once the update count is zero; any earlier, both calls would only set their
// flags again.
void TChartSeries::settle() {
    if (m_lookStale)
        applyLook();
    if (m_legendStale)
        syncLegend();
}

void TChartSeries::applyLook() {
    if (m_chart && m_chart->Updating()) {
        m_lookStale = true;
        return;
    }
    m_lookStale = false;
    // Bars take only the colour; pointer and area settings reach graphs alone.
    if (auto* bars = dynamic_cast<QCPBars*>(m_plottable)) {
        bars->setPen(QPen(m_color.darker(140)));
        bars->setBrush(m_color);
    } else if (auto* graph = dynamic_cast<QCPGraph*>(m_plottable)) {
        const bool fast = m_type == TSeriesType::FastLine;
        graph->setPen(QPen(m_color, fast ? 1.0 : 2.0));
        graph->setAdaptiveSampling(true);
        graph->setLineStyle(m_type == TSeriesType::Point ? QCPGraph::lsNone : QCPGraph::lsLine);
        if (m_areaFilled) {
            QColor fill = m_color;
            fill.setAlpha(190);
            graph->setBrush(fill);
        } else {
            graph->setBrush(Qt::NoBrush);
        }
        if (m_pointerVisible) {
            const auto shape = m_pointerStyle == TPointerStyle::Rectangle ? QCPScatterStyle::ssSquare
                                                                          : QCPScatterStyle::ssDisc;
            graph->setScatterStyle(QCPScatterStyle(shape, m_color.darker(150),
                                                   m_pointerBrush.isValid() ? m_pointerBrush : m_color, 6));
        } else {
            graph->setScatterStyle(QCPScatterStyle());
        }
    }
    changed();
}

void TChartSeries::changed() {
    if (m_chart)
        m_chart->Invalidate();
}

} // namespace evolcusto::host
