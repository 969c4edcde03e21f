#pragma once
// The chart's legend of the active series, at the right of the plot.

namespace evolcusto::host {

class TDBChart;

class TChartLegend {
public:
    explicit TChartLegend(TDBChart* chart) : m_chart(chart) {}
    bool Visible() const;
    void SetVisible(bool visible);
    int ShadowSize() const { return m_shadowSize; }
    void SetShadowSize(int size);

private:
    TDBChart* m_chart;
    int m_shadowSize = 3;
};

} // namespace evolcusto::host
