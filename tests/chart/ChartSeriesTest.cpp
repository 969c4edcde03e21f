// The chart screen's style menu as a user meets it: the styles it offers, and for every kind, measure and
// style which series come on, drawn in that style, each showing its measure's figures, in colours that
// tell them apart, with the recipe and product titles. The chart screen is built from requests alone.

#include "ChartRequests.h"

#include <QSet>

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

TEST_F(ChartSeries, TheScreenOffersFiveStylesAndShowsCostsInReais) {
    auto chart = chartFor(0);
    EXPECT_EQ(chart->Caption(), "Gráfico de Evolução de Custo");
    EXPECT_EQ(chart->lblCodTela->text(), "VTR51401");
    EXPECT_GE(chart->lblCodTela->contentsRect().width(),
              chart->lblCodTela->fontMetrics().horizontalAdvance(QStringLiteral("VTR51401")))
        << "the whole code shows";
    EXPECT_EQ(chart->HelpContext(), 10051401) << "F1 opens the chart's help page";
    QStringList offered;
    for (host::TMenuItem* item : chart->StyleItems())
        if (item->Visible())
            offered << item->text();
    EXPECT_EQ(offered, QStringList({"Linhas", "Barras", "Área", "Pontos", "Linhas Rápidas"}));
    EXPECT_EQ(chart->CheckedStyleItem(), chart->mnuGrafLinhas) << "it opens in the lines style";
    host::TDBChart& dch = *chart->dchPadrao;
    EXPECT_EQ(dch.BottomAxis().Title(), "Data");
    EXPECT_EQ(dch.LeftAxis().Title(), "Custo");
    EXPECT_EQ(dch.LeftAxis().FormatValue(1234.5), "R$1.234,5");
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
    std::vector<double> figures; // what each of them shows (see measureRequest)
};

// The series type each style draws: lines, bars, area, points, fast lines.
constexpr host::TSeriesType kStyleTypes[] = {host::TSeriesType::Line, host::TSeriesType::Bar,
                                             host::TSeriesType::Area, host::TSeriesType::Point,
                                             host::TSeriesType::FastLine};

// A request of the kind and measure with one day of figures that tell the fields apart: the initial
// product's n-th field holds 100 n, the final product's 1000 n, the recipe's n-th 10 n.
Cli_vtr51401::ChartRequest measureRequest(int kind, int measure) {
    Cli_vtr51401::ChartRequest request = requestFor(static_cast<Cli_vtr51401::ChartKind>(kind),
                                                    kind == 4 ? measure : 0, kind == 5 ? measure : 0);
    const QDate day(2025, 2, 3);
    if (kind == 5) {
        const QStringList fields{"VRCUSTOCOMLIQ", "VRCUSTOCOMBRU", "VRCUSTOMEDLIQ", "VRCUSTOMEDBRU"};
        request.costs = costPacket("DTCUSTOAP", fields, {{day, {100, 200, 300, 400}}});
        request.secondProductCosts = costPacket("DTCUSTOAP", fields, {{day, {1000, 2000, 3000, 4000}}});
    } else {
        request.costs = costPacket("DTCUSTOAP",
                                   {"VRCUSULCRLIQ", "VRCUSULCRBRU", "VRCUSMEDRLIQ", "VRCUSMEDRBRU",
                                    "VRCUSULCRCLIQ", "VRCUSULCRCBRU", "VRCUSMEDRCLIQ", "VRCUSMEDRCBRU"},
                                   {{day, {10, 20, 30, 40, 50, 60, 70, 80}}});
    }
    return request;
}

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
        // Average net, average gross, purchase net, purchase gross; then compared with the final product.
        {5, 0, {"Series13"}, basis(productTitles[2]), {300}},
        {5, 1, {"Series14"}, basis(productTitles[3]), {400}},
        {5, 2, {"Series11"}, basis(productTitles[0]), {100}},
        {5, 3, {"Series12"}, basis(productTitles[1]), {200}},
        {5, 4, {"Series13", "Series33"}, {"Produto A", "Produto B"}, {300, 3000}},
        {5, 5, {"Series14", "Series34"}, {"Produto A", "Produto B"}, {400, 4000}},
        {5, 6, {"Series11", "Series31"}, {"Produto A", "Produto B"}, {100, 1000}},
        {5, 7, {"Series12", "Series32"}, {"Produto A", "Produto B"}, {200, 2000}},
        {5, 8, {"Series11", "Series12", "Series13", "Series14"}, productTitles, {100, 200, 300, 400}},
        // The standard recipe's average net, gross, last purchase net, gross; then the airline's.
        {4, 0, {"Series53"}, basis(recipeTitles[2]), {30}},
        {4, 1, {"Series54"}, basis(recipeTitles[3]), {40}},
        {4, 2, {"Series51"}, basis(recipeTitles[0]), {10}},
        {4, 3, {"Series52"}, basis(recipeTitles[1]), {20}},
        {4, 4, {"Series57"}, basis(recipeTitles[6]), {70}},
        {4, 5, {"Series58"}, basis(recipeTitles[7]), {80}},
        {4, 6, {"Series55"}, basis(recipeTitles[4]), {50}},
        {4, 7, {"Series56"}, basis(recipeTitles[5]), {60}},
        {4,
         8,
         {"Series51", "Series52", "Series53", "Series54", "Series55", "Series56", "Series57", "Series58"},
         recipeTitles,
         {10, 20, 30, 40, 50, 60, 70, 80}},
    };
    for (const MeasureCase& c : cases) {
        auto chart = createdChart(measureRequest(c.kind, c.measure));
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
                std::vector<double> figures;
                QSet<QRgb> colours;
                for (host::TChartSeries* series : chart->dchPadrao->ActiveSeries()) {
                    titles << series->Title();
                    figures.push_back(series->Points().Count() == 1 ? series->Points().Y(0) : -1);
                    colours.insert(series->SeriesColor().rgb());
                    EXPECT_EQ(series->Type(), kStyleTypes[s]) << where.toStdString();
                    // Bars carry their figure above them; points are drawn as markers.
                    EXPECT_EQ(series->MarksVisible(), kStyleTypes[s] == host::TSeriesType::Bar)
                        << where.toStdString();
                    EXPECT_EQ(series->PointerVisible(), kStyleTypes[s] == host::TSeriesType::Point)
                        << where.toStdString();
                    EXPECT_EQ(series->AreaFilled(), kStyleTypes[s] == host::TSeriesType::Area)
                        << where.toStdString();
                }
                EXPECT_EQ(titles, c.titles) << where.toStdString();
                EXPECT_EQ(figures, c.figures) << where.toStdString();
                EXPECT_EQ(colours.size(), static_cast<qsizetype>(c.figures.size()))
                    << "the series shown together tell themselves apart: " << where.toStdString();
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
            host::TSeriesType type;
        } styles[] = {{chart->mnuGrafBarras, "Series2", host::TSeriesType::Bar},
                      {chart->mnuGrafArea, "Series3", host::TSeriesType::Area},
                      {chart->mnuGrafPontos, "Series4", host::TSeriesType::Point},
                      {chart->mnuGrafLinhasRapidas, "Series5", host::TSeriesType::FastLine},
                      {chart->mnuGrafLinhas, "Series1", host::TSeriesType::Line}};
        for (const auto& s : styles) {
            s.item->Click();
            EXPECT_EQ(activeSeries(*chart), QStringList({s.series})) << kind;
            EXPECT_EQ(chart->dchPadrao->ActiveSeries().first()->Type(), s.type) << kind;
            EXPECT_EQ(chart->dchPadrao->Title().Lines(), title);
        }
        chart->mnuGrafGantt->Click(); // Tag 8: no type
        EXPECT_TRUE(activeSeries(*chart).isEmpty());
    }
}

} // namespace
} // namespace charttest
