#pragma once
// One axis of the chart: its title, colour, label style and format, the least distance between labels,
// and its bounds, fixed or taken from the active series.

#include <qcustomplot.h>

#include <QColor>
#include <QString>

namespace evolcusto::host {

class TDBChart;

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

    // The cost axis fitted to the values of the active series (CostScaleFit.h) instead of the bounds set;
    // it follows the series switched on and off. The bounds set stay as they are, for when it is off.
    bool FitToValues() const { return m_fitToValues; }
    void SetFitToValues(bool fit);
    // The bounds of the current scale, where the full view returns after a zoom: the fitted ones, or the
    // ones set (or the data's, for an automatic axis).
    double ScaleMinimum() const;
    double ScaleMaximum() const;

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
    bool m_fitToValues = false;
};

} // namespace evolcusto::host
