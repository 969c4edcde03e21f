#pragma once
// The tick makers of the chart's axes: values through a FormatFloat picture, date-times as dates, and ticks
// at the points themselves labelled with the points' texts. TChartAxis picks one by its settings.

#include <qcustomplot.h>

#include <QString>

namespace evolcusto::host {

class TDBChart;
class TChartAxis;

// The chart pack's date letters to Qt's: "DD/MM/YYYY" -> "dd/MM/yyyy".
QString qtDateFormat(QString format);
// True for a picture of dates ("DD/MM/YYYY") rather than of values ("R$#,##0.###").
bool isDatePicture(const QString& format);

// Values written with a FormatFloat picture (the cost axis: "R$#,##0.###").
class PictureTicker : public QCPAxisTicker {
public:
    explicit PictureTicker(QString picture) : m_picture(std::move(picture)) {}

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    QString m_picture;
};

// Date-time values written as dates.
class DateTicker : public QCPAxisTicker {
public:
    explicit DateTicker(QString format) : m_format(qtDateFormat(std::move(format))) {}

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;
    int getSubTickCount(double) override { return 0; }

private:
    QString m_format;
};

// Ticks at the points themselves, labelled with the points' own texts (the dates they carry). Points are
// skipped so that two labels stand at least Increment apart and never overlap.
class PointLabelTicker : public QCPAxisTicker {
public:
    PointLabelTicker(TDBChart* chart, QCPAxis* axis, const TChartAxis* owner)
        : m_chart(chart), m_axis(axis), m_owner(owner) {}

protected:
    int getSubTickCount(double) override { return 0; }
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    TDBChart* m_chart;
    QCPAxis* m_axis;
    const TChartAxis* m_owner;
};

} // namespace evolcusto::host
