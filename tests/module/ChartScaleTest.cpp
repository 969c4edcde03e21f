// The chart as a cost controller reads it, against the real cost server and the small sample: the cost
// axis fitted to the values (every kind, measure and style), the designed scale kept, the choice carried
// to the next chart, the hint only where the designed scale flattens the values, every series titled in
// words (legend, tooltip, CSV header), and "Mensal" as the months' averages of the daily figures.

#include "ChartFixture.h"

#include "host/chart/ChartSettings.h"
#include "host/chart/FormatFloat.h"
#include "host/controls/ControlAccess.h"

#include <QAction>
#include <QRegularExpression>
#include <cmath>
#include <map>

namespace moduletest {
namespace {

namespace host = evolcusto::host;
using Cli_vtr51401::TfrmGraficoCusto;

struct Chosen {
    const char* name;
    int kind;
    int measure;
};

// Every kind, and for recipes and products the measures of one cost, of two products and of all costs.
const Chosen kEveryKind[] = {
    {"Empresa", 0, 0},         {"Companhia", 1, 0},        {"Voo", 2, 0},
    {"Servico", 3, 0},         {"ReceitaMedioPadrao", 4, 0}, {"ReceitaCompraCia", 4, 6},
    {"ReceitaEntreCustos", 4, 8}, {"ProdutoMedioLiquido", 5, 0}, {"ProdutoCompraBruto", 5, 3},
    {"ProdutoComparativo", 5, 4}, {"ProdutoEntreCustos", 5, 8},
};

bool comparesTwo(const Chosen& c) {
    return c.kind == 5 && c.measure >= 4 && c.measure <= 7;
}

// The lowest and highest figure of the active series.
bool shownRange(TfrmGraficoCusto& chart, double& low, double& high) {
    bool any = false;
    for (host::TChartSeries* s : chart.dchPadrao->ActiveSeries()) {
        double l = 0, h = 0;
        if (s->Points().YRange(l, h)) {
            low = any ? std::min(low, l) : l;
            high = any ? std::max(high, h) : h;
            any = true;
        }
    }
    return any;
}

QList<host::TMenuItem*> styles(TfrmGraficoCusto& chart) {
    return {chart.mnuGrafLinhas, chart.mnuGrafBarras, chart.mnuGrafArea, chart.mnuGrafPontos,
            chart.mnuGrafLinhasRapidas};
}

class ChartScale : public ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        host::RememberFitToValues(false);
    }
    void TearDown() override {
        host::RememberFitToValues(false); // the next test's charts open at the designed scale
        ChartTest::TearDown();
    }

    void fill(const Chosen& c, int interval = 0) {
        host::pickIndex(form->cbbTipoGrafico, c.kind);
        if (c.kind == 4)
            host::pickIndex(form->cbbTipoReceita, c.measure);
        if (c.kind == 5)
            host::pickIndex(form->cbbTipoProduto, c.measure);
        if (form->cbbIntervalo->isEnabled())
            host::pickIndex(form->cbbIntervalo, interval);
        // The second product is bought from 17/07/2025 on.
        setDates(comparesTwo(c) ? "01/08/2025" : "01/01/2025", comparesTwo(c) ? "31/10/2025" : "31/03/2025");
        if (form->edtSgCia->isEnabled()) {
            chooseAirline();
            chooseManual();
        }
        if (c.kind == 2)
            chooseFlight();
        if (c.kind == 3)
            chooseService();
        if (c.kind == 4)
            chooseRecipe();
        if (c.kind == 5)
            chooseProducts(kProduct, comparesTwo(c) ? kProduct2 : nullptr);
    }
};

// Fitted, the axis holds every shown value with a margin on both sides, in every style, and the values
// span a good part of it (their movement shows); the full view comes back to that scale after a zoom.
// Without the fit the axis keeps the designed rule's bounds.
TEST_F(ChartScale, TheFittedAxisHoldsEveryShownValueWithAMarginForEveryKindMeasureAndStyle) {
    for (const Chosen& c : kEveryKind) {
        SCOPED_TRACE(c.name);
        fill(c);
        ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) {
            host::TDBChart& dch = *chart.dchPadrao;
            const double designedMin = dch.LeftAxis().Minimum();
            const double designedMax = dch.LeftAxis().Maximum();
            EXPECT_FALSE(chart.EscalaAjustada());
            EXPECT_EQ(dch.LeftAxis().ScaleMinimum(), designedMin);
            EXPECT_EQ(dch.LeftAxis().ScaleMaximum(), designedMax);
            EXPECT_GE(designedMax - designedMin, 8000) << "the designed rule's span";

            chart.actAjustarEscala->trigger();
            ASSERT_TRUE(chart.EscalaAjustada());
            for (host::TMenuItem* style : styles(chart)) {
                style->Click();
                dch.Refresh();
                double low = 0, high = 0;
                ASSERT_TRUE(shownRange(chart, low, high)) << style->objectName().toStdString();
                const bool bars = style == chart.mnuGrafBarras;
                const double min = dch.LeftAxis().ScaleMinimum();
                const double max = dch.LeftAxis().ScaleMaximum();
                const std::string where = style->objectName().toStdString() + " " + std::to_string(low) +
                                          ".." + std::to_string(high) + " on " + std::to_string(min) + ".." +
                                          std::to_string(max);
                EXPECT_LT(min, bars ? std::max(low, 1e-9) : low) << where;
                EXPECT_GE(min, 0) << where;
                EXPECT_GT(max, high) << where;
                EXPECT_DOUBLE_EQ(dch.yAxis->range().lower, min) << where;
                EXPECT_DOUBLE_EQ(dch.yAxis->range().upper, max) << where;
                if (!bars && high > low) {
                    EXPECT_GT((high - low) / (max - min), 0.3) << "the movement fills the axis: " << where;
                }
                // A zoom, then the full view: back to the fitted scale.
                dch.yAxis->scaleRange(0.5);
                chart.VerTudo();
                EXPECT_DOUBLE_EQ(dch.yAxis->range().lower, min) << where;
                EXPECT_DOUBLE_EQ(dch.yAxis->range().upper, max) << where;
            }
            // Off again: the designed bounds, untouched by the fit.
            chart.actAjustarEscala->trigger();
            dch.Refresh();
            EXPECT_EQ(dch.LeftAxis().Minimum(), designedMin);
            EXPECT_EQ(dch.LeftAxis().Maximum(), designedMax);
            EXPECT_DOUBLE_EQ(dch.yAxis->range().upper, designedMax);
        })) << messages.texts().join('\n').toStdString();
        ASSERT_EQ(messages.count(), 0) << messages.texts().join('\n').toStdString();
    }
}

// The choice is remembered: the next chart opens fitted, also of another kind, until it is switched off.
TEST_F(ChartScale, TheChoiceIsRememberedAndAppliedToTheNextChart) {
    struct Step {
        Chosen chosen;
        bool fitOnOpen;
        bool switchTo; // what the user leaves it at
    };
    const Step steps[] = {
        {kEveryKind[0], false, true},
        {kEveryKind[0], true, true},
        {kEveryKind[7], true, false},
        {kEveryKind[1], false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.chosen.name);
        fill(s.chosen);
        ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) {
            EXPECT_EQ(chart.EscalaAjustada(), s.fitOnOpen);
            EXPECT_EQ(chart.actAjustarEscala->isChecked(), s.fitOnOpen);
            double low = 0, high = 0;
            ASSERT_TRUE(shownRange(chart, low, high));
            if (s.fitOnOpen) {
                EXPECT_LT(chart.dchPadrao->LeftAxis().ScaleMaximum(), high * 2) << "opened fitted";
            }
            if (chart.EscalaAjustada() != s.switchTo)
                chart.actAjustarEscala->trigger();
        }));
        EXPECT_EQ(host::RememberedFitToValues(), s.switchTo);
    }
}

// The hint: shown only while the designed scale leaves the values in less than a tenth of the axis, with
// the fit as its link; fitted, it goes.
TEST_F(ChartScale, TheHintShowsOnlyWhenTheDesignedScaleFlattensTheValues) {
    for (const Chosen& c : {kEveryKind[0], kEveryKind[3], kEveryKind[7]}) {
        SCOPED_TRACE(c.name);
        fill(c);
        ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) {
            host::TDBChart& dch = *chart.dchPadrao;
            dch.Refresh();
            double low = 0, high = 0;
            ASSERT_TRUE(shownRange(chart, low, high));
            const double share = (high - low) / (dch.LeftAxis().Maximum() - dch.LeftAxis().Minimum());
            ASSERT_LT(share, 0.1) << "the sample's costs on the designed axis";
            EXPECT_EQ(chart.ScaleHintText(),
                      "Os valores ocupam menos de um décimo da altura do eixo de custo. Ajustar escala aos valores");
            EXPECT_FALSE(chart.lblDicaEscala->isHidden());
            // The link fits the axis; the hint goes.
            emit chart.lblDicaEscala->linkActivated(QStringLiteral("ajustar"));
            dch.Refresh();
            EXPECT_TRUE(chart.EscalaAjustada());
            EXPECT_TRUE(chart.ScaleHintText().isEmpty());
            EXPECT_TRUE(chart.lblDicaEscala->isHidden());
            chart.AjustarEscala(false);
        }));
    }
}

// Every series of every kind, measure and style has a title in words, never a component's name, in the
// legend, the tooltip and the CSV header.
TEST_F(ChartScale, EverySeriesTitleOfEveryKindMeasureAndStyleIsWords) {
    const QRegularExpression componentName(QStringLiteral("^Series\\d+$"));
    std::vector<Chosen> every;
    for (int kind = 0; kind <= 3; ++kind)
        every.push_back({"base", kind, 0});
    for (int kind = 4; kind <= 5; ++kind)
        for (int measure = 0; measure <= 8; ++measure)
            every.push_back({"measure", kind, measure});
    for (const Chosen& c : every) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " measure " << c.measure);
        fill(c);
        ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) {
            host::TDBChart& dch = *chart.dchPadrao;
            for (host::TMenuItem* style : styles(chart)) {
                style->Click();
                for (int i = 0; i < dch.SeriesCount(); ++i) {
                    const QString title = dch.Series(i)->Title();
                    EXPECT_FALSE(title.trimmed().isEmpty()) << dch.Series(i)->Name().toStdString();
                    EXPECT_FALSE(componentName.match(title).hasMatch()) << title.toStdString();
                }
                const QString header = dch.SeriesCsv().section(QStringLiteral("\r\n"), 0, 0);
                EXPECT_FALSE(header.contains(QLatin1String("Series"))) << header.toStdString();
                EXPECT_EQ(header.count(QLatin1Char(';')), dch.ActiveSeries().size());
                // The legend lists the active series by their titles.
                for (host::TChartSeries* s : dch.ActiveSeries())
                    EXPECT_EQ(s->Plottable()->name(), s->Title());
            }
            // One-cost recipe and product charts name the measure and the price basis.
            const bool oneCost = (c.kind == 4 && c.measure <= 7) || (c.kind == 5 && c.measure <= 3);
            if (oneCost) {
                ASSERT_EQ(dch.ActiveSeries().size(), 1);
                const QString title = dch.ActiveSeries().first()->Title();
                EXPECT_TRUE(title.contains(QLatin1String("Custo"))) << title.toStdString();
                EXPECT_TRUE(title.endsWith(QLatin1String(" - com aproveitamento"))) << title.toStdString();
            }
            if (c.kind <= 3) {
                const char* words[] = {"Custo unitário da cozinha", "Custo da companhia", "Custo do trecho",
                                       "Custo unitário do serviço"};
                EXPECT_EQ(dch.ActiveSeries().first()->Title(), QString::fromUtf8(words[c.kind]));
                // The tooltip over the first point names the series.
                chart.mnuGrafLinhas->Click();
                dch.Refresh();
                const host::TChartSeries& line = *dch.ActiveSeries().first();
                const QPoint at(qRound(dch.xAxis->coordToPixel(line.Points().X(0))),
                                qRound(dch.yAxis->coordToPixel(line.Points().Y(0))));
                EXPECT_TRUE(dch.TooltipAt(at).startsWith(line.Title())) << dch.TooltipAt(at).toStdString();
            }
        })) << messages.texts().join('\n').toStdString();
    }
}

// "Mensal": one point per calendar month, the average of that month's daily figures (the same request
// with "Diário" gives them), labelled MM/YYYY; the CSV carries the same rows.
TEST_F(ChartScale, MensalPlotsEachMonthsAverageOfTheDailyFigures) {
    for (const Chosen& c : {Chosen{"MedioLiquido", 5, 0}, Chosen{"MedioBruto", 5, 1},
                            Chosen{"ComparativoMedioLiquido", 5, 4}}) {
        SCOPED_TRACE(c.name);
        // Daily first: the figures to average by hand, per active series.
        std::vector<std::map<QString, std::pair<double, int>>> byMonth;
        fill(c, 0);
        ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) {
            for (host::TChartSeries* s : chart.dchPadrao->ActiveSeries()) {
                std::map<QString, std::pair<double, int>> months;
                const host::TChartPoints& p = s->Points();
                EXPECT_EQ(p.Label(0).size(), 10) << "Diário labels days";
                for (int i = 0; i < p.Count(); ++i) {
                    auto& m = months[host::DateTimeToDate(p.X(i)).toString(QStringLiteral("MM/yyyy"))];
                    if (!p.IsNull(i)) {
                        m.first += p.Y(i);
                        ++m.second;
                    }
                }
                byMonth.push_back(months);
            }
        }));
        ASSERT_FALSE(byMonth.empty());

        fill(c, 1);
        ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) {
            host::TDBChart& dch = *chart.dchPadrao;
            const QList<host::TChartSeries*> active = dch.ActiveSeries();
            ASSERT_EQ(static_cast<std::size_t>(active.size()), byMonth.size());
            const QStringList csv = dch.SeriesCsv().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            for (qsizetype s = 0; s < active.size(); ++s) {
                const host::TChartPoints& p = active[s]->Points();
                const auto& months = byMonth[static_cast<std::size_t>(s)];
                ASSERT_EQ(static_cast<std::size_t>(p.Count()), months.size());
                int i = 0;
                for (const auto& [label, sum] : months) {
                    EXPECT_EQ(p.Label(i), label);
                    EXPECT_EQ(host::DateTimeToDate(p.X(i)).day(), 1);
                    if (sum.second == 0) {
                        EXPECT_TRUE(p.IsNull(i)) << label.toStdString();
                    } else {
                        EXPECT_NEAR(p.Y(i), sum.first / sum.second, 1e-9) << label.toStdString();
                    }
                    ++i;
                }
            }
            ASSERT_EQ(csv.size(), static_cast<qsizetype>(byMonth.front().size()) + 1) << "a header, a row a month";
            const auto& first = *byMonth.front().begin();
            EXPECT_TRUE(csv[1].startsWith(first.first + QLatin1Char(';'))) << csv[1].toStdString();
            if (first.second.second > 0) {
                // Brazilian notation: a decimal comma.
                const QString value = csv[1].section(QLatin1Char(';'), 1, 1).replace(QLatin1Char(','), QLatin1Char('.'));
                EXPECT_NEAR(value.toDouble(), first.second.first / first.second.second, 1e-6);
            }
        }));
    }
}

} // namespace
} // namespace moduletest
