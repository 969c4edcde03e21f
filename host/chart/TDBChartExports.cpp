// The chart's exports: the picture (clipboard, PNG, SVG, PDF) and the shown series as CSV.

#include "host/chart/TDBChart.h"

#include "host/chart/FormatFloat.h"
#include "host/services/Exceptions.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QSaveFile>
#include <QSvgGenerator>

#include <map>
#include <vector>

namespace evolcusto::host {

namespace {

// A field is quoted only when it holds the separator, a quote or a line feed, and inner quotes are
// doubled: A;"B" becomes "A;""B""". The text is taken by value, so the caller's title or label
// stays as it was.
QString csvField(QString text) {
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n'))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

} // namespace

// Refresh() comes first because Invalidate() only queues a drawing, and the picture must show the
// latest series and settings. If either size is 0, toPixmap takes both from the widget.
QPixmap TDBChart::Picture(int width, int height) {
    Refresh();
    return toPixmap(width, height);
}

void TDBChart::CopyToClipboard() {
    QApplication::clipboard()->setPixmap(Picture());
}

// Each size falls back to the widget's on its own, so a width given alone keeps the widget's
// height. Every format reports through saved, which is checked once at the end; an unknown
// extension throws before anything is written.
void TDBChart::SaveToFile(const QString& path, int width, int height) {
    Refresh();
    const QString suffix = QFileInfo(path).suffix().toLower();
    const int w = width > 0 ? width : this->width();
    const int h = height > 0 ? height : this->height();
    bool saved = false;
    if (suffix == QLatin1String("png")) {
        saved = savePng(path, w, h);
    } else if (suffix == QLatin1String("pdf")) {
        saved = savePdf(path, w, h, QCP::epNoCosmetic, QStringLiteral("Evolução de Custo"),
                        m_title.Lines().join(QLatin1Char(' ')).trimmed());
    } else if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(QSize(w, h));
        svg.setViewBox(QRect(0, 0, w, h));
        svg.setTitle(m_title.Lines().join(QLatin1Char(' ')).trimmed());
        QCPPainter painter;
        if (painter.begin(&svg)) {
            toPainter(&painter, w, h);
            saved = painter.end();
        }
        // The size is read only after painter.end(), when the generator has finished its output; a
        // missing or empty file counts as a failure.
        saved = saved && QFileInfo(path).size() > 0;
    } else if (suffix == QLatin1String("csv")) {
        // QSaveFile writes to a temporary file and replaces the target only at commit(), so a
        // failed write leaves an existing file untouched.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("\xEF\xBB\xBF"); // UTF-8 mark, so spreadsheets read the accents
            file.write(SeriesCsv().toUtf8());
            saved = file.commit();
        }
    } else {
        throw Exception(QStringLiteral("O gráfico não pode ser salvo como \"%1\": use um arquivo .png, .svg, "
                                       ".pdf ou .csv.")
                            .arg(QFileInfo(path).fileName()));
    }
    if (!saved)
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\". Verifique a pasta e as "
                                       "permissões.")
                            .arg(path));
}

// Merges the series by exact X value: the map brings equal dates into one line and keeps the lines
// in ascending order, whatever order the series hold their points in.
QString TDBChart::SeriesCsv() {
    const QList<TChartSeries*> active = ActiveSeries();
    // Per date, the value of each active series.
    std::map<double, std::vector<QString>> rows;
    std::map<double, QString> labels;
    for (int c = 0; c < active.size(); ++c) {
        const TChartPoints& points = active[c]->Points();
        for (int i = 0; i < points.Count(); ++i) {
            auto& row = rows[points.X(i)];
            // The first point of a date gives the row one empty slot per active series, and later
            // resizes change nothing. With three series and a date found only in the second, the
            // line ends up as date;;value; with empty outer fields. A null point still creates its
            // line.
            row.resize(static_cast<std::size_t>(active.size()));
            if (!points.IsNull(i))
                row[static_cast<std::size_t>(c)] = FormatFloat(QStringLiteral("0.########"), points.Y(i));
            // The point's own label names its date as the chart shows it (a day, or a month "MM/YYYY").
            if (!labels.count(points.X(i)))
                labels[points.X(i)] = !points.Label(i).isEmpty() || !active[c]->XValuesDateTime()
                                          ? points.Label(i)
                                          : DateToStr(DateTimeToDate(points.X(i)));
        }
    }
    QString csv = QStringLiteral("Data");
    for (TChartSeries* series : active)
        csv += QLatin1Char(';') + csvField(series->Title());
    csv += QLatin1String("\r\n");
    for (const auto& [x, values] : rows) {
        csv += csvField(labels[x]);
        for (const QString& value : values)
            csv += QLatin1Char(';') + value;
        for (std::size_t c = values.size(); c < static_cast<std::size_t>(active.size()); ++c)
            csv += QLatin1Char(';');
        csv += QLatin1String("\r\n");
    }
    return csv;
}

} // namespace evolcusto::host
