/*
 * Drives a QCustomPlot widget as a chart of named series, with its title, axes, legend, tooltip,
 * export and printing. Setters store a value or pass it to the plot, then call Invalidate, which
 * queues one Refresh on the event loop. Refresh syncs the active series, recomputes the ranges
 * when they are stale and replots, so output methods call it before they paint. The axis helpers
 * choose a ticker from the label style and formats, and the tickers call back into the chart for
 * point labels. The series list is shared by drawing, tooltip, labels and CSV, and its order
 * settles which series comes first.
 */
#include "host/chart/TDBChart.h"

#include "host/chart/FormatFloat.h"
#include "host/services/Exceptions.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <map>

namespace evolcusto::host {

namespace {

// Pixels around a point within which the tooltip finds it.
constexpr double kTooltipReach = 12.0;

// The chart pack's date letters to Qt's: "DD/MM/YYYY" -> "dd/MM/yyyy".
QString qtDateFormat(QString format) {
    // MM stays as it is because Qt also reads it as the month, while lower-case mm would mean
    // minutes. Upper-case D and Y are not date letters to Qt and would be printed as they stand.
    // Letters already in Qt's case pass through unchanged.
    format.replace(QLatin1String("DD"), QLatin1String("dd"));
    format.replace(QLatin1String("YYYY"), QLatin1String("yyyy"));
    format.replace(QLatin1String("YY"), QLatin1String("yy"));
    return format;
}

// Tells a date picture from a number picture by a day or year pair in either case. "MM/YY" counts
// as a date through its YY, while "R$#,##0.###" has neither pair and goes to FormatFloat. A
// picture with only months or hours is taken as a number picture.
bool isDatePicture(const QString& format) {
    return format.contains(QLatin1String("YY"), Qt::CaseInsensitive) ||
           format.contains(QLatin1String("DD"), Qt::CaseInsensitive);
}

// Values written with a FormatFloat picture (the cost axis: "R$#,##0.###").
class PictureTicker : public QCPAxisTicker {
public:
    explicit PictureTicker(QString picture) : m_picture(std::move(picture)) {}

protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        // Ticks are computed in floating point, so the one at zero can come out as something like
        // -3e-17. It is set to a plain 0 before formatting.
        if (std::fabs(tick) < 1e-9)
            tick = 0;
        return FormatFloat(m_picture, tick);
    }

private:
    QString m_picture;
};

// Date-time values written as dates.
class DateTicker : public QCPAxisTicker {
public:
    explicit DateTicker(QString format) : m_format(qtDateFormat(std::move(format))) {}

protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return DateTimeToDate(tick).toString(m_format);
    }
    // No minor ticks, so marks stand only where a date can be written.
    int getSubTickCount(double) override { return 0; }

private:
    QString m_format;
};

// Ticks at the points themselves, labelled with the points' own texts (the dates they carry). Points are
// skipped so that two labels stand at least Increment apart and never overlap.
class PointLabelTicker : public QCPAxisTicker {
public:
    PointLabelTicker(TDBChart* chart, QCPAxis* axis, const TChartAxis* owner)
        : m_chart(chart), m_axis(axis), m_owner(owner) {}

protected:
    int getSubTickCount(double) override { return 0; }

    // Walks the points in their order and keeps one when it lies at least the least distance after
    // the last kept. With 30 days over 600 pixels, a pixel is 0.05 day; labels 80 pixels wide then
    // need 4 days, so an Increment of 1 gives way and daily points are labelled every fourth day.
    // The walk counts on X values that rise.
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override {
        const TChartPoints* points = m_chart->LabelPoints();
        // Without points there is nothing to anchor to, so the standard evenly spaced ticks are
        // used; LabelAt then finds no text for them.
        if (!points || points->IsEmpty())
            return QCPAxisTicker::createTickVector(tickStep, range);
        const QFontMetrics metrics(m_axis->tickLabelFont());
        // The sample text is wider than a DD/MM/YYYY date by one digit, and the 10 pixels keep a
        // gap between neighbours.
        const double labelPx = metrics.horizontalAdvance(QStringLiteral("00/00/00000")) + 10;
        // Ticks are made before the layout places the axis (a first drawing, a picture at another size):
        // the axis then spans at least most of the plot's width.
        const double axisPx = std::max({1.0, static_cast<double>(m_axis->axisRect()->width()),
                                        m_axis->parentPlot()->viewport().width() * 0.6});
        const double perPx = range.size() / axisPx;
        // Both terms are in X units: the Increment directly, and the label width after its
        // conversion from pixels. The larger one wins, so zooming in lowers the second term and
        // reveals more labels until Increment is the limit.
        const double least = std::max(m_owner->Increment(), labelPx * perPx);
        QVector<double> ticks;
        // Minus infinity lets the first point inside the range pass the distance test whatever its
        // X.
        double last = -std::numeric_limits<double>::infinity();
        for (int i = 0; i < points->Count(); ++i) {
            const double x = points->X(i);
            if (x < range.lower || x > range.upper)
                continue;
            if (x - last >= least) {
                ticks.append(x);
                last = x;
            }
        }
        return ticks;
    }

    // The text is looked up by X across the active series, so a tick taken from one series may get
    // its label from another.
    QString getTickLabel(double tick, const QLocale&, QChar, int) override { return m_chart->LabelAt(tick); }

private:
    TDBChart* m_chart;
    QCPAxis* m_axis;
    const TChartAxis* m_owner;
};

// Quotes a field that holds a separator, a quote or a line break, and doubles the quotes inside
// it: a;"b" becomes "a;""b""". Other text is returned unchanged.
QString csvField(QString text) {
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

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

// Sets a value axis to its fixed bounds, or to the data's where it is automatic; never an empty range.
void boundAxis(const TChartAxis& axis, QCPAxis* qcp, const DataRange& data) {
    // Each side starts from its fixed bound and is replaced by the data's when that side is
    // automatic. Automatic() overrules the two single flags, so a fixed maximum needs both
    // Automatic and AutomaticMaximum off. Without data the fixed bounds stand even on an automatic
    // axis.
    double lower = axis.Minimum();
    double upper = axis.Maximum();
    if (data.any && (axis.Automatic() || axis.AutomaticMinimum()))
        lower = data.range.lower;
    if (data.any && (axis.Automatic() || axis.AutomaticMaximum()))
        upper = data.range.upper;
    // QCustomPlot ignores a range of no width and would keep the previous one. When every figure
    // is 5, the axis therefore runs from 5 to 6; with no data and default bounds it runs from 0 to
    // 1.
    if (upper <= lower)
        upper = lower + 1;
    qcp->setRange(lower, upper);
}

} // namespace

// ---- title

void TChartTitle::Clear() {
    m_lines.clear();
    apply();
}

void TChartTitle::Add(const QString& line) {
    m_lines << line;
    apply();
}

void TChartTitle::SetLines(const QStringList& lines) {
    m_lines = lines;
    apply();
}

QFont TChartTitle::Font() const {
    // The element is null until the body of the TDBChart constructor makes it, and a default font
    // is returned until then. The font lives in the element, not in this object.
    return m_chart->titleElement() ? m_chart->titleElement()->font() : QFont();
}

void TChartTitle::SetFont(const QFont& font) {
    if (QCPTextElement* element = m_chart->titleElement())
        element->setFont(font);
    m_chart->Invalidate();
}

void TChartTitle::SetVisible(bool visible) {
    m_visible = visible;
    apply();
}

// Pushes the stored lines and visibility into the plot's text element as one text with line
// breaks. The lines stay in m_lines, so Lines() and the titles of exported files still have them
// while the title is hidden.
void TChartTitle::apply() {
    if (QCPTextElement* element = m_chart->titleElement()) {
        element->setText(m_lines.join(QLatin1Char('\n')));
        element->setVisible(m_visible);
    }
    m_chart->Invalidate();
}

// ---- axes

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

void TChartAxis::SetAutomatic(bool automatic) {
    // Takes effect in applyRanges, which Refresh runs while the ranges are marked stale. The other
    // setters of bounds follow the same steps: store, mark, queue a drawing.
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

void TChartAxis::SetMaximum(double value) {
    m_maximum = value;
    m_chart->m_rangesStale = true;
    m_chart->Invalidate();
}

void TChartAxis::SetVisible(bool visible) {
    m_axis->setVisible(visible);
    m_chart->Invalidate();
}

void TChartAxis::SetGridVisible(bool visible) {
    m_axis->grid()->setVisible(visible);
    m_chart->Invalidate();
}

// Follows the values format alone: neither the label style nor DateTimeFormat plays a part. A
// number picture goes to FormatFloat, a date picture to Qt, and an empty one falls back to grouped
// digits with up to three decimals. TooltipAt calls this on the left axis, so changing that axis's
// format changes the tooltip too.
QString TChartAxis::FormatValue(double value) const {
    if (!m_valuesFormat.isEmpty() && !isDatePicture(m_valuesFormat))
        return FormatFloat(m_valuesFormat, value);
    if (!m_valuesFormat.isEmpty())
        return DateTimeToDate(value).toString(qtDateFormat(m_valuesFormat));
    return FormatFloat(QStringLiteral("#,##0.###"), value);
}

// Picks the ticker by precedence: point labels, then the date format on an axis that is not the
// cost axis, then the values format as a date or as a number, then the plain ticker. A bottom axis
// with both a date format and a number picture thus shows dates. The date and picture tickers hold
// their own copy of the format, so each format or style change must come through here to be seen.
void TChartAxis::applyTicker() {
    QSharedPointer<QCPAxisTicker> ticker;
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

// ---- legend

bool TChartLegend::Visible() const {
    return m_chart->legend->visible();
}

void TChartLegend::SetVisible(bool visible) {
    m_chart->legend->setVisible(visible);
    m_chart->Invalidate();
}

void TChartLegend::SetShadowSize(int size) {
    m_shadowSize = size;
    // The legend's frame grows by the shadow on its right and bottom sides.
    QPen border(Qt::black);
    // A size of 0 or less still leaves a frame one unit wide.
    border.setWidth(std::max(1, size));
    m_chart->legend->setBorderPen(border);
    m_chart->Invalidate();
}

// ---- chart

TDBChart::TDBChart(QWidget* parent)
    : QCustomPlot(parent), m_title(this), m_bottom(this, xAxis, false), m_left(this, yAxis, true),
      m_right(this, yAxis2, false), m_legend(this) {
    setObjectName(QStringLiteral("dchPadrao"));
    setNoAntialiasingOnDrag(true);
    // Tick labels are kept as pixmaps between replots, which makes panning and zooming cheaper.
    // Print turns this off for its own painter.
    setPlottingHint(QCP::phCacheLabels, true);

    // Title over the plot; legend at the right of the plot, outside it.
    m_titleElement = new QCPTextElement(this, QString());
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    m_titleElement->setFont(titleFont);
    QCPAxisRect* rect = axisRect();
    // take() releases the axis rect from the layout without deleting it, so it can be placed again
    // inside the body grid. simplify() then drops the emptied cell, and the title and body go into
    // rows 0 and 1.
    plotLayout()->take(rect);
    plotLayout()->simplify();
    auto* body = new QCPLayoutGrid;
    plotLayout()->addElement(0, 0, m_titleElement);
    plotLayout()->addElement(1, 0, body);
    // A stretch close to zero keeps the title row near the height its text needs and leaves the
    // rest to the body.
    plotLayout()->setRowStretchFactor(0, 0.001);
    // The legend starts in the axis rect's inset layout, over the plot. It has to leave that
    // layout before it can join the side column.
    rect->insetLayout()->take(legend);
    body->addElement(0, 0, rect);
    // The legend keeps its own height at the top of its column.
    auto* side = new QCPLayoutGrid;
    body->addElement(0, 1, side);
    side->addElement(0, 0, legend);
    // An empty element that takes the spare height of the column; without it the legend would be
    // stretched down the whole side.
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

    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent would
    // show no tooltip on a plain hover.
    setMouseTracking(true);
    SetZoomPanEnabled(true);
    // Comes after the text element exists, so the title state reaches it, and queues the first
    // drawing through Invalidate.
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

// Exact, case-sensitive match on the object name, not on the legend title. The first of several
// equal names wins, and null means none was found.
TChartSeries* TDBChart::FindSeries(const QString& name) const {
    for (TChartSeries* series : m_series)
        if (series->objectName() == name)
            return series;
    return nullptr;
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
    DataRange values;
    for (TChartSeries* series : m_series) {
        if (!series->Active())
            continue;
        const TChartPoints& points = series->Points();
        // Every point counts towards the X span, including those without a figure, so days at the
        // edges that are gaps stay in view.
        for (int i = 0; i < points.Count(); ++i)
            keys.take(QCPRange(points.X(i), points.X(i)));
        double low = 0, high = 0;
        if (points.YRange(low, high))
            values.take(QCPRange(low, high));
        // Bars are drawn from zero, so zero must be inside the range: bar costs of 12 to 30 give
        // an axis from 0 to 30. Other types keep the tighter span.
        if (series->Type() == TSeriesType::Bar && values.any)
            values.range.expand(0.0);
    }
    if (keys.any) {
        // Half a day on each side, so the first and last bars show whole.
        xAxis->setRange(keys.range.lower - 0.5, keys.range.upper + 0.5);
    }
    boundAxis(m_left, yAxis, values);
}

void TDBChart::ResetZoom() {
    // Marking the ranges stale is what undoes the zoom: Refresh alone keeps the current ranges
    // when nothing has changed.
    m_rangesStale = true;
    Refresh();
}

void TDBChart::SetZoomPanEnabled(bool enabled) {
    setInteraction(QCP::iRangeDrag, enabled);
    setInteraction(QCP::iRangeZoom, enabled);
    // The directions are set in both cases; the two interaction flags above decide whether the
    // mouse has any effect.
    axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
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

// Takes one candidate per active series, the point nearest in X, and keeps the closest in pixels.
// A point at (100, 50) with the pointer at (103, 54) is 5 pixels away and is accepted. The
// comparison is strict, so on a tie the earlier series wins and a point exactly at the reach is
// refused.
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
        // When the nearest point has no figure the series gives no answer here, instead of
        // offering a neighbour's value for that day.
        if (i < 0 || points.IsNull(i))
            continue;
        const double px = xAxis->coordToPixel(points.X(i));
        double py = yAxis->coordToPixel(points.Y(i));
        // A bar answers anywhere over its height.
        if (series->Type() == TSeriesType::Bar) {
            const double base = yAxis->coordToPixel(0);
            // Pixel Y grows downwards and a negative bar hangs below the base, hence the min and
            // max. Inside the bar's height the vertical distance becomes 0 and only the horizontal
            // one counts.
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
    // With a button held the user is panning, so the tooltip is left alone. The base class has
    // handled the move already.
    if (event->buttons() != Qt::NoButton)
        return;
    const QString text = TooltipAt(event->pos());
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

void TDBChart::mouseDoubleClickEvent(QMouseEvent* event) {
    QCustomPlot::mouseDoubleClickEvent(event);
    ResetZoom();
}

QPixmap TDBChart::Picture(int width, int height) {
    // Draws pending changes first, so the picture matches the series even before the queued
    // drawing has run. The user's zoom is kept when no change is pending.
    Refresh();
    return toPixmap(width, height);
}

void TDBChart::CopyToClipboard() {
    QApplication::clipboard()->setPixmap(Picture());
}

void TDBChart::SaveToFile(const QString& path, int width, int height) {
    Refresh();
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Each side falls back to the widget's own when not positive. The CSV branch does not use
    // them.
    const int w = width > 0 ? width : this->width();
    const int h = height > 0 ? height : this->height();
    bool saved = false;
    if (suffix == QLatin1String("png")) {
        saved = savePng(path, w, h);
    } else if (suffix == QLatin1String("pdf")) {
        saved = savePdf(path, w, h, QCP::epNoCosmetic, QStringLiteral("Evolução de Custo"),
                        m_title.Lines().join(QLatin1Char(' ')).trimmed());
    } else if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(QSize(w, h));
        svg.setViewBox(QRect(0, 0, w, h));
        svg.setTitle(m_title.Lines().join(QLatin1Char(' ')).trimmed());
        QCPPainter painter;
        if (painter.begin(&svg)) {
            toPainter(&painter, w, h);
            saved = painter.end();
        }
        // The export also counts as failed when the file is missing or empty afterwards.
        saved = saved && QFileInfo(path).size() > 0;
    } else if (suffix == QLatin1String("csv")) {
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // write leaves an existing file as it was and makes commit return false.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("\xEF\xBB\xBF"); // UTF-8 mark, so spreadsheets read the accents
            file.write(SeriesCsv().toUtf8());
            saved = file.commit();
        }
    } else {
        throw Exception(QStringLiteral("O gráfico não pode ser salvo como \"%1\": use um arquivo .png, .svg, "
                                       ".pdf ou .csv.")
                            .arg(QFileInfo(path).fileName()));
    }
    if (!saved)
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\". Verifique a pasta e as "
                                       "permissões.")
                            .arg(path));
}

// Merges the active series on exactly equal X values; the map puts the rows in rising X order. If
// A has 10 on the first day and B has 5 on the second, the rows end in ";10;" and ";;5". If a
// series repeats an X, its last figure is kept.
QString TDBChart::SeriesCsv() {
    const QList<TChartSeries*> active = ActiveSeries();
    // Per date, the value of each active series.
    std::map<double, std::vector<QString>> rows;
    std::map<double, QString> labels;
    for (int c = 0; c < active.size(); ++c) {
        const TChartPoints& points = active[c]->Points();
        for (int i = 0; i < points.Count(); ++i) {
            auto& row = rows[points.X(i)];
            // Gives the row one empty field per active series on first touch, so a series without
            // this X leaves its column blank.
            row.resize(static_cast<std::size_t>(active.size()));
            if (!points.IsNull(i))
                row[static_cast<std::size_t>(c)] = FormatFloat(QStringLiteral("0.########"), points.Y(i));
            // The first active series that has this X supplies the text for the row; later ones do
            // not replace it.
            if (!labels.count(points.X(i)))
                labels[points.X(i)] =
                    active[c]->XValuesDateTime() ? DateToStr(DateTimeToDate(points.X(i))) : points.Label(i);
        }
    }
    QString csv = QStringLiteral("Data");
    for (TChartSeries* series : active)
        csv += QLatin1Char(';') + csvField(series->Title());
    csv += QLatin1String("\r\n");
    for (const auto& [x, values] : rows) {
        csv += csvField(labels[x]);
        for (const QString& value : values)
            csv += QLatin1Char(';') + value;
        for (std::size_t c = values.size(); c < static_cast<std::size_t>(active.size()); ++c)
            csv += QLatin1Char(';');
        csv += QLatin1String("\r\n");
    }
    return csv;
}

void TDBChart::Print(QPrinter& printer) {
    Refresh();
    QCPPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // A widget without a size falls back to 1000 by 700, which also keeps the divisions below from
    // dividing by zero.
    const int w = width() > 0 ? width() : 1000;
    const int h = height() > 0 ? height() : 700;
    // The smaller ratio makes both sides fit: a page of 4800 by 6800 and a chart of 800 by 600
    // give 6 and about 11.3, so the chart is drawn 6 times larger.
    const double scale = std::min(page.width() / w, page.height() / h);
    painter.setMode(QCPPainter::pmVectorized);
    // setMode adds to the modes already set, so both hold. Without caching, labels are drawn as
    // text instead of screen-sized pixmaps that would blur when scaled up.
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    toPainter(&painter, w, h);
    painter.end();
}

} // namespace evolcusto::host
