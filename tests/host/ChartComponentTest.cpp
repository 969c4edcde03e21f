// The chart component on real widgets: the Brazilian number pictures, points shared between series and
// copied before one of them changes, gaps for null figures, the date labels, the legend of active series,
// the files it writes (PNG, SVG, PDF, CSV), printing, the tooltip, zoom and the way back, the properties
// dialog, and the base screen's style menu.

#include "qtsupport/RecordingMessageSink.h"

#include "host/chart/ChartPropertiesDialog.h"
#include "host/chart/FormatFloat.h"
#include "host/chart/TDBChart.h"
#include "host/screens/TfrmPadrGraf.h"
#include "host/services/Exceptions.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace evolcusto::host;

namespace {

// Stands for a null figure in the tests. NaN is unequal even to itself, so a check for it needs
// std::isnan and not a comparison.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct PictureCase {
    const char* picture;
    double value;
    const char* text;
};

TEST(FormatFloat, BrazilianNotationForTheChartsPictures) {
    // The pictures use a comma for thousands and a point for decimals, and the result swaps them.
    // A 0 forces a digit, while a # shows one only when there is something to show: 7 with
    // "#,##0.00" gives "7,00", but 12.5 with ".###" stops at "12,5". Extra decimals are rounded,
    // so 1234567.8916 ends in ",892". The minus sign goes before the literal R$, and NaN gives an
    // empty text.
    const PictureCase cases[] = {
        {"R$#,##0.###", 0, "R$0"},
        {"R$#,##0.###", 12.5, "R$12,5"},
        {"R$#,##0.###", 8013, "R$8.013"},
        {"R$#,##0.###", 1234567.8916, "R$1.234.567,892"},
        {"R$#,##0.###", 0.25, "R$0,25"},
        {"#,###0.####", 1234.56789, "1.234,5679"},
        {"#,##0.00", 7, "7,00"},
        {"0.########", 72.4345898706, "72,43458987"},
        {"R$#,##0.###", -1500.5, "-R$1.500,5"},
        {"#,##0.###", kNaN, ""},
    };
    for (const PictureCase& c : cases)
        EXPECT_EQ(FormatFloat(c.picture, c.value), QString::fromUtf8(c.text)) << c.picture << " " << c.value;
    // Dates are day counts from 30/12/1899, which is day 0. The chart's keys are these numbers, so
    // 01/01/2025 is 45658 on the axis.
    EXPECT_EQ(DateToDateTime(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(DateToDateTime(QDate(2025, 1, 1)), 45658);
    EXPECT_EQ(DateTimeToDate(45658), QDate(2025, 1, 1));
    EXPECT_EQ(DateToStr(QDate(2025, 3, 9)), "09/03/2025");
}

// Each test starts with a chart of ten days, 1 to 10 January 2025, drawn by an active line and an
// inactive bar series over the same points. The tests rely on the figures set here, so a change to
// them moves many expected values.
class Chart : public ::testing::Test {
protected:
    void SetUp() override {
        chart = std::make_unique<TDBChart>();
        chart->resize(900, 500);
        chart->LeftAxis().SetAxisValuesFormat("R$#,##0.###");
        chart->BottomAxis().SetLabelStyle(TAxisLabelStyle::talText);
        chart->Title().SetLines({"Custo", "(01/01/2025 - 10/01/2025)"});
        line = new TLineSeries(chart.get(), "Series1");
        bars = new TBarSeries(chart.get(), "Series2");
        points = std::make_shared<TChartPoints>();
        // Day n has the figure 10 + n, so the values run from 10 to 19. Day 4, 05/01/2025, is null
        // where 14 would have been. The keys run from 45658 to 45667, and each point carries its
        // date as the label.
        for (int day = 0; day < 10; ++day) {
            const QDate date = QDate(2025, 1, 1).addDays(day);
            points->Add(DateToDateTime(date), day == 4 ? kNaN : 10.0 + day, DateToStr(date));
        }
        // Both series get the same pointer and the fixture keeps its own, which lets a test look
        // at the original points after one series has changed.
        line->SetPoints(points);
        bars->SetPoints(points);
        line->SetTitle("Custo Médio Líquido");
        // Leaves the line as the one active series, so the legend starts with a single entry.
        // Tests that need bars switch them on.
        bars->SetActive(false);
        // With the automatic limits off, the value axis stays at 0 to 30 whatever the data. The
        // pixel positions and the range checks in the tests depend on that.
        chart->LeftAxis().SetAutomatic(false);
        chart->LeftAxis().SetAutomaticMaximum(false);
        chart->LeftAxis().SetAutomaticMinimum(false);
        chart->LeftAxis().SetMaximum(30);
        chart->LeftAxis().SetMinimum(0);
        chart->Refresh();
    }
    std::unique_ptr<TDBChart> chart;
    TLineSeries* line = nullptr;
    TBarSeries* bars = nullptr;
    TChartPointsPtr points;
    qtsupport::RecordingMessageSink sink;
};

TEST_F(Chart, SeriesShareTheirPointsUntilOneChangesAndNullsAreGaps) {
    EXPECT_EQ(line->SharedPoints(), bars->SharedPoints());
    auto* graph = dynamic_cast<QCPGraph*>(line->Plottable());
    ASSERT_NE(graph, nullptr);
    // The line keeps all ten entries, with NaN at index 4, because QCustomPlot breaks a graph's
    // line at a NaN value. Dropping the entry would join 4 January to 6 January with a straight
    // stroke.
    EXPECT_EQ(graph->data()->size(), 10);
    EXPECT_TRUE(std::isnan((graph->data()->begin() + 4)->value)) << "a null figure is a gap in the line";
    bars->SetActive(true);
    chart->Refresh();
    // Bars leave the null day out instead, which gives 10 - 1 = 9 entries.
    EXPECT_EQ(dynamic_cast<QCPBars*>(bars->Plottable())->data()->size(), 9) << "no bar for a null figure";

    // Adding a point makes the bar series take its own copy first. It then has 11 points, the new
    // one at index 10, while the line stays at 10. A single point with its own colour is enough to
    // end the uniform colour.
    bars->AddXY(DateToDateTime(QDate(2025, 1, 11)), 5, "11/01/2025", Qt::green);
    EXPECT_NE(line->SharedPoints(), bars->SharedPoints());
    EXPECT_EQ(line->Count(), 10) << "the other series keeps its points";
    EXPECT_EQ(bars->Count(), 11);
    EXPECT_EQ(bars->Points().Color(10), QColor(Qt::green));
    EXPECT_FALSE(bars->Points().UniformColor());

    double low = 0, high = 0;
    // The range skips the NaN. The low end is still 10 although the bars have just gained a 5,
    // which shows that the shared original was not touched.
    ASSERT_TRUE(points->YRange(low, high));
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 19);
}

TEST_F(Chart, LegendListsOnlyActiveSeriesAndTheDateAxisUsesThePointsLabels) {
    EXPECT_EQ(chart->legend->itemCount(), 1);
    EXPECT_TRUE(chart->legend->hasItemWithPlottable(line->Plottable()));
    EXPECT_FALSE(chart->legend->hasItemWithPlottable(bars->Plottable()));
    EXPECT_EQ(line->Plottable()->name(), "Custo Médio Líquido");
    EXPECT_EQ(bars->Title(), "Series2") << "a series without a title shows its name";

    QVector<double> ticks;
    QVector<QString> labels;
    // Asks the ticker directly for its labels, so nothing has to be painted. The null argument is
    // for the sub-ticks, which are not wanted. Every label must have the ten characters of a
    // dd/mm/yyyy date, so an empty or numeric label fails.
    chart->xAxis->ticker()->generate(chart->xAxis->range(), QLocale(), 'g', 6, ticks, nullptr, &labels);
    ASSERT_FALSE(ticks.isEmpty());
    EXPECT_EQ(labels.first(), "01/01/2025");
    for (const QString& label : labels)
        EXPECT_EQ(label.size(), 10) << label.toStdString();

    // The range 0 to 8000 goes to the ticker alone, to get values large enough for a thousands
    // separator. The axis keeps its own 0 to 30, as the next checks confirm.
    chart->yAxis->ticker()->generate(QCPRange(0, 8000), QLocale(), 'g', 6, ticks, nullptr, &labels);
    EXPECT_TRUE(labels.contains("R$2.000")) << labels.join(' ').toStdString();
    EXPECT_EQ(chart->yAxis->range().lower, 0);
    EXPECT_EQ(chart->yAxis->range().upper, 30);
}

// Series made and styled between BeginUpdate and EndUpdate look and list as if set one by one: nothing of
// it shows until EndUpdate, then each series has its style and the legend holds the active ones, in the
// order they were made.
TEST_F(Chart, SeriesMadeInBulkGetTheirStyleAndLegendPlaceAtTheEndOfTheUpdate) {
    chart->BeginUpdate();
    auto* area = new TAreaSeries(chart.get(), "Series3");
    area->SetAreaFilled(true);
    area->SetSeriesColor(Qt::darkCyan);
    auto* dots = new TPointSeries(chart.get(), "Series4");
    dots->SetPointerVisible(true);
    dots->SetSeriesColor(Qt::darkGreen);
    auto* hidden = new TLineSeries(chart.get(), "Series5");
    hidden->SetActive(false);
    // The plottables already exist during the update. The same pointers are read again after
    // EndUpdate, so the update has to style these objects and not replace them.
    auto* areaGraph = dynamic_cast<QCPGraph*>(area->Plottable());
    auto* dotsGraph = dynamic_cast<QCPGraph*>(dots->Plottable());
    ASSERT_NE(areaGraph, nullptr);
    ASSERT_NE(dotsGraph, nullptr);
    EXPECT_EQ(chart->legend->itemCount(), 1) << "nothing joins the legend during the update";
    EXPECT_NE(areaGraph->pen().color(), QColor(Qt::darkCyan)) << "the style waits for the end of the update";

    chart->EndUpdate();
    EXPECT_EQ(areaGraph->pen().color(), QColor(Qt::darkCyan));
    // rgb() disregards the alpha, so the fill may be translucent as long as its colour matches.
    EXPECT_EQ(areaGraph->brush().color().rgb(), QColor(Qt::darkCyan).rgb());
    EXPECT_EQ(dotsGraph->pen().color(), QColor(Qt::darkGreen));
    EXPECT_EQ(dotsGraph->scatterStyle().shape(), QCPScatterStyle::ssSquare);
    EXPECT_EQ(dotsGraph->lineStyle(), QCPGraph::lsNone);
    // Line, area and dots make three. The bars and the hidden series are inactive and take no
    // place. The line was there first at index 0, so the area is item 1 and the dots are item 2.
    ASSERT_EQ(chart->legend->itemCount(), 3);
    EXPECT_TRUE(chart->legend->hasItemWithPlottable(line->Plottable()));
    EXPECT_EQ(chart->legend->itemWithPlottable(area->Plottable()), chart->legend->item(1));
    EXPECT_EQ(chart->legend->itemWithPlottable(dots->Plottable()), chart->legend->item(2));
    EXPECT_FALSE(chart->legend->hasItemWithPlottable(hidden->Plottable()));

    // Outside an update every setter applies at once, as before.
    hidden->SetActive(true);
    hidden->SetSeriesColor(Qt::magenta);
    EXPECT_TRUE(chart->legend->hasItemWithPlottable(hidden->Plottable()));
    EXPECT_EQ(dynamic_cast<QCPGraph*>(hidden->Plottable())->pen().color(), QColor(Qt::magenta));
}

TEST_F(Chart, SavesPictureFilesAndTheShownSeriesAsCsv) {
    QTemporaryDir dir;
    for (const char* name : {"g.png", "g.svg", "g.pdf"}) {
        const QString path = dir.filePath(name);
        // The size asked for differs from the widget's 900 x 500, so the PNG check below proves
        // that the picture follows the arguments and not the screen.
        chart->SaveToFile(path, 800, 450);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray head = file.read(8);
        if (QByteArray(name).endsWith("png")) {
            EXPECT_TRUE(head.startsWith("\x89PNG"));
            EXPECT_EQ(QImage(path).size(), QSize(800, 450));
        } else if (QByteArray(name).endsWith("pdf")) {
            EXPECT_TRUE(head.startsWith("%PDF"));
        } else {
            // The svg element can come after an XML declaration, so eight bytes are not enough.
            // The file is read again from its start.
            file.seek(0);
            EXPECT_TRUE(file.readAll().contains("<svg"));
        }
    }

    bars->SetActive(true);
    bars->SetTitle("Barras; teste");
    const QString csvPath = dir.filePath("g.csv");
    chart->SaveToFile(csvPath);
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The byte order mark is removed first, otherwise it would stick to the first header field and
    // break the comparison.
    const QStringList lines = QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)).split("\r\n");
    // The semicolon separates the fields, so a title that contains one has to be quoted.
    EXPECT_EQ(lines[0], "Data;Custo Médio Líquido;\"Barras; teste\"");
    EXPECT_EQ(lines[1], "01/01/2025;10;10");
    EXPECT_EQ(lines[5], "05/01/2025;;") << "no figure, an empty field";
    EXPECT_EQ(lines.size(), 12); // header, ten days, the last line break

    try {
        chart->SaveToFile(dir.filePath("g.bmp"));
        FAIL() << "an unknown extension is refused";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(".png")) << e.Message().toStdString();
    }
    EXPECT_THROW(chart->SaveToFile("/nonexistent-folder/g.png"), Exception);
}

TEST_F(Chart, PrintsOnThePageAndShowsTheTooltipUnderThePointer) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::ScreenResolution);
    // Printing to a PDF file exercises the print path without a physical printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    chart->Print(printer);
    EXPECT_GT(QFileInfo(dir.filePath("print.pdf")).size(), 1000);

    const double x = DateToDateTime(QDate(2025, 1, 3));
    // The pointer position is worked out from the axes, so it holds for any margins. 3 January is
    // day 2 with the figure 12, which the tooltip shows in the axis picture as R$12.
    const QPoint at(qRound(chart->xAxis->coordToPixel(x)), qRound(chart->yAxis->coordToPixel(12)));
    EXPECT_EQ(chart->TooltipAt(at), "Custo Médio Líquido\n03/01/2025: R$12");
    EXPECT_EQ(chart->TooltipAt(at + QPoint(0, 60)), QString()) << "far from every point";
    // The figures on either side are 13 and 15, so a line drawn across the gap would pass through
    // 14 here. No tooltip may appear at that spot.
    const QPoint gap(qRound(chart->xAxis->coordToPixel(DateToDateTime(QDate(2025, 1, 5)))),
                     qRound(chart->yAxis->coordToPixel(14)));
    EXPECT_EQ(chart->TooltipAt(gap), QString()) << "a day without a figure has no tooltip";
}

TEST_F(Chart, ZoomAndPanComeBackToTheFullViewAndPropertiesApply) {
    const QCPRange keys = chart->xAxis->range();
    const QCPRange values = chart->yAxis->range();
    EXPECT_TRUE(chart->interactions().testFlag(QCP::iRangeZoom));
    EXPECT_TRUE(chart->interactions().testFlag(QCP::iRangeDrag));
    // Zooms the date axis to a quarter of its span and shifts the values from 0-30 to 7-37.
    // ResetZoom must bring both axes back to the ranges saved above.
    chart->xAxis->scaleRange(0.25);
    chart->yAxis->moveRange(7);
    chart->ResetZoom();
    EXPECT_EQ(chart->xAxis->range(), keys);
    EXPECT_EQ(chart->yAxis->range(), values);

    ChartPropertiesDialog dialog(chart.get());
    EXPECT_EQ(dialog.titleEdit()->toPlainText(), "Custo\n(01/01/2025 - 10/01/2025)");
    dialog.titleEdit()->setPlainText("Outro título\nSegunda linha");
    dialog.legendCheck()->setChecked(false);
    dialog.gridCheck()->setChecked(false);
    // Each line of the edited text becomes one title line, and the single grid box governs both
    // axes.
    dialog.apply();
    EXPECT_EQ(chart->Title().Lines(), QStringList({"Outro título", "Segunda linha"}));
    EXPECT_FALSE(chart->Legend().Visible());
    EXPECT_FALSE(chart->xAxis->grid()->visible());
    EXPECT_FALSE(chart->yAxis->grid()->visible());
}

class StyleScreen : public TfrmPadrGraf {
public:
    QStringList clicked;
    // Calls the base handler first so that the checked item still changes, then notes who sent the
    // click. The items share this handler and are told apart by the sender.
    void mnuGrafLinhasClick(QObject* Sender) override {
        TfrmPadrGraf::mnuGrafLinhasClick(Sender);
        clicked << Sender->objectName();
    }
};

TEST(ChartBaseScreen, StyleMenuHasElevenTaggedItemsThatRunTheStyleHandler) {
    StyleScreen screen;
    // The position in this list is also the expected tag and menu position: mnuGrafArea is 3, for
    // example. Reordering the menu changes the tags.
    const QStringList names{"mnuGrafLinhas", "mnuGrafBarras", "mnuGrafBarHoriz",      "mnuGrafArea",
                            "mnuGrafPontos", "mnuGrafPizza",  "mnuGrafLinhasRapidas", "mnuGrafFormas",
                            "mnuGrafGantt",  "mnuGrafBolhas", "mnuGrafSetas"};
    ASSERT_EQ(screen.StyleItems().size(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(screen.StyleItems()[i]->objectName(), names[i]);
        EXPECT_EQ(screen.StyleItems()[i]->Tag(), i);
        EXPECT_EQ(screen.pmnTipoGraf->actions()[i], screen.StyleItems()[i]) << "in the menu, in order";
    }
    screen.mnuGrafArea->Click();
    screen.mnuGrafPontos->Click();
    EXPECT_EQ(screen.clicked, QStringList({"mnuGrafArea", "mnuGrafPontos"}));
    EXPECT_EQ(screen.CheckedStyleItem(), screen.mnuGrafPontos);
    EXPECT_FALSE(screen.mnuGrafArea->Checked()) << "one style checked at a time";
    EXPECT_EQ(screen.FindStyleItem("mnuGrafGantt"), screen.mnuGrafGantt);
    EXPECT_NE(screen.findChild<QAction*>("actSalvar"), nullptr);
    EXPECT_NE(screen.findChild<QAction*>("actImprimir"), nullptr);
    EXPECT_NE(screen.findChild<QAction*>("actPropriedades"), nullptr);
    EXPECT_NE(screen.findChild<QAction*>("actVerTudo"), nullptr);
    EXPECT_EQ(screen.dchPadrao->objectName(), "dchPadrao");
}

} // namespace
