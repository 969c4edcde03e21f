#pragma once
// The series of a TDBChart, one class per type as the chart pack names them: TLineSeries, TBarSeries,
// TAreaSeries, TPointSeries and TFastLineSeries, all on TChartSeries. A series is named (Series1 ...), has
// a colour, a title for the legend (its name when none is set), Active (shown, and in the legend, or not)
// and its points. Points come one by one (AddXY) or in bulk (SetPoints, shared with other series: a later
// AddXY copies them first, so the others keep theirs). Design settings (pointer, marks, value sources,
// value format) are plain properties that the drawing follows.

#include "host/chart/TChartPoints.h"

#include <QColor>
#include <QObject>
#include <QString>

class QCPAbstractPlottable;

namespace evolcusto::host {

class TDBChart;

enum class TSeriesType { Line, Bar, Area, Point, FastLine };

// WCAG's contrast ratio of a colour against white, 1 to 21.
double contrastOnWhite(const QColor& color);
// The colour itself when it stands out on white (a contrast of 3 or more, as lines and outlines need),
// else the same hue darkened until it does: yellow becomes olive, aqua teal.
QColor readableOnWhite(const QColor& color);

enum class TPointerStyle { Rectangle, Circle };

class TChartSeries : public QObject {
    Q_OBJECT
public:
    ~TChartSeries() override;

    TSeriesType Type() const { return m_type; }
    TDBChart* ParentChart() const { return m_chart; }
    QString Name() const { return objectName(); }

    bool Active() const { return m_active; }
    void SetActive(bool active);

    // The legend text: the title set, or the series' name.
    QString Title() const { return m_title.isEmpty() ? objectName() : m_title; }
    bool HasTitle() const { return !m_title.isEmpty(); }
    void SetTitle(const QString& title);

    QColor SeriesColor() const { return m_color; }
    void SetSeriesColor(const QColor& color);

    // One point: X as a date-time number (or a plain number), Y (NaN for no figure), its label and colour.
    void AddXY(double x, double y, const QString& label = QString(), const QColor& color = QColor());
    // Shows these points; series given the same object share them.
    void SetPoints(TChartPointsPtr points);
    const TChartPoints& Points() const { return *m_points; }
    TChartPointsPtr SharedPoints() const { return m_points; }
    int Count() const { return m_points->Count(); }
    void Clear();

    // Design settings.
    bool PointerVisible() const { return m_pointerVisible; }
    void SetPointerVisible(bool visible);
    TPointerStyle PointerStyle() const { return m_pointerStyle; }
    void SetPointerStyle(TPointerStyle style);
    // The pointer's fill; invalid means the series' colour.
    QColor PointerBrushColor() const { return m_pointerBrush; }
    void SetPointerBrushColor(const QColor& color);
    bool MarksVisible() const { return m_marksVisible; }
    void SetMarksVisible(bool visible);
    int MarksArrowLength() const { return m_marksArrowLength; }
    void SetMarksArrowLength(int length) { m_marksArrowLength = length; }
    bool AreaFilled() const { return m_areaFilled; }
    void SetAreaFilled(bool filled);
    // FormatFloat picture of the marks' values.
    QString ValueFormat() const { return m_valueFormat; }
    void SetValueFormat(const QString& format) { m_valueFormat = format; }
    // True when X values are date-times (the labels and tooltips read them as dates).
    bool XValuesDateTime() const { return m_xDateTime; }
    void SetXValuesDateTime(bool dateTime) { m_xDateTime = dateTime; }
    // Names of the data fields the series is fed from (empty for series fed by code).
    QString XLabelsSource() const { return m_xLabelsSource; }
    void SetXLabelsSource(const QString& field) { m_xLabelsSource = field; }
    QString XValueSource() const { return m_xValueSource; }
    void SetXValueSource(const QString& field) { m_xValueSource = field; }
    QString YValueSource() const { return m_yValueSource; }
    void SetYValueSource(const QString& field) { m_yValueSource = field; }

    // The colour the data is drawn in: the points' own colour when they all carry one, else the series'.
    QColor DrawColor() const;
    // The colour of the lines and outlines: DrawColor, darkened in its own hue when it would hardly show
    // on the white plot (readableOnWhite). Fills keep DrawColor.
    QColor PenColor() const { return readableOnWhite(DrawColor()); }

    QCPAbstractPlottable* Plottable() const { return m_plottable; }
    // Attaches the current points to the plot (the chart calls it before it draws).
    void SyncData();

protected:
    TChartSeries(TDBChart* chart, TSeriesType type, const QString& name);

private:
    friend class TDBChart;
    void detach();
    void applyLook();
    // Puts the plottable in the legend or takes it out, as Active says.
    void syncLegend();
    // What BeginUpdate() left to do: the style and the legend place, once.
    void settle();
    void changed();

    TDBChart* m_chart;
    TSeriesType m_type;
    QCPAbstractPlottable* m_plottable = nullptr;
    TChartPointsPtr m_points;
    bool m_dataStale = true;
    bool m_lookStale = false;   // a style setter ran while the chart was updating
    bool m_legendStale = false; // Active changed (or the series was made) while the chart was updating
    bool m_active = true;
    QString m_title;
    QColor m_color = Qt::red;
    bool m_pointerVisible = false;
    TPointerStyle m_pointerStyle = TPointerStyle::Rectangle;
    QColor m_pointerBrush;
    bool m_marksVisible = false;
    int m_marksArrowLength = 8;
    bool m_areaFilled = false;
    QString m_valueFormat = QStringLiteral("#,##0.###");
    bool m_xDateTime = true;
    QString m_xLabelsSource;
    QString m_xValueSource;
    QString m_yValueSource;
};

class TLineSeries : public TChartSeries {
    Q_OBJECT
public:
    TLineSeries(TDBChart* chart, const QString& name) : TChartSeries(chart, TSeriesType::Line, name) {}
};

class TBarSeries : public TChartSeries {
    Q_OBJECT
public:
    TBarSeries(TDBChart* chart, const QString& name) : TChartSeries(chart, TSeriesType::Bar, name) {}
};

class TAreaSeries : public TChartSeries {
    Q_OBJECT
public:
    TAreaSeries(TDBChart* chart, const QString& name) : TChartSeries(chart, TSeriesType::Area, name) {}
};

class TPointSeries : public TChartSeries {
    Q_OBJECT
public:
    TPointSeries(TDBChart* chart, const QString& name) : TChartSeries(chart, TSeriesType::Point, name) {}
};

class TFastLineSeries : public TChartSeries {
    Q_OBJECT
public:
    TFastLineSeries(TDBChart* chart, const QString& name)
        : TChartSeries(chart, TSeriesType::FastLine, name) {}
};

} // namespace evolcusto::host
