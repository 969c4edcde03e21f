#include "host/chart/TChartLegend.h"

#include "host/chart/TDBChart.h"

#include <algorithm>

namespace evolcusto::host {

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
    border.setWidth(std::max(1, size));
    m_chart->legend->setBorderPen(border);
    m_chart->Invalidate();
}

} // namespace evolcusto::host
