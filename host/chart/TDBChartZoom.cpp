// Zoom and pan: the mouse wheel zooms, a drag pans, a double click or ResetZoom goes back to the full view.

#include "host/chart/TDBChart.h"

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

void TDBChart::mouseDoubleClickEvent(QMouseEvent* event) {
    QCustomPlot::mouseDoubleClickEvent(event);
    ResetZoom();
}

} // namespace evolcusto::host
