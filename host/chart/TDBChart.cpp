#include "host/chart/TDBChart.h"

#include "host/chart/CostScaleFit.h"

#include <algorithm>
#include <utility>

namespace evolcusto::host {

namespace {

// The span of the points taken in; none until the first.
struct DataRange {
    QCPRange range;
    bool any = false;

    void take(const QCPRange& r) {
        if (any) {
            range.expand(r);
        } else {
            // The first span is copied, not merged: a default QCPRange is 0 to 0, and expanding
            // that with costs of 12 to 30 would give 0 to 30.
            range = r;
            any = true;
        }
    }
};

// A value axis's bounds: fixed, or the data's where it is automatic; never an empty range.
QCPRange boundsOf(const TChartAxis& axis, const DataRange& data) {
    double lower = axis.Minimum();
    double upper = axis.Maximum();
    if (data.any && (axis.Automatic() || axis.AutomaticMinimum()))
        lower = data.range.lower;
    if (data.any && (axis.Automatic() || axis.AutomaticMaximum()))
        upper = data.range.upper;
    if (upper <= lower)
        upper = lower + 1;
    return {lower, upper};
}

// The values of the active series (bars stand on zero, so their range takes it in).
DataRange activeValues(const QList<TChartSeries*>& series) {
    DataRange values;
    for (TChartSeries* s : series) {
        if (!s->Active())
            continue;
        double low = 0, high = 0;
        if (s->Points().YRange(low, high))
            values.take(QCPRange(low, high));
        if (s->Type() == TSeriesType::Bar && values.any)
            values.range.expand(0.0);
    }
    return values;
}

} // namespace

TDBChart::TDBChart(QWidget* parent)
    : QCustomPlot(parent), m_title(this), m_bottom(this, xAxis, false), m_left(this, yAxis, true),
      m_right(this, yAxis2, false), m_legend(this) {
    setObjectName(QStringLiteral("dchPadrao"));
    setNoAntialiasingOnDrag(true);
    // A series puts its plottable in the legend itself, as Active says (TChartSeries), so that a series
    // made inactive never goes in and out of it.
    setAutoAddPlottableToLegend(false);
    setPlottingHint(QCP::phCacheLabels, true);

    // Title over the plot; legend at the right of the plot, outside it.
    m_titleElement = new QCPTextElement(this, QString());
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    m_titleElement->setFont(titleFont);
    QCPAxisRect* rect = axisRect();
    plotLayout()->take(rect);
    plotLayout()->simplify();
    auto* body = new QCPLayoutGrid;
    plotLayout()->addElement(0, 0, m_titleElement);
    plotLayout()->addElement(1, 0, body);
    plotLayout()->setRowStretchFactor(0, 0.001);
    rect->insetLayout()->take(legend);
    body->addElement(0, 0, rect);
    // The legend keeps its own height at the top of its column.
    auto* side = new QCPLayoutGrid;
    body->addElement(0, 1, side);
    side->addElement(0, 0, legend);
    side->addElement(1, 0, new QCPLayoutElement(this));
    side->setRowStretchFactor(0, 0.001);
    side->setMargins(QMargins(0, 10, 4, 0));
    body->setColumnStretchFactor(0, 1);
    body->setColumnStretchFactor(1, 0.001);
    legend->setVisible(true);
    legend->setLayer(QStringLiteral("legend"));
    legend->setMargins(QMargins(6, 4, 6, 4));
    legend->setMaximumSize(260, QWIDGETSIZE_MAX);

    yAxis2->setVisible(false);
    xAxis2->setVisible(false);
    xAxis->grid()->setVisible(true);
    yAxis->grid()->setVisible(true);

    setMouseTracking(true);
    SetZoomPanEnabled(true);
    m_title.SetLines({QString()});
}

TDBChart::~TDBChart() {
    // The series take their plot items away while the plot still stands.
    const QList<TChartSeries*> series = m_series;
    // Emptied before the deletes, so a walk over m_series made meanwhile meets no series that is
    // already destroyed.
    m_series.clear();
    qDeleteAll(series);
}

QList<TChartSeries*> TDBChart::ActiveSeries() const {
    QList<TChartSeries*> active;
    for (TChartSeries* series : m_series)
        if (series->Active())
            active << series;
    return active;
}

// Appends, so registration order becomes the order of the CSV columns and of the search for
// labels. The chart's destructor deletes the registered series.
void TDBChart::registerSeries(TChartSeries* series) {
    m_series << series;
    m_rangesStale = true;
    Invalidate();
}

void TDBChart::EndUpdate() {
    if (m_updating == 0 || --m_updating > 0)
        return;
    for (TChartSeries* series : std::as_const(m_series))
        series->settle();
    Invalidate();
}

// Queues at most one pending drawing: further calls return early while the flag is up. Marking the
// ranges stale also means the next Refresh goes back to the full view, dropping the user's zoom.
void TDBChart::Invalidate() {
    m_rangesStale = true;
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct Refresh may have drawn since this call was queued. It lowers the flag, and
            // the queued call then has nothing left to do.
            if (m_refreshQueued)
                Refresh();
        },
        Qt::QueuedConnection);
}

void TDBChart::Refresh() {
    m_refreshQueued = false;
    for (TChartSeries* series : m_series)
        if (series->Active())
            series->SyncData();
    if (m_rangesStale)
        applyRanges();
    replot(QCustomPlot::rpImmediateRefresh);
    // Syncing or drawing may itself call Invalidate. Lowering the flag again keeps such a request
    // from causing a second drawing, while one made by a slot of Refreshed, emitted afterwards,
    // still counts.
    m_refreshQueued = false;
    emit Refreshed();
}

void TDBChart::applyRanges() {
    m_rangesStale = false;
    DataRange keys;
    for (TChartSeries* series : m_series) {
        if (!series->Active())
            continue;
        const TChartPoints& points = series->Points();
        for (int i = 0; i < points.Count(); ++i)
            keys.take(QCPRange(points.X(i), points.X(i)));
    }
    if (keys.any) {
        // Half a day on each side, so the first and last bars show whole.
        xAxis->setRange(keys.range.lower - 0.5, keys.range.upper + 0.5);
    }
    yAxis->setRange(valueScale(m_left));
}

QCPRange TDBChart::valueScale(const TChartAxis& axis) const {
    const DataRange values = activeValues(m_series);
    if (axis.FitToValues() && values.any)
        return fittedRange(values.range.lower, values.range.upper, *axis.Axis()->ticker());
    return boundsOf(axis, values);
}

bool TDBChart::ShownValueRange(double& lowest, double& highest) const {
    const DataRange values = activeValues(m_series);
    if (!values.any)
        return false;
    lowest = values.range.lower;
    highest = values.range.upper;
    return true;
}

double TDBChart::ValuesShareOfScale() const {
    double lowest = 0, highest = 0;
    if (!ShownValueRange(lowest, highest))
        return 1;
    const QCPRange scale = valueScale(m_left);
    return scale.size() > 0 ? std::min(1.0, (highest - lowest) / scale.size()) : 1;
}

// The pointer leads into the series' own points, so use it at once and do not keep it across a
// change of the series. A series whose points all lack figures still qualifies.
const TChartPoints* TDBChart::LabelPoints() const {
    for (TChartSeries* series : m_series)
        if (series->Active() && series->Count() > 0)
            return &series->Points();
    return nullptr;
}

QString TDBChart::LabelAt(double x) const {
    for (TChartSeries* series : m_series) {
        if (!series->Active())
            continue;
        QString label = series->Points().LabelAt(x);
        if (!label.isEmpty())
            return label;
    }
    return QString();
}

} // namespace evolcusto::host
