// The chart screen from a request alone: the points, title and cost axis of every kind, the recipe and
// product figures with their gaps, and the close that releases the screen and then deletes the cost
// records through the request (its failure shown once the screen is gone).

#include "ChartRequests.h"

#include "host/services/Exceptions.h"
#include "host/services/TApplication.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace charttest {
namespace {

namespace host = evolcusto::host;
using Cli_vtr51401::ChartKind;
using Cli_vtr51401::TfrmGraficoCusto;

// The title's second line, which has to match the start and end dates set in requestFor.
const QStringList kRange{"(01/02/2025 - 28/02/2025)"};

// The lowest value stands in the middle and the highest last, so an axis taken from the first and
// last rows would start at 12.5, not 10.
std::vector<CostRow> threeDays() {
    return {{QDate(2025, 2, 3), {12.5}}, {QDate(2025, 2, 4), {10.0}}, {QDate(2025, 2, 5), {15.0}}};
}

struct KindCase {
    ChartKind kind;
    const char* line1;
};

// The points are checked on all 90 series, although Series1 alone is active: a change of style
// then only has to switch on a series that already holds its data.
TEST_F(ChartScreenTest, KindsZeroToThreeGiveEverySeriesTheSameBluePointsTheirTitleAndTheAxis) {
    for (const KindCase& c :
         {KindCase{ChartKind::Empresa, "Custo da Empresa"}, KindCase{ChartKind::Companhia, "Companhia A"},
          KindCase{ChartKind::Voo, "Companhia A - Custo dos Serviços do Vôo 1500"},
          KindCase{ChartKind::Servico, "Refeição Quente - Manual 2025"}}) {
        Cli_vtr51401::ChartRequest request = requestFor(c.kind);
        request.costs = kindPacket(c.kind, threeDays());
        const auto chart = createdChart(request);
        host::TDBChart& dch = *chart->dchPadrao;
        const int kind = static_cast<int>(c.kind);
        ASSERT_EQ(dch.SeriesCount(), 90);
        for (int i = 0; i < dch.SeriesCount(); ++i) {
            const host::TChartPoints& points = dch.Series(i)->Points();
            ASSERT_EQ(points.Count(), 3) << kind;
            EXPECT_EQ(points.Label(0), "03/02/2025");
            EXPECT_EQ(points.Y(2), 15.0);
            EXPECT_EQ(points.UniformColor(), QColor(0, 0, 255));
        }
        EXPECT_EQ(activeSeries(*chart), QStringList({"Series1"})) << kind;
        EXPECT_EQ(dch.Title().Lines(), QStringList({c.line1}) + kRange) << kind;
        // 10 to 15: centred below 0, so 0 to 15 + 8000.
        EXPECT_EQ(dch.LeftAxis().Minimum(), 0) << kind;
        EXPECT_EQ(dch.LeftAxis().Maximum(), 8015) << kind;
    }
}

TEST_F(ChartScreenTest, WithoutRecordsTheAxisRunsTo8000AndOnlyKindZeroWritesNoTitle) {
    for (const ChartKind kind :
         {ChartKind::Empresa, ChartKind::Companhia, ChartKind::Receita, ChartKind::Produto}) {
        Cli_vtr51401::ChartRequest request = requestFor(kind);
        // Relies on the enum's order, with Servico as the last kind that kindPacket serves. These
        // kinds get a packet with fields but no rows; Receita and Produto keep the costs
        // requestFor leaves unset.
        if (kind <= ChartKind::Servico)
            request.costs = kindPacket(kind, {});
        const auto chart = createdChart(request);
        EXPECT_EQ(chart->dchPadrao->LeftAxis().Minimum(), 0);
        EXPECT_EQ(chart->dchPadrao->LeftAxis().Maximum(), 8000);
        EXPECT_EQ(chart->dchPadrao->Series(0)->Points().Count(), 0);
        if (kind == ChartKind::Empresa) {
            EXPECT_EQ(chart->dchPadrao->Title().Lines(), QStringList({QString()}));
        } else {
            EXPECT_EQ(chart->dchPadrao->Title().Lines().size(), 2) << static_cast<int>(kind);
        }
    }
}

TEST_F(ChartScreenTest, ProductsPlotTheirFiguresWithGapsAndTheAxisHoldsTheValuesShown) {
    const QStringList fields{"VRCUSTOCOMLIQ", "VRCUSTOCOMBRU", "VRCUSTOMEDLIQ", "VRCUSTOMEDBRU"};
    // Compared average net cost (measure 4): Series13 from the initial product, Series33 from the final.
    Cli_vtr51401::ChartRequest request = requestFor(ChartKind::Produto, 0, 4);
    // Measure 4 plots the third field, VRCUSTOMEDLIQ. The 1, 2 and 4 belong to fields that are not
    // shown: if the axis counted them, its minimum would be 1 instead of 30. The second day has no
    // figure in the plotted field and has to become a gap, not a zero.
    request.costs =
        costPacket("DTCUSTOAP", fields,
                   {{QDate(2025, 2, 1), {1, 2, 9000, 4}}, {QDate(2025, 2, 2), {1, 2, std::nullopt, 4}}});
    request.secondProductCosts = costPacket(
        "DTCUSTOAP", fields, {{QDate(2025, 2, 1), {1, 2, 30, 4}}, {QDate(2025, 2, 2), {1, 2, 40, 4}}});
    const auto chart = createdChart(request);
    ASSERT_EQ(activeSeries(*chart), QStringList({"Series13", "Series33"}));
    const host::TChartPoints& first = chart->SeriesNumber(13)->Points();
    const host::TChartPoints& second = chart->SeriesNumber(33)->Points();
    ASSERT_EQ(first.Count(), 2);
    EXPECT_EQ(first.Y(0), 9000);
    EXPECT_TRUE(first.IsNull(1)) << "a day without a figure is a gap";
    EXPECT_EQ(second.Y(1), 40);
    EXPECT_EQ(chart->dchPadrao->Title().Lines(), QStringList({"Produto A x Produto B"}) + kRange);
    // 30 to 9000: a spread past 8000 is not widened.
    EXPECT_EQ(chart->dchPadrao->LeftAxis().Minimum(), 30);
    // The spread is 9000 - 30 = 8970, above 8000, so both bounds are the plotted values
    // themselves, taken over the two products together.
    EXPECT_EQ(chart->dchPadrao->LeftAxis().Maximum(), 9000);
}

// Opens the chart screen modally, as the module does, and closes it as the user does.
void openAndClose(const Cli_vtr51401::ChartRequest& request, QPointer<TfrmGraficoCusto>& screen) {
    host::Application().CreateForm(Cli_vtr51401::frmGraficoCusto, request);
    Cli_vtr51401::boIDCriado = true;
    // A QPointer turns null when the screen is destroyed, which is how the callers see that it is
    // gone.
    screen = Cli_vtr51401::frmGraficoCusto;
    // Queued before ShowModal because that call blocks until the screen closes; the timer fires
    // once the modal loop runs. With the screen as context object, the call is dropped if the
    // screen is destroyed first.
    QTimer::singleShot(0, screen, [&] { screen->Close(); });
    screen->ShowModal();
}

TEST_F(ChartScreenTest, CloseReleasesTheScreenThenDeletesTheCostRecordsOnce) {
    Cli_vtr51401::ChartRequest request = requestFor(ChartKind::Receita);
    int deletions = 0;
    // Starts as true so that only the clean-up, copying boIDCriado at the moment it runs, can make
    // it false.
    bool screenFlagWhenDeleting = true;
    request.deleteCostRecords = [&] {
        ++deletions;
        screenFlagWhenDeleting = Cli_vtr51401::boIDCriado;
    };
    QPointer<TfrmGraficoCusto> screen;
    openAndClose(request, screen);
    // ShowModal has returned and no event loop is running, so the pending deletion has to be
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(screenFlagWhenDeleting) << "the flag is cleared before the clean-up";
    EXPECT_TRUE(screen.isNull());
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ChartScreenTest, AFailedCleanUpIsShownOnceAfterTheScreenIsGone) {
    // The second pass sets no clean-up at all: one message is still expected, but its text is left
    // unchecked.
    for (const bool withCleanUp : {true, false}) {
        Cli_vtr51401::ChartRequest request = requestFor(ChartKind::Empresa);
        if (withCleanUp)
            request.deleteCostRecords = [] { throw host::Exception("Filial 12 não cadastrada."); };
        // The recorder lives for the whole test, so without this the second pass would count the
        // first one's message too.
        messages.clear();
        QPointer<TfrmGraficoCusto> screen;
        openAndClose(request, screen);
        EXPECT_EQ(messages.count(), 0) << "nothing shown while the screen is there";
        // Order matters here: the first call destroys the screen, and processEvents then delivers
        // what is still queued. The message has to be recorded by the end of both, having been
        // absent when ShowModal returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen.isNull());
        ASSERT_EQ(messages.count(), 1);
        if (withCleanUp) {
            EXPECT_EQ(messages.last(), "Filial 12 não cadastrada.");
        }
    }
}

} // namespace
} // namespace charttest
