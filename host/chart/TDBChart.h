#pragma once
// The chart component dchPadrao over QCustomPlot: a title of text lines, the bottom (dates), left (costs)
// and right axes with their titles, colours and label formats, a legend of the active series, and the
// series in list order (TChartSeries.h). The screen fills it through this interface and the chart draws
// itself on the next turn of the event loop (Refresh draws at once).
//
// What users of a chart window expect comes with it: zoom (mouse wheel) and pan (drag) with ResetZoom back
// to the full view (also a double click), a tooltip with the date and the value under the pointer, the
// picture to the clipboard or to a PNG, SVG or PDF file, the shown series as CSV, and printing.

#include "host/chart/TChartSeries.h"

#include <qcustomplot.h>

#include <QList>
#include <QStringList>

class QPrinter;

namespace evolcusto::host {

class TDBChart;

// The chart's title: its lines and font.
class TChartTitle {
public:
    explicit TChartTitle(TDBChart* chart) : m_chart(chart) {}
    void Clear();
    void Add(const QString& line);
    QStringList Lines() const { return m_lines; }
    void SetLines(const QStringList& lines);
    QFont Font() const;
    void SetFont(const QFont& font);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

private:
    void apply();
    TDBChart* m_chart;
    QStringList m_lines{QString()};
    bool m_visible = true;
};

// How an axis labels its ticks: from the points' text labels (talText) or from the values (talValue).
enum class TAxisLabelStyle { talValue, talText };

class TChartAxis {
public:
    TChartAxis(TDBChart* chart, QCPAxis* axis, bool costAxis);

    QCPAxis* Axis() const { return m_axis; }

    QString Title() const { return m_axis->label(); }
    void SetTitle(const QString& title);
    void SetTitleColor(const QColor& color);
    QColor TitleColor() const { return m_axis->labelColor(); }

    // A date-time picture in the chart pack's letters ("DD/MM/YYYY").
    QString DateTimeFormat() const { return m_dateTimeFormat; }
    void SetDateTimeFormat(const QString& format);
    // FormatFloat picture of the values ("R$#,##0.###"), or a date-time picture.
    QString AxisValuesFormat() const { return m_valuesFormat; }
    void SetAxisValuesFormat(const QString& format);
    TAxisLabelStyle LabelStyle() const { return m_labelStyle; }
    void SetLabelStyle(TAxisLabelStyle style);
    // The least distance between two labelled points, in X units (days on a date axis).
    double Increment() const { return m_increment; }
    void SetIncrement(double increment);

    bool Automatic() const { return m_automatic; }
    void SetAutomatic(bool automatic);
    bool AutomaticMaximum() const { return m_automaticMaximum; }
    void SetAutomaticMaximum(bool automatic);
    bool AutomaticMinimum() const { return m_automaticMinimum; }
    void SetAutomaticMinimum(bool automatic);
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    void SetMinimum(double value);
    void SetMaximum(double value);
    bool IsAutomatic() const { return m_automatic || (m_automaticMaximum && m_automaticMinimum); }

    bool Visible() const { return m_axis->visible(); }
    void SetVisible(bool visible);
    bool GridVisible() const { return m_axis->grid()->visible(); }
    void SetGridVisible(bool visible);

    // The text of a value on this axis (the tooltip uses the cost axis's).
    QString FormatValue(double value) const;

private:
    void applyTicker();
    TDBChart* m_chart;
    QCPAxis* m_axis;
    bool m_costAxis;
    QString m_dateTimeFormat;
    QString m_valuesFormat;
    TAxisLabelStyle m_labelStyle = TAxisLabelStyle::talValue;
    double m_increment = 0;
    bool m_automatic = true;
    bool m_automaticMaximum = true;
    bool m_automaticMinimum = true;
    double m_minimum = 0;
    double m_maximum = 0;
};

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
    TChartSeries* FindSeries(const QString& name) const;
    QList<TChartSeries*> ActiveSeries() const;

    // Asks for a redraw on the next turn of the event loop (many changes give one drawing).
    void Invalidate();
    // Brings the plot up to date with the series and draws now.
    void Refresh();

    // Back to the full view: the automatic axes over the active series, the others at their bounds.
    void ResetZoom();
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
    // date of any of them, dates as DD/MM/YYYY, values in Brazilian notation, ';' between columns, an empty
    // field where a series has no figure.
    QString SeriesCsv();
    // Paints the chart on the printer's page, kept in proportion.
    void Print(QPrinter& printer);

    // The series' label of the point at x on the first active series that has one (talText axes).
    QString LabelAt(double x) const;
    // The points that label the bottom axis: those of the first active series with points.
    const TChartPoints* LabelPoints() const;

signals:
    void Refreshed();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class TChartSeries;
    friend class TChartTitle;
    friend class TChartLegend;
    friend class TChartAxis;
    void registerSeries(TChartSeries* series);
    void applyRanges();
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
};

} // namespace evolcusto::host
