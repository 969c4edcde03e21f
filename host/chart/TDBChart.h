#pragma once
// The chart component dchPadrao over QCustomPlot: a title of text lines, the bottom (dates), left (costs)
// and right axes with their titles, colours and label formats, a legend of the active series, and the
// series in list order (TChartSeries.h). The screen fills it through this interface and the chart draws
// itself on the next turn of the event loop (Refresh draws at once).
//
// What users of a chart window expect comes with it: zoom (mouse wheel) and pan (drag) with ResetZoom back
// to the full view (also a double click), a tooltip with the date and the value under the pointer, the
// picture to the clipboard or to a PNG, SVG or PDF file, the shown series as CSV, and printing.
//
// One file per concern: TChartTitle, TChartAxis (with ChartTickers) and TChartLegend hold their parts; this
// class's members live in TDBChart.cpp (series, drawing, ranges), TDBChartZoom.cpp, TDBChartTooltip.cpp,
// TDBChartExports.cpp and TDBChartPrinting.cpp.

#include "host/chart/TChartAxis.h"
#include "host/chart/TChartLegend.h"
#include "host/chart/TChartSeries.h"
#include "host/chart/TChartTitle.h"

#include <qcustomplot.h>

#include <QList>
#include <QStringList>

class QPrinter;

namespace evolcusto::host {

class TDBChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit TDBChart(QWidget* parent = nullptr);
    ~TDBChart() override;

    TChartTitle& Title() { return m_title; }
    TChartAxis& BottomAxis() { return m_bottom; }
    TChartAxis& LeftAxis() { return m_left; }
    TChartAxis& RightAxis() { return m_right; }
    TChartLegend& Legend() { return m_legend; }

    int SeriesCount() const { return static_cast<int>(m_series.size()); }
    TChartSeries* Series(int index) const { return m_series.at(index); }
    QList<TChartSeries*> ActiveSeries() const;

    // Asks for a redraw on the next turn of the event loop (many changes give one drawing).
    void Invalidate();
    // Many series made or restyled together: between BeginUpdate() and EndUpdate() a series keeps its style
    // and its place in the legend (Active) as plain settings, and EndUpdate() applies each series' once, in
    // bulk, instead of at every setter (nestable; the outermost EndUpdate applies).
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();
    bool Updating() const { return m_updating > 0; }
    // Brings the plot up to date with the series and draws now.
    void Refresh();

    // Back to the full view: the automatic axes over the active series, the cost axis at its current scale
    // (its bounds, or fitted to the values), the others at their bounds.
    void ResetZoom();

    // The lowest and highest value of the active series; false when they hold none.
    bool ShownValueRange(double& lowest, double& highest) const;
    // How much of the cost axis's current scale the shown values span, 0 to 1 (1 without values): a
    // designed scale far wider than the values leaves them a flat line at the bottom.
    double ValuesShareOfScale() const;
    // Whether the mouse zooms and pans.
    void SetZoomPanEnabled(bool enabled);

    // The text the tooltip shows for a point near pos (widget coordinates): the series, the date and the
    // value on the cost axis; empty when no point of an active series is within a few pixels.
    QString TooltipAt(const QPoint& pos);

    // The picture at the widget's size (or the given size).
    QPixmap Picture(int width = 0, int height = 0);
    void CopyToClipboard();
    // By extension: .png, .svg, .pdf (the picture) or .csv (SeriesCsv). Throws host::Exception on failure.
    void SaveToFile(const QString& path, int width = 0, int height = 0);
    // The active series as CSV: a header "Data" and one column per active series (its title), one line per
    // date of any of them, dates as the points' labels (DD/MM/YYYY, or MM/YYYY for months), values in
    // Brazilian notation, ';' between columns, an empty field where a series has no figure.
    QString SeriesCsv();
    // Paints the chart on the printer's page, kept in proportion.
    void Print(QPrinter& printer);

    // The series' label of the point at x on the first active series that has one (talText axes).
    QString LabelAt(double x) const;
    // The points that label the bottom axis: those of the first active series with points.
    const TChartPoints* LabelPoints() const;

signals:
    void Refreshed();
    // The cost axis's scale was switched between its bounds and the fit to the values.
    void ScaleChanged();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class TChartSeries;
    friend class TChartTitle;
    friend class TChartLegend;
    friend class TChartAxis;
    void registerSeries(TChartSeries* series);
    void applyRanges();
    // The bounds of a value axis's current scale (see TChartAxis::ScaleMinimum).
    QCPRange valueScale(const TChartAxis& axis) const;
    QCPTextElement* titleElement() const { return m_titleElement; }

    QCPTextElement* m_titleElement = nullptr;
    TChartTitle m_title;
    TChartAxis m_bottom;
    TChartAxis m_left;
    TChartAxis m_right;
    TChartLegend m_legend;
    QList<TChartSeries*> m_series;
    bool m_refreshQueued = false;
    bool m_rangesStale = true;
    int m_updating = 0;
};

} // namespace evolcusto::host
