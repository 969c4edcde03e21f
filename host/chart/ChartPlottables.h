#pragma once
// The plot items behind the chart's series: QCustomPlot's graph and bars, drawn in the colour the points
// carry and, for bars, with value marks over them. Only the chart component uses these.

#include <qcustomplot.h>

namespace evolcusto::host {

class TChartSeries;

class ChartGraph : public QCPGraph {
public:
    ChartGraph(TChartSeries* series, QCPAxis* keyAxis, QCPAxis* valueAxis);

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    TChartSeries* m_series;
};

class ChartBars : public QCPBars {
public:
    ChartBars(TChartSeries* series, QCPAxis* keyAxis, QCPAxis* valueAxis);

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    void drawMarks(QCPPainter* painter);
    TChartSeries* m_series;
};

} // namespace evolcusto::host
