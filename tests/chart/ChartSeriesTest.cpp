// The chart screen's design and its style handler: the 90 series in list order with their settings, the
// message table, the style menu, and which series every kind, measure and style switches on, with the
// recipe and product titles. The chart screen is built from a request without figures.

#include "ChartRequests.h"

#include "chart/SeriesTable.h"

#include <memory>

namespace charttest {
namespace {

namespace host = evolcusto::host;
using Cli_vtr51401::TfrmGraficoCusto;

class ChartSeries : public ChartScreenTest {
protected:
    // A chart screen as the chart request builds it (FormCreate run), for the kind and measures given.
    static std::unique_ptr<TfrmGraficoCusto> chartFor(int kind, int recipe = 0, int product = 0) {
        return createdChart(requestFor(static_cast<Cli_vtr51401::ChartKind>(kind), recipe, product));
    }
};

TEST_F(ChartSeries, DesignHoldsThe90SeriesInListOrderWithTheirSettingsAndTheMessageTable) {
    auto chart = chartFor(0);
    host::TDBChart& dch = *chart->dchPadrao;
    ASSERT_EQ(dch.SeriesCount(), 90);
    const QStringList firstTen{"Series1", "Series6", "Series2", "Series7", "Series3",
                               "Series8", "Series4", "Series9", "Series5", "Series10"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(dch.Series(i)->Name(), firstTen[i]);
    for (int i = 10; i < 90; ++i)
        EXPECT_EQ(dch.Series(i)->Name(), QString("Series%1").arg(i + 1));

    struct Expect {
        int number;
        host::TSeriesType type;
        QColor color;
        const char* y;
        bool marks;
    };
    const QColor red(255, 0, 0), blue(0, 0, 255), yellow(255, 255, 0), orange(255, 128, 64);
    const Expect table[] = {
        {1, host::TSeriesType::Line, red, "", false},
        {6, host::TSeriesType::Line, blue, "", false},
        {7, host::TSeriesType::Bar, blue, "", false},
        {9, host::TSeriesType::Point, red, "", false},
        {11, host::TSeriesType::Line, red, "VRCUSTOCOMLIQ", false},
        {18, host::TSeriesType::Bar, orange, "VRCUSTOMEDBRU", true},
        {31, host::TSeriesType::Line, orange, "VRCUSTOCOMLIQ", false},
        {33, host::TSeriesType::Line, blue, "VRCUSTOMEDLIQ", false},
        {42, host::TSeriesType::Area, red, "VRCUSTOMEDBRU", false},
        {55, host::TSeriesType::Line, QColor(0, 128, 128), "VRCUSULCRCLIQ", false},
        {58, host::TSeriesType::Line, QColor(128, 255, 255), "VRCUSMEDRCBRU", false},
        {66, host::TSeriesType::Bar, QColor(0, 255, 255), "VRCUSMEDRCBRU", true},
        {77, host::TSeriesType::Point, yellow, "VRCUSMEDRLIQ", false},
        {90, host::TSeriesType::FastLine, QColor(0, 255, 255), "VRCUSMEDRCBRU", false},
    };
    for (const Expect& e : table) {
        host::TChartSeries* s = chart->SeriesNumber(e.number);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Type(), e.type) << e.number;
        EXPECT_EQ(s->SeriesColor(), e.color) << e.number;
        EXPECT_EQ(s->YValueSource(), QLatin1String(e.y)) << e.number;
        EXPECT_EQ(s->MarksVisible(), e.marks) << e.number;
        if (e.marks) {
            EXPECT_EQ(s->MarksArrowLength(), 20);
        }
        if (e.number > 10) {
            EXPECT_EQ(s->XValueSource(), "DTCUSTOAP");
        }
    }
    EXPECT_FALSE(chart->SeriesNumber(1)->XValuesDateTime());
    EXPECT_EQ(chart->SeriesNumber(9)->PointerBrushColor(), blue);
    EXPECT_TRUE(chart->SeriesNumber(4)->PointerVisible());
    EXPECT_FALSE(chart->SeriesNumber(11)->PointerVisible());
    EXPECT_TRUE(chart->SeriesNumber(19)->AreaFilled());
    EXPECT_EQ(chart->SeriesNumber(2)->ValueFormat(), "#,###0.####");

    EXPECT_EQ(chart->msgPadrao->Lines().size(), 15);
    EXPECT_EQ(chart->msgPadrao->Msg("Voo"), "Custo dos Serviços do Vôo");
    EXPECT_EQ(chart->msgPadrao->Msg("CusCmpBruC"), "Custo Ult.Compra Bruto (Cia)");

    // The style menu: eleven items with their Tags, six hidden here.
    const QStringList visible{"mnuGrafLinhas", "mnuGrafBarras", "mnuGrafArea", "mnuGrafPontos",
                              "mnuGrafLinhasRapidas"};
    ASSERT_EQ(chart->StyleItems().size(), 11);
    for (int i = 0; i < 11; ++i) {
        host::TMenuItem* item = chart->StyleItems()[i];
        EXPECT_EQ(item->Tag(), i) << item->objectName().toStdString();
        EXPECT_EQ(item->Visible(), visible.contains(item->objectName())) << item->objectName().toStdString();
    }
    EXPECT_EQ(chart->lblCodTela->text(), "VTR51401");
    EXPECT_GE(chart->lblCodTela->contentsRect().width(),
              chart->lblCodTela->fontMetrics().horizontalAdvance(QStringLiteral("VTR51401")))
        << "the whole code shows";
    EXPECT_EQ(chart->Caption(), "Gráfico de Evolução de Custo");
    EXPECT_EQ(chart->HelpContext(), 10051401);
    EXPECT_EQ(dch.BottomAxis().Title(), "Data");
    EXPECT_EQ(dch.LeftAxis().Title(), "Custo");
    EXPECT_EQ(dch.LeftAxis().AxisValuesFormat(), "R$#,##0.###");
    // No records: the axis runs from 0 to 8000; kind 0 writes no title without a record.
    EXPECT_EQ(dch.LeftAxis().Minimum(), 0);
    EXPECT_EQ(dch.LeftAxis().Maximum(), 8000);
    EXPECT_EQ(dch.Title().Lines(), QStringList({QString()}));
}

// Which series a style shows: names in the lines style, the others at the same places of their groups.
QStringList shift(const QStringList& lines, int style) {
    QStringList names;
    for (const QString& name : lines) {
        const int n = name.mid(6).toInt();
        const int step = n >= 51 ? 8 : 4;
        names << QString("Series%1").arg(n + style * step);
    }
    return names;
}

struct MeasureCase {
    int kind;
    int measure;
    QStringList lines; // active in the lines style
    QStringList titles;
};

TEST_F(ChartSeries, EveryKindMeasureAndStyleSwitchesOnItsSeriesWithTheirTitles) {
    const QStringList productTitles{"Custo de Compra Líquido", "Custo de Compra Bruto", "Custo Médio Líquido",
                                    "Custo Médio Bruto"};
    const QStringList recipeTitles{"Custo Ult.Compra Líquido (Padrão)", "Custo Ult.Compra Bruto (Padrão)",
                                   "Custo Médio Líquido (Padrão)",      "Custo Médio Bruto (Padrão)",
                                   "Custo Ult.Compra Líquido (Cia)",    "Custo Ult.Compra Bruto (Cia)",
                                   "Custo Médio Líquido (Cia)",         "Custo Médio Bruto (Cia)"};
    // A measure of one cost shows its design title: the cost and the price basis (the handler writes none).
    const auto basis = [](const QString& cost) { return QStringList{cost + " - com aproveitamento"}; };
    const std::vector<MeasureCase> cases = {
        {5, 0, {"Series13"}, basis(productTitles[2])},
        {5, 1, {"Series14"}, basis(productTitles[3])},
        {5, 2, {"Series11"}, basis(productTitles[0])},
        {5, 3, {"Series12"}, basis(productTitles[1])},
        {5, 4, {"Series13", "Series33"}, {"Produto A", "Produto B"}},
        {5, 5, {"Series14", "Series34"}, {"Produto A", "Produto B"}},
        {5, 6, {"Series11", "Series31"}, {"Produto A", "Produto B"}},
        {5, 7, {"Series12", "Series32"}, {"Produto A", "Produto B"}},
        {5, 8, {"Series11", "Series12", "Series13", "Series14"}, productTitles},
        {4, 0, {"Series53"}, basis(recipeTitles[2])},
        {4, 1, {"Series54"}, basis(recipeTitles[3])},
        {4, 2, {"Series51"}, basis(recipeTitles[0])},
        {4, 3, {"Series52"}, basis(recipeTitles[1])},
        {4, 4, {"Series57"}, basis(recipeTitles[6])},
        {4, 5, {"Series58"}, basis(recipeTitles[7])},
        {4, 6, {"Series55"}, basis(recipeTitles[4])},
        {4, 7, {"Series56"}, basis(recipeTitles[5])},
        {4,
         8,
         {"Series51", "Series52", "Series53", "Series54", "Series55", "Series56", "Series57", "Series58"},
         recipeTitles},
    };
    for (const MeasureCase& c : cases) {
        auto chart = chartFor(c.kind, c.kind == 4 ? c.measure : 0, c.kind == 5 ? c.measure : 0);
        const host::TMenuItem* styles[] = {chart->mnuGrafLinhas, chart->mnuGrafBarras, chart->mnuGrafArea,
                                           chart->mnuGrafPontos, chart->mnuGrafLinhasRapidas};
        QString line1 = c.kind == 4 ? "Receita R" : "Produto A";
        if (c.kind == 5 && c.measure >= 4 && c.measure <= 7)
            line1 = "Produto A x Produto B";
        // Each style twice: a second click of the same item changes nothing.
        for (int pass = 0; pass < 2; ++pass)
            for (int s = 0; s < 5; ++s) {
                const_cast<host::TMenuItem*>(styles[s])->Click();
                const QString where =
                    QString("kind %1 measure %2 style %3").arg(c.kind).arg(c.measure).arg(s);
                EXPECT_EQ(activeSeries(*chart), shift(c.lines, s)) << where.toStdString();
                EXPECT_EQ(chart->CheckedStyleItem(), styles[s]) << where.toStdString();
                EXPECT_EQ(chart->dchPadrao->Title().Lines(),
                          QStringList({line1, "(01/02/2025 - 28/02/2025)"}));
                QStringList titles;
                for (host::TChartSeries* series : chart->dchPadrao->ActiveSeries())
                    titles << series->Title();
                EXPECT_EQ(titles, c.titles) << where.toStdString();
            }
        // An item that is none of the five styles: nothing on, the title still written.
        chart->dchPadrao->Title().Clear();
        chart->mnuGrafPizza->Click();
        EXPECT_TRUE(activeSeries(*chart).isEmpty());
        EXPECT_EQ(chart->dchPadrao->Title().Lines().size(), 2);
    }
}

TEST_F(ChartSeries, KindsZeroToThreeShowOneBaseSeriesPerStyleTagAndKeepTheirTitle) {
    for (int kind = 0; kind <= 3; ++kind) {
        auto chart = chartFor(kind);
        EXPECT_EQ(activeSeries(*chart), QStringList({"Series1"})) << kind;
        const QStringList title = chart->dchPadrao->Title().Lines();
        const struct {
            host::TMenuItem* item;
            const char* series;
        } styles[] = {{chart->mnuGrafBarras, "Series2"},
                      {chart->mnuGrafArea, "Series3"},
                      {chart->mnuGrafPontos, "Series4"},
                      {chart->mnuGrafLinhasRapidas, "Series5"},
                      {chart->mnuGrafLinhas, "Series1"}};
        for (const auto& s : styles) {
            s.item->Click();
            EXPECT_EQ(activeSeries(*chart), QStringList({s.series})) << kind;
            EXPECT_EQ(chart->dchPadrao->Title().Lines(), title);
        }
        chart->mnuGrafGantt->Click(); // Tag 8: no type
        EXPECT_TRUE(activeSeries(*chart).isEmpty());
    }
}

} // namespace
} // namespace charttest
