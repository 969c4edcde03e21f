/*
 * Draws the chart's lines and bars with QCustomPlot's own drawing, recoloured from the
 * TChartSeries behind each item. The legend icons and the single-colour drawing go through a
 * shared helper that swaps pen and brush around one base call, so the configured style survives
 * the repaint. Points with colours of their own are then painted over the base drawing one at a
 * time, and bars get their value marks last, on top. The series is held by plain pointer and read
 * at each paint, so it must outlive the item's drawing.
 */
#include "host/chart/ChartPlottables.h"

#include "host/chart/FormatFloat.h"
#include "host/chart/TChartSeries.h"

#include <algorithm>
#include <cmath>

namespace evolcusto::host {

namespace {

// Runs the base drawing with the pen in the series' pen colour and the brush in the points' colour, then
// puts the series' own back (the settings of a plottable are plain members; nothing is replotted by
// setting them).
template <class Base, class Draw>
void drawInColor(Base* item, const TChartSeries& series, bool fill, Draw&& draw) {
    const QColor color = series.DrawColor();
    const QPen pen = item->pen();
    const QBrush brush = item->brush();
    QPen drawPen = pen;
    drawPen.setColor(series.PenColor());
    item->setPen(drawPen);
    // An item without a fill stays without one. Only the colour changes: the configured alpha is
    // carried over, so a half-transparent area stays half transparent.
    if (fill && brush.style() != Qt::NoBrush) {
        QColor fillColor = color;
        fillColor.setAlpha(brush.color().alpha());
        item->setBrush(fillColor);
    }
    draw();
    item->setPen(pen);
    item->setBrush(brush);
}

} // namespace

ChartGraph::ChartGraph(TChartSeries* series, QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPGraph(keyAxis, valueAxis), m_series(series) {}

void ChartGraph::draw(QCPPainter* painter) {
    const TChartPoints& points = m_series->Points();
    const QColor color = m_series->DrawColor();
    const QCPScatterStyle scatter = scatterStyle();
    // The pointers are recoloured through a copy of the scatter style, since drawInColor changes
    // only the graph's line pen and fill brush.
    if (!scatter.isNone()) {
        QCPScatterStyle drawn = scatter;
        QPen pen = scatter.pen();
        pen.setColor(m_series->PenColor());
        drawn.setPen(pen);
        // A valid pointer brush colour in the series leaves the style's own brush in place;
        // otherwise the points' colour fills the pointers.
        if (!m_series->PointerBrushColor().isValid())
            drawn.setBrush(color);
        setScatterStyle(drawn);
    }
    drawInColor(this, *m_series, true, [&] { QCPGraph::draw(painter); });
    // The next repaint reads the style again as its starting point, so the recoloured copy must
    // not stay.
    setScatterStyle(scatter);

    // Points that carry different colours: each pointer in its own.
    if (!scatter.isNone() && !points.UniformColor() && points.Count() > 0 && mKeyAxis && mValueAxis) {
        const QCPRange keys = mKeyAxis->range();
        for (int i = 0; i < points.Count(); ++i) {
            const QColor own = points.Color(i);
            // An invalid colour means the point has none of its own and keeps the pointer already
            // drawn.
            if (!own.isValid() || points.IsNull(i) || !keys.contains(points.X(i)))
                continue;
            QCPScatterStyle one = scatter;
            one.setPen(QPen(own));
            one.setBrush(own);
            one.applyTo(painter, QPen(own));
            one.drawShape(painter, coordsToPixels(points.X(i), points.Y(i)));
        }
    }
}

void ChartGraph::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    // The base method is const, but the helper has to set pen and brush for a moment; both are
    // back before this returns.
    auto* self = const_cast<ChartGraph*>(this);
    drawInColor(self, *m_series, true, [&] { QCPGraph::drawLegendIcon(painter, rect); });
}

ChartBars::ChartBars(TChartSeries* series, QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPBars(keyAxis, valueAxis), m_series(series) {}

void ChartBars::draw(QCPPainter* painter) {
    const TChartPoints& points = m_series->Points();
    if (points.UniformColor() || points.Count() == 0) {
        drawInColor(this, *m_series, true, [&] { QCPBars::draw(painter); });
    } else {
        // Bars whose points carry their own colours are filled one by one.
        QCPBars::draw(painter);
        // The coloured bars cover the ones just drawn, so a bar without its own colour keeps the
        // item's brush. The outline pen is the same for the whole loop.
        const QCPRange keys = mKeyAxis->range();
        painter->setPen(pen());
        for (int i = 0; i < points.Count(); ++i) {
            const QColor own = points.Color(i);
            if (!own.isValid() || points.IsNull(i) || !keys.contains(points.X(i)))
                continue;
            painter->setBrush(own);
            painter->drawPolygon(getBarRect(points.X(i), points.Y(i)));
        }
    }
    if (m_series->MarksVisible())
        drawMarks(painter);
}

void ChartBars::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    auto* self = const_cast<ChartBars*>(this);
    drawInColor(self, *m_series, true, [&] { QCPBars::drawLegendIcon(painter, rect); });
}

// The value of each bar over it, on an arrow of MarksArrowLength pixels. When the bars stand closer than a
// mark is wide, every n-th bar is marked so that the marks stay readable.
void ChartBars::drawMarks(QCPPainter* painter) {
    QCPBarsDataContainer::const_iterator begin, end;
    getVisibleDataBounds(begin, end);
    if (begin == end)
        return;
    const QFontMetrics metrics(painter->font());
    // A long sample number in the series' format stands for the marks' width, so the spacing does
    // not depend on the values in view.
    const QString sample = FormatFloat(m_series->ValueFormat(), 88888.888);
    const double markWidth = metrics.horizontalAdvance(sample) + 8;
    const double first = mKeyAxis->coordToPixel(begin->key);
    const double last = mKeyAxis->coordToPixel((end - 1)->key);
    const auto count = static_cast<double>(end - begin);
    const double perBar = count > 1 ? std::fabs(last - first) / (count - 1) : markWidth;
    // With marks 60 pixels wide and bars 25 pixels apart, 60 / 25 = 2.4 rounds up to 3, so visible
    // bars 0, 3 and 6 are marked. The 0.01 floor avoids a division by zero when the bars share one
    // pixel.
    const int every = std::max(1, static_cast<int>(std::ceil(markWidth / std::max(perBar, 0.01))));
    const int arrow = m_series->MarksArrowLength();

    painter->setPen(QPen(Qt::black));
    int index = 0;
    for (auto it = begin; it != end; ++it, ++index) {
        if (index % every != 0)
            continue;
        const QRectF bar = getBarRect(it->key, it->value);
        // Pixel y grows downwards, so the smaller value is the upper edge on the screen, whichever
        // way the rectangle runs.
        const QPointF top(bar.center().x(), std::min(bar.top(), bar.bottom()));
        const QPointF tip(top.x(), top.y() - arrow);
        painter->drawLine(top, tip);
        const QString text = FormatFloat(m_series->ValueFormat(), it->value);
        QRectF box(0, 0, metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
        box.moveCenter(QPointF(tip.x(), tip.y() - box.height() / 2));
        painter->setBrush(QColor(255, 255, 225));
        painter->drawRect(box);
        painter->drawText(box, Qt::AlignCenter, text);
    }
}

} // namespace evolcusto::host
