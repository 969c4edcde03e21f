// Zoom and pan: the mouse wheel zooms, a drag pans, a double click or ResetZoom goes back to the full view.
// The wheel over the cost axis (its labels, left of the plot) zooms that axis alone, around the pointer.

#include "host/chart/TDBChart.h"

#include <cmath>

namespace evolcusto::host {

void TDBChart::ResetZoom() {
    m_rangesStale = true;
    Refresh();
}

void TDBChart::SetZoomPanEnabled(bool enabled) {
    setInteraction(QCP::iRangeDrag, enabled);
    setInteraction(QCP::iRangeZoom, enabled);
    axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
}

void TDBChart::wheelEvent(QWheelEvent* event) {
    const QRect plot = axisRect()->rect();
    const QPointF at = event->position();
    const bool overCostAxis = interactions().testFlag(QCP::iRangeZoom) && at.x() < plot.left() &&
                              at.y() >= plot.top() && at.y() <= plot.bottom();
    if (!overCostAxis) {
        QCustomPlot::wheelEvent(event);
        return;
    }
    // As QCustomPlot zooms an axis rect: one notch (120) scales by the rect's vertical zoom factor.
    const double steps = event->angleDelta().y() / 120.0;
    const double factor = std::pow(axisRect()->rangeZoomFactor(Qt::Vertical), steps);
    yAxis->scaleRange(factor, yAxis->pixelToCoord(at.y()));
    replot(QCustomPlot::rpQueuedReplot);
    event->accept();
}

void TDBChart::mouseDoubleClickEvent(QMouseEvent* event) {
    QCustomPlot::mouseDoubleClickEvent(event);
    ResetZoom();
}

} // namespace evolcusto::host
