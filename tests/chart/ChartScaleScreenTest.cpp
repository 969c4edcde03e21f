// The chart screen's scale and colours where the sample cannot show them: the hint stays away while the
// designed scale lets the values fill a tenth of the axis or more, the wheel over the cost axis zooms only
// that axis and the full view returns to the current scale, the fit's bounds for spans of every size,
// and the series table's light colours drawn with a readable pen of their own hue.

#include "ChartRequests.h"

#include "chart/SeriesTable.h"

#include "host/chart/ChartPropertiesDialog.h"
#include "host/chart/ChartSettings.h"
#include "host/chart/CostScaleFit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QWheelEvent>
#include <cmath>

namespace charttest {
namespace {

namespace host = evolcusto::host;
using Cli_vtr51401::ChartKind;

std::vector<CostRow> rows(std::initializer_list<double> values) {
    std::vector<CostRow> out;
    QDate day(2025, 2, 3);
    for (double v : values) {
        out.push_back({day, {v}});
        day = day.addDays(1);
    }
    return out;
}

// The hint shows exactly when the designed bounds leave the values less than a tenth of the axis.
TEST_F(ChartScreenTest, TheHintShowsOnlyWhenTheValuesFillLessThanATenthOfTheDesignedAxis) {
    host::RememberFitToValues(false);
    struct HintCase {
        std::initializer_list<double> values;
        bool hint;
    };
    // 10 to 15 on 0..8015; 0 to 790 on 0..8790 (0.0899); 0 to 900 on 0..8900 (0.101); 0 to 5000 on 0..8000.
    const HintCase cases[] = {{{10, 12.5, 15}, true},
                              {{0, 790}, true},
                              {{0, 900}, false},
                              {{0, 2500, 5000}, false}};
    for (const HintCase& c : cases) {
        Cli_vtr51401::ChartRequest request = requestFor(ChartKind::Companhia);
        request.costs = kindPacket(ChartKind::Companhia, rows(c.values));
        const auto chart = createdChart(request);
        chart->dchPadrao->Refresh();
        const double share = chart->dchPadrao->ValuesShareOfScale();
        EXPECT_EQ(!chart->ScaleHintText().isEmpty(), c.hint) << share;
        EXPECT_EQ(!chart->lblDicaEscala->isHidden(), c.hint) << share;
    }
}

// The wheel over the cost axis's labels zooms that axis alone; over the plot both; "Ver tudo" returns to
// the current scale, designed or fitted.
TEST_F(ChartScreenTest, TheWheelOverTheCostAxisZoomsItAloneAndTheFullViewReturnsToTheScale) {
    host::RememberFitToValues(false);
    Cli_vtr51401::ChartRequest request = requestFor(ChartKind::Companhia);
    request.costs = kindPacket(ChartKind::Companhia, rows({40, 42.5, 45.4}));
    const auto chart = createdChart(request);
    host::TDBChart& dch = *chart->dchPadrao;
    chart->resize(1000, 700);
    chart->show();
    QApplication::processEvents();
    dch.Refresh();
    const auto wheel = [&](QPointF at) {
        QWheelEvent event(at, dch.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&dch, &event);
    };
    for (const bool fit : {false, true}) {
        SCOPED_TRACE(fit);
        chart->AjustarEscala(fit);
        dch.Refresh();
        const QCPRange keys = dch.xAxis->range();
        const QCPRange values = dch.yAxis->range();
        const QRect plot = dch.axisRect()->rect();
        wheel(QPointF(plot.left() - 10, plot.center().y()));
        EXPECT_EQ(dch.xAxis->range(), keys) << "the dates stay";
        EXPECT_LT(dch.yAxis->range().size(), values.size()) << "the costs zoom in";
        chart->VerTudo();
        EXPECT_EQ(dch.yAxis->range(), values);
        EXPECT_DOUBLE_EQ(values.lower, dch.LeftAxis().ScaleMinimum());
        EXPECT_DOUBLE_EQ(values.upper, dch.LeftAxis().ScaleMaximum());
        wheel(QPointF(plot.center()));
        EXPECT_LT(dch.xAxis->range().size(), keys.size()) << "over the plot both axes zoom";
        chart->VerTudo();
    }
    EXPECT_LT(dch.LeftAxis().ScaleMaximum(), 100) << "fitted";
    host::RememberFitToValues(false);
}

// The three ways to the fit lead to one state: the toolbar's action, the context menu (the same action, in
// the chart's own section after the styles) and the properties dialog's box; each is remembered.
TEST_F(ChartScreenTest, TheToolbarTheContextMenuAndThePropertiesDialogSwitchTheSameFit) {
    host::RememberFitToValues(false);
    Cli_vtr51401::ChartRequest request = requestFor(ChartKind::Companhia);
    request.costs = kindPacket(ChartKind::Companhia, rows({40, 42.5, 45.4}));
    const auto chart = createdChart(request);
    ASSERT_TRUE(chart->tlbGrafico->actions().contains(chart->actAjustarEscala));
    const QList<QAction*> menu = chart->pmnGrafico->actions();
    ASSERT_TRUE(menu.contains(chart->actAjustarEscala));
    EXPECT_GT(menu.indexOf(chart->actAjustarEscala), menu.indexOf(chart->mnuGrafSetas)) << "after the styles";
    EXPECT_EQ(chart->actAjustarEscala->text(), "Ajustar escala aos valores");

    chart->actAjustarEscala->trigger();
    EXPECT_TRUE(chart->EscalaAjustada());
    EXPECT_TRUE(host::RememberedFitToValues());
    {
        host::ChartPropertiesDialog dialog(chart->dchPadrao);
        EXPECT_TRUE(dialog.fitCheck()->isChecked());
        EXPECT_EQ(dialog.fitCheck()->text(), "Ajustar escala aos valores");
        dialog.fitCheck()->setChecked(false);
        dialog.apply();
    }
    EXPECT_FALSE(chart->EscalaAjustada());
    EXPECT_FALSE(chart->actAjustarEscala->isChecked()) << "the action follows the dialog";
    EXPECT_FALSE(host::RememberedFitToValues());
    EXPECT_EQ(chart->dchPadrao->LeftAxis().ScaleMaximum(), chart->dchPadrao->LeftAxis().Maximum());
}

// The fit for values of every size: a margin on both sides, never below zero for costs, the bounds on
// steps of the axis's ticker (1, 2, 2.5 or 5 times a power of ten).
TEST(CostScaleFit, HoldsTheValuesWithAMarginOnRoundSteps) {
    struct FitCase {
        double low, high;
    };
    const FitCase cases[] = {{72.1, 72.1},  {99.2, 101.7}, {14.3, 50.2},       {39.81, 45.38},
                             {0, 12.5},     {0.031, 0.044}, {7900, 8100},      {1000, 250000},
                             {-5, 5},       {0, 0}};
    QCPAxisTicker ticker;
    for (const FitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << ".." << c.high);
        const QCPRange r = host::fittedRange(c.low, c.high, ticker);
        EXPECT_GT(r.upper, c.high);
        if (c.low > 0) {
            EXPECT_LT(r.lower, c.low);
        }
        if (c.low >= 0) {
            EXPECT_GE(r.lower, 0) << "a cost axis stays above zero";
        } else {
            EXPECT_LT(r.lower, c.low);
        }
        // Round bounds: both on one step of the 1-2-2.5-5 series.
        const double span = r.upper - r.lower;
        bool round = false;
        for (double mantissa : {1.0, 2.0, 2.5, 5.0}) {
            for (int power = -4; power <= 6 && !round; ++power) {
                const double step = mantissa * std::pow(10.0, power);
                const auto on = [&](double v) { return std::fabs(v / step - std::round(v / step)) < 1e-6; };
                round = step <= span && on(r.lower) && on(r.upper) && span / step <= 20;
            }
        }
        EXPECT_TRUE(round) << r.lower << ".." << r.upper;
        if (c.high > c.low) {
            EXPECT_GT((c.high - c.low) / span, 0.3) << "the values fill a good part of the axis";
        }
    }
}

// The series table's light colours (yellow, aqua, light aqua) are drawn with a pen of their hue dark enough
// to read on white; the others keep their own.
TEST_F(ChartScreenTest, LightSeriesColoursGetADarkerPenOfTheirHue) {
    const auto chart = createdChart(requestFor(ChartKind::Produto));
    int darkened = 0;
    for (const Cli_vtr51401::SeriesDesign& d : Cli_vtr51401::seriesDesigns()) {
        const host::TChartSeries& series = *chart->SeriesNumber(d.number);
        const QColor design = series.SeriesColor();
        const QColor pen = host::readableOnWhite(design);
        SCOPED_TRACE(design.name().toStdString());
        EXPECT_GE(host::contrastOnWhite(pen), 3.0);
        if (host::contrastOnWhite(design) >= 3.0) {
            EXPECT_EQ(pen, design);
            continue;
        }
        ++darkened;
        EXPECT_EQ(pen.hsvHue(), design.hsvHue()) << "the same hue";
        EXPECT_LT(pen.value(), design.value());
    }
    EXPECT_GT(darkened, 0) << "the yellow series";
    EXPECT_EQ(host::readableOnWhite(QColor(255, 255, 0)).hsvHue(), 60);
}

} // namespace
} // namespace charttest
