// The chart button end to end against the real cost server: the calls of every chart kind with their
// arguments in order, the no-data stop, the Set packets' round trip, the initial product read again, the
// chart screen's title, series and cost axis, the recipe and product points equal to the server's figures
// (days without a figure as gaps), DelCustRec on every close (also when it fails), and the cursor.

#include "ChartFixture.h"

#include "chart/CostAxisRule.h"
#include "module/EntryPoints.h"

#include "host/controls/ControlAccess.h"
#include "host/services/LoginValues.h"
#include "host/services/TApplication.h"
#include "server/PacketCodec.h"

#include <QApplication>
#include <QPointer>
#include <cmath>

namespace moduletest {
namespace {

namespace host = evolcusto::host;
using Cli_vtr51401::TfrmGraficoCusto;

// The server receives ISO dates, while the screen's date fields are filled as dd/mm/yyyy; both
// forms stand for the same range.
const QJsonValue kStart("2025-01-01");
const QJsonValue kEnd("2025-03-31");
const QJsonArray kDelCustRec{kBranch, "0000000000"};

// One row of the parameter table. measure is the index picked in the recipe or product measure
// list and is ignored for kinds 0 to 3; active names the series expected to be visible, in list
// order.
struct KindCase {
    const char* name;
    int kind;
    int measure; // recipe or product measure
    bool com;    // "Com Aproveitamento"
    QStringList active;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as KindCase.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class ChartKinds : public ChartTest, public ::testing::WithParamInterface<KindCase> {
protected:
    // Chooses the case's kind and measure, the dates and every field the kind asks for.
    void fillKind(const KindCase& c, bool twoProducts) {
        // Kind and measure are picked before anything else is filled, since the airline step below
        // depends on which fields are enabled by then.
        host::pickIndex(form->cbbTipoGrafico, c.kind);
        if (c.kind == 4)
            host::pickIndex(form->cbbTipoReceita, c.measure);
        if (c.kind == 5)
            host::pickIndex(form->cbbTipoProduto, c.measure);
        setDates(twoProducts ? "01/08/2025" : "01/01/2025", twoProducts ? "31/08/2025" : "31/03/2025");
        // Asks the screen itself whether the case needs an airline, so the cases need no flag of
        // their own for it.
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
            chooseProducts(kProduct, twoProducts ? kProduct2 : nullptr);
        // The casts give both branches of the conditional the same pointer type.
        host::checkControl(c.com ? static_cast<QWidget*>(form->rbtCom) : static_cast<QWidget*>(form->rbtSem));
    }

    // The cost calls of the case, each with its arguments in order; the Set calls get back the packet just
    // received.
    std::vector<std::pair<QString, QJsonArray>> expectedCalls(const KindCase& c, bool twoProducts,
                                                              const std::pair<QJsonValue, QJsonValue>& dates,
                                                              const QString& leg,
                                                              const QString& operador) const {
        std::vector<std::pair<QString, QJsonArray>> expected;
        const auto& [start, end] = dates;
        // Reads the recorded answers, so expectedCalls may run only after request has made the Get
        // calls. lastCall gives null for a method that was not called.
        auto packetOf = [&](const char* method) { return lastCall(QLatin1String(method))->result; };
        // A packet's rows are arrays of column values. This takes the first column of the first
        // row, the day the Set call is expected to send back.
        auto firstDay = [&](const char* method) {
            const QJsonValue rows = packetOf(method).toObject().value("rows");
            return rows.toArray().first().toArray().first();
        };
        switch (c.kind) {
        case 0:
            expected = {{"GetEmpresa", {kBranch, start, end}}};
            break;
        case 1:
            expected = {{"GetCustoCiaMa", {kAirlineCode, kManual, start, end, kBranch}}};
            break;
        case 2:
            expected = {{"GetServicoVooMa", {kAirlineCode, kFlight, leg, start, end, kManual, kBranch}}};
            break;
        case 3:
            expected = {{"GetCustoSeMa", {kService, kAirlineCode, kManual, start, end, kBranch}}};
            break;
        case 4: {
            // Measures from 4 up are the airline's own recipe costs. Measure 4 therefore expects
            // airline \"0001\" and manual \"0001\" in the last two arguments, while measure 0
            // expects two empty strings.
            const bool airline = c.measure > 3;
            expected = {{"GetCustoReceita", {kBranch, start, end}},
                        {"SetCustoReceita",
                         {packetOf("GetCustoReceita"), kBranch, kRecipe, firstDay("GetCustoReceita"),
                          operador, c.com, airline ? kAirlineCode : "", airline ? kManual : ""}}};
            break;
        }
        default:
            expected = {{"GetCusProd", {kProduct, start, end, kBranch}},
                        {"SetCusProd",
                         {packetOf("GetCusProd"), kBranch, kProduct, firstDay("GetCusProd"), "KG", c.com}}};
            // The second product's pair comes after the first product's Set call, so the order is
            // Get, Set, GetComp, SetComp. Each Set carries its own product's unit, KG or UN.
            if (twoProducts) {
                expected.push_back({"GetCompCusProd", {kProduct2, start, end, kBranch}});
                expected.push_back({"SetCompCusProd",
                                    {packetOf("GetCompCusProd"), kBranch, kProduct2,
                                     firstDay("GetCompCusProd"), "UN", c.com}});
            }
        }
        // Whatever the kind, the clean-up is the last call, made when the chart closes.
        expected.push_back({"DelCustRec", kDelCustRec});
        return expected;
    }

    // The first line of the chart's title for the case.
    QString expectedTitleLine(const KindCase& c, bool twoProducts) const {
        // Builds the title from the names the choose helpers left in the screen, so it must be
        // called while the filter screen is still filled.
        switch (c.kind) {
        case 0:
            return "Custo da Empresa";
        case 1:
            return form->edtNmCia->Text();
        case 2:
            return form->edtNmCia->Text() + " - Custo dos Serviços do Vôo " + kFlight;
        case 3:
            return "Refeição Quente Econômica - " + form->edtDsManual->Text();
        case 4:
            return form->edtDsReceita->Text();
        default:
            return twoProducts ? form->edtNmProduto->Text() + " x " + form->edtNmProduto2->Text()
                               : form->edtNmProduto->Text();
        }
    }
};

TEST_P(ChartKinds, SendsTheKindsCallsInOrderAndOpensTheChartTitledWithItsSeriesOn) {
    const KindCase& c = GetParam();
    // Product measures 4 to 7 compare two products. Measure 8 also shows several series, but they
    // are four costs of one product, so it needs no second one.
    const bool twoProducts = c.kind == 5 && c.measure >= 4 && c.measure <= 7;
    // The second product is bought from 17/07/2025 on.
    const QJsonValue start = twoProducts ? QJsonValue("2025-08-01") : kStart;
    const QJsonValue end = twoProducts ? QJsonValue("2025-08-31") : kEnd;
    fillKind(c, twoProducts);
    // Read for every case, but only the expected call of kind 2 uses it.
    const QString leg = form->cdsVooCDTRECHO->AsString();
    const QString operador = host::Login().Operador;
    // Drops what filling the screen recorded, so the comparison below starts with the request
    // itself.
    calls.clear();

    QStringList title;
    QStringList active;
    QStringList titles;
    // The chart is closed and destroyed by the time request returns, so the lambda copies out what
    // the later checks need.
    const bool opened = request([&](TfrmGraficoCusto& chart) {
        title = chart.dchPadrao->Title().Lines();
        active = activeSeries(chart);
        // An untitled series adds an empty string, which keeps titles in step with the active
        // series.
        for (host::TChartSeries* series : chart.dchPadrao->ActiveSeries())
            titles << (series->HasTitle() ? series->Title() : QString());
        EXPECT_EQ(chart.CheckedStyleItem(), chart.mnuGrafLinhas);
    });
    ASSERT_TRUE(opened) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join('\n').toStdString();

    // The calls, each with its arguments in order.
    const std::vector<std::pair<QString, QJsonArray>> expected =
        expectedCalls(c, twoProducts, {start, end}, leg, operador);
    const std::vector<RecordedCall> cost = costCalls();
    // Has to be fatal: the loop below indexes both lists with the same counter and would run past
    // the end of the shorter one.
    ASSERT_EQ(cost.size(), expected.size()) << methods().join(", ").toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cost[i].method, expected[i].first);
        EXPECT_EQ(cost[i].params, expected[i].second) << cost[i].method.toStdString();
    }

    // Title and series.
    const QString range = start == kStart ? "(01/01/2025 - 31/03/2025)" : "(01/08/2025 - 31/08/2025)";
    const QString line1 = expectedTitleLine(c, twoProducts);
    // The title has exactly two lines, the subject and the date range in brackets.
    EXPECT_EQ(title, QStringList({line1, range}));
    EXPECT_EQ(active, c.active);
    if (twoProducts) {
        EXPECT_EQ(titles, QStringList({form->edtNmProduto->Text(), form->edtNmProduto2->Text()}));
    }
    if (c.kind == 5 && c.measure == 8) {
        EXPECT_EQ(titles, QStringList({"Custo de Compra Líquido", "Custo de Compra Bruto",
                                       "Custo Médio Líquido", "Custo Médio Bruto"}));
    }
    EXPECT_EQ(host::Application().Cursor(), host::crDefault);
}

// Covers each kind from 0 to 5, with both recipe variants and the product measures that differ in
// series. Measure 6, for example, compares two products and expects Series11 with Series31, while
// measure 8 expects Series11 to Series14 for one product. The last argument turns the case name
// into the test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ChartKinds,
    ::testing::Values(
        KindCase{"Empresa", 0, 0, true, {"Series1"}}, KindCase{"Companhia", 1, 0, true, {"Series1"}},
        KindCase{"Voo", 2, 0, true, {"Series1"}}, KindCase{"Servico", 3, 0, true, {"Series1"}},
        KindCase{"ReceitaPadraoCom", 4, 0, true, {"Series53"}},
        KindCase{"ReceitaCiaSem", 4, 4, false, {"Series57"}},
        KindCase{"ProdutoMedioLiquido", 5, 0, true, {"Series13"}},
        KindCase{"ProdutoCompraBrutoSem", 5, 3, false, {"Series12"}},
        KindCase{"ProdutoComparativoCompraLiquido", 5, 6, true, {"Series11", "Series31"}},
        KindCase{"ProdutoEntreCustos", 5, 8, true, {"Series11", "Series12", "Series13", "Series14"}}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

class ChartRequest : public ChartTest {};

TEST_F(ChartRequest, NoDataStopsWithTheMessageOnTheStartDateAndOpensNoChart) {
    struct Case {
        int kind;
        QStringList calls;
    };
    // Kind 0 makes a single Get call, while kind 4 would follow its Get with a Set. Together they
    // show that an empty answer stops the request before either path goes on.
    for (const Case& c : {Case{0, {"GetEmpresa"}}, Case{4, {"GetCustoReceita"}}}) {
        host::pickIndex(form->cbbTipoGrafico, c.kind);
        setDates("01/01/2020", "31/01/2020");
        if (c.kind == 4)
            chooseRecipe();
        // Cleared in each round, after the recipe lookup, so the second round cannot pass on the
        // first round's message.
        calls.clear();
        messages.clear();
        // Focus starts elsewhere so that finding it on the start date proves the request moved it;
        // the first round leaves it there.
        form->cbbTipoGrafico->setFocus();
        EXPECT_FALSE(request()) << c.kind;
        EXPECT_EQ(messages.last(), "Não há dados a serem exibidos nesse intervalo de data.");
        EXPECT_EQ(QApplication::focusWidget(), form->depInicial) << c.kind;
        EXPECT_EQ(methods(), c.calls) << "no Set call, no chart screen, no clean-up";
        EXPECT_FALSE(Cli_vtr51401::boIDCriado);
    }
}

// The range ends on 31/03/2025 and the second product is first bought on 17/07/2025, so
// GetCompCusProd comes back without rows after the first product's Get and Set have already run.
TEST_F(ChartRequest, FinalProductWithoutDataStopsAfterTheInitialProductsCalls) {
    host::pickIndex(form->cbbTipoGrafico, 5);
    host::pickIndex(form->cbbTipoProduto, 7);
    setDates("01/01/2025", "31/03/2025");
    chooseProducts(kProduct, kProduct2);
    calls.clear();
    EXPECT_FALSE(request());
    // The list ends at the empty answer: neither SetCompCusProd nor DelCustRec follows, because no
    // chart opened that could be closed.
    EXPECT_EQ(methods(), QStringList({"GetCusProd", "SetCusProd", "GetCompCusProd"}));
    EXPECT_EQ(messages.last(), "Não há dados a serem exibidos nesse intervalo de data.");
    EXPECT_FALSE(form->cdsCusProd->IsEmpty()) << "the initial product's figures stay loaded";
}

// Guards against taking the product from whatever row qryProduto stands on. The two sample
// products have different units, so a mix-up shows in the unit argument as well as in the code.
TEST_F(ChartRequest, ProductCallsSendTheInitialProductEvenWhenTheQueryStandsOnTheFinalOne) {
    host::pickIndex(form->cbbTipoGrafico, 5);
    host::pickIndex(form->cbbTipoProduto, 4);
    setDates("01/08/2025", "31/08/2025");
    chooseProducts(kProduct, kProduct2);
    // The final product's check looked it up in the initial product's query last.
    form->qryProduto->Close();
    // Only the product code changes; the query's other parameters keep the values chooseProducts
    // gave them.
    form->qryProduto->ParamByName("P_CDARVPROD").SetAsString(kProduct2);
    form->qryProduto->Open();
    calls.clear();
    ASSERT_TRUE(request());
    ASSERT_NE(lastCall("GetCusProd"), nullptr);
    EXPECT_EQ(lastCall("GetCusProd")->params[0], QJsonValue(kProduct));
    EXPECT_EQ(lastCall("SetCusProd")->params[2], QJsonValue(kProduct));
    EXPECT_EQ(lastCall("SetCusProd")->params[4], QJsonValue("KG"));
    EXPECT_EQ(lastCall("GetCompCusProd")->params[0], QJsonValue(kProduct2));
    EXPECT_EQ(lastCall("SetCompCusProd")->params[4], QJsonValue("UN"));
}

// Every active series' points against the dataset the Set answer filled: same days, same figures, and a
// gap (null) wherever the server has no figure.
void expectSeriesShowTheDataset(TfrmGraficoCusto& chart, const host::TClientDataSet& dataSet, int& nulls) {
    const evolcusto::server::DataPacket packet = dataSet.packet();
    for (host::TChartSeries* series : chart.dchPadrao->ActiveSeries()) {
        // Each series names the dataset column it plots, so the figures are matched by column name
        // rather than by series position.
        const int column = packet.fieldIndex(series->YValueSource());
        ASSERT_GE(column, 0) << series->Name().toStdString();
        const host::TChartPoints& points = series->Points();
        // Fatal, because the loop uses one index for both the points and the rows.
        ASSERT_EQ(points.Count(), packet.rows.size()) << series->Name().toStdString();
        for (int i = 0; i < points.Count(); ++i) {
            const QVariant value = packet.rows[i][column];
            EXPECT_EQ(points.Label(i),
                      packet.rows[i][packet.fieldIndex("DTCUSTOAP")].toDate().toString("dd/MM/yyyy"));
            if (value.isNull()) {
                EXPECT_TRUE(points.IsNull(i)) << series->Name().toStdString() << " " << i;
                // Adds up over every active series, so a day without figures in eight series
                // counts eight times. The caller sets the counter to zero first.
                ++nulls;
            } else {
                EXPECT_DOUBLE_EQ(points.Y(i), value.toDouble()) << series->Name().toStdString() << " " << i;
            }
        }
    }
}

// Uses the measures that show the most series at once, eight for the recipe and four for the
// product, so that one request for each kind checks many columns.
TEST_F(ChartRequest, RecipeAndProductChartsPlotTheServersFiguresWithGapsAndScaleTheAxisToThem) {
    struct Case {
        int kind;
        int measure;
        int activeCount;
        const char* start;
        const char* end;
    };
    // The recipe's last component is first bought on 03/03/2025: its figures before that are null.
    for (const Case& c :
         {Case{4, 8, 8, "01/02/2025", "31/03/2025"}, Case{5, 8, 4, "01/07/2025", "31/07/2025"}}) {
        host::pickIndex(form->cbbTipoGrafico, c.kind);
        if (c.kind == 4) {
            // Picked before the airline and manual are filled, the same order as in fillKind.
            host::pickIndex(form->cbbTipoReceita, c.measure);
            chooseAirline();
            chooseManual();
            chooseRecipe("4010020001");
        } else {
            host::pickIndex(form->cbbTipoProduto, c.measure);
            // Leaves the second product out, as measure 8 charts one product only.
            chooseProducts(kProduct2);
        }
        setDates(c.start, c.end);
        calls.clear();
        int nulls = 0;
        ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) {
            // A failed ASSERT returns from the lambda only; request still closes the chart, so the
            // modal wait ends.
            ASSERT_EQ(chart.dchPadrao->ActiveSeries().size(), c.activeCount);
            const host::TClientDataSet& data = c.kind == 4 ? *form->cdsCustoReceita : *form->cdsCusProd;
            expectSeriesShowTheDataset(chart, data, nulls);
            // The axis holds the values shown, by the axis rule.
            double low = 0, high = 0;
            bool any = false;
            // The first series with a range sets both limits and the others widen them. Starting
            // from the zeros instead would pin low at 0 whenever all costs are positive. A series
            // for which YRange returns false is skipped.
            for (host::TChartSeries* s : chart.dchPadrao->ActiveSeries()) {
                double l = 0, h = 0;
                if (s->Points().YRange(l, h)) {
                    low = any ? std::min(low, l) : l;
                    high = any ? std::max(high, h) : h;
                    any = true;
                }
            }
            ASSERT_TRUE(any);
            const Cli_vtr51401::CostAxisBounds bounds = Cli_vtr51401::ScaleCostAxis(low, high);
            EXPECT_EQ(chart.dchPadrao->LeftAxis().Minimum(), bounds.minimum);
            EXPECT_EQ(chart.dchPadrao->LeftAxis().Maximum(), bounds.maximum);
            // A fixed figure beside the two computed ones, so the check does not rest on
            // ScaleCostAxis alone.
            EXPECT_GT(chart.dchPadrao->LeftAxis().Maximum(), 8000);
        })) << messages.texts().join('\n').toStdString();
        // Only the recipe round must contain gaps; the product round compares any it has without
        // requiring them.
        if (c.kind == 4) {
            EXPECT_GT(nulls, 0) << "days before a component's first purchase have no figure";
        }
    }
}

// For these kinds the points are shared, so reading the first series is enough to know the values
// of them all. The two 90s are unrelated: one is the number of series, the other the days from
// January to March 2025, 31 + 28 + 31.
TEST_F(ChartRequest, KindsZeroToThreePutOneBluePointPerRecordIntoAll90SeriesAndScaleTheAxis) {
    host::pickIndex(form->cbbTipoGrafico, 0);
    setDates("01/01/2025", "31/03/2025");
    ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) {
        host::TDBChart& dch = *chart.dchPadrao;
        ASSERT_EQ(dch.SeriesCount(), 90);
        // The dataset is already closed while the chart is open, so the number of points is
        // checked against the days of the range and not against the records.
        const int records = form->cdsEmpresa->RecordCount();
        EXPECT_EQ(records, 0) << "kind 0 closes cdsEmpresa after the loop";
        const host::TChartPoints& first = dch.Series(0)->Points();
        ASSERT_EQ(first.Count(), 90); // one per day of the range
        EXPECT_EQ(first.Label(0), "01/01/2025");
        EXPECT_EQ(first.Label(89), "31/03/2025");
        // Starts from the first point rather than zero, so that low is a cost really plotted.
        double low = first.Y(0), high = first.Y(0);
        for (int i = 0; i < dch.SeriesCount(); ++i) {
            EXPECT_EQ(dch.Series(i)->SharedPoints(), dch.Series(0)->SharedPoints())
                << "one shared set of points";
            EXPECT_EQ(dch.Series(i)->Points().UniformColor(), QColor(0, 0, 255));
        }
        for (int i = 0; i < first.Count(); ++i) {
            low = std::min(low, first.Y(i));
            high = std::max(high, first.Y(i));
        }
        const Cli_vtr51401::CostAxisBounds bounds = Cli_vtr51401::ScaleCostAxis(low, high);
        EXPECT_EQ(dch.LeftAxis().Minimum(), bounds.minimum);
        EXPECT_EQ(dch.LeftAxis().Maximum(), bounds.maximum);
        EXPECT_EQ(dch.LeftAxis().Minimum(), 0);
        // Spells out the rule's result: a highest cost of 120.5 would give a maximum of
        // ceil(8120.5), which is 8121.
        EXPECT_EQ(dch.LeftAxis().Maximum(), std::ceil(high + 8000));
    }));
}

TEST_F(ChartRequest, SetAnswersReplaceTheDatasetsAndTwoRequestsBuildTwoScreens) {
    host::pickIndex(form->cbbTipoGrafico, 4);
    setDates("01/01/2025", "31/03/2025");
    chooseRecipe();
    // A QPointer turns null when its object is destroyed, which lets the test look at the screens
    // after they are gone without touching freed memory.
    QList<QPointer<TfrmGraficoCusto>> screens;
    for (int i = 0; i < 2; ++i) {
        // Each round looks only at its own calls, so the packet compared below cannot come from
        // the round before.
        calls.clear();
        ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) { screens << &chart; }));
        const RecordedCall* set = lastCall("SetCustoReceita");
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->params[0], lastCall("GetCustoReceita")->result) << "the packet just received";
        // The dataset must hold the Set answer and no longer the Get answer, since the chart plots
        // from it.
        EXPECT_EQ(form->cdsCustoReceita->packet(), evolcusto::server::packetFromJson(set->result));
        EXPECT_EQ(methods().last(), "DelCustRec");
    }
    // Two entries show that inspect ran once per request; both must be null because request lets
    // pending deletions finish before it returns.
    ASSERT_EQ(screens.size(), 2);
    EXPECT_TRUE(screens[0].isNull());
    EXPECT_TRUE(screens[1].isNull());
}

// The failure is provoked from inside the open chart, after its costs were fetched with a valid
// branch, so only the clean-up call is affected.
TEST_F(ChartRequest, FailedCleanUpIsShownAfterTheScreenIsGoneAndTheNextRequestStillWorks) {
    host::pickIndex(form->cbbTipoGrafico, 0);
    setDates("01/01/2025", "31/01/2025");
    QPointer<TfrmGraficoCusto> first;
    int shownWhileClosing = -1;
    ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) {
        first = &chart;
        // A branch the server refuses, so that DelCustRec fails.
        form->edtCdFilial->SetText("12");
        // Closes here rather than leaving it to request, so that messages can be counted right
        // after Close. request then calls Close a second time, and the single message expected
        // below shows that this does not repeat the clean-up error.
        chart.Close();
        shownWhileClosing = messages.count();
    }));
    EXPECT_EQ(shownWhileClosing, 0) << "nothing shown while the screen was there";
    // Lets queued events run, so an error report put off until after closing has appeared before
    // the count.
    QCoreApplication::processEvents();
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(Cli_vtr51401::boIDCriado);
    ASSERT_EQ(messages.count(), 1);
    // The failed call is recorded too, and its \"12\" shows that the branch is read when the chart
    // closes, not when it was requested.
    EXPECT_EQ(lastCall("DelCustRec")->params, QJsonArray({"12", "0000000000"}));
    EXPECT_EQ(host::Application().Cursor(), host::crDefault);

    // Puts the valid branch back; the second request proves that the failure left no state that
    // blocks a new chart.
    form->edtCdFilial->SetText(kBranch);
    messages.clear();
    EXPECT_TRUE(request());
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ChartRequest, ClosingAfterTheFilterScreenWentSaysTheCostsWereNotDeleted) {
    host::pickIndex(form->cbbTipoGrafico, 0);
    setDates("01/01/2025", "31/01/2025");
    calls.clear();
    ASSERT_TRUE(request([&](TfrmGraficoCusto& chart) {
        // The filter screen goes first, while the chart is still modal. form must not be used
        // after this point.
        form->Close();
        chart.Close();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(lastCall("DelCustRec"), nullptr) << "no call through a screen that is gone";
    // Comparing the whole list also proves that the notice appears once, although request closes
    // the chart again after inspect.
    EXPECT_EQ(messages.texts(), QStringList({"Os custos do gráfico não foram apagados no servidor: a tela "
                                             "\"Evolução de Custo\" já não está aberta."}));
}

TEST_F(ChartRequest, HourglassWhileBuildingNormalPointerWhileOpenDefaultAfterAndAfterAFailure) {
    host::pickIndex(form->cbbTipoGrafico, 1);
    setDates("01/01/2025", "31/01/2025");
    chooseAirline();
    chooseManual();
    // Both starting values differ from the expected ones, so the checks fail if inspect never runs
    // or no override cursor is set.
    host::TCursor whileOpen = host::crDefault;
    Qt::CursorShape pointer = Qt::BlankCursor;
    ASSERT_TRUE(request([&](TfrmGraficoCusto&) {
        whileOpen = host::Application().Cursor();
        pointer = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BlankCursor;
    }));
    // Two separate things are checked: the application's own cursor value stays at the hourglass
    // while the chart is open, yet the pointer the user sees is overridden with the normal arrow.
    EXPECT_EQ(whileOpen, host::crHourGlass);
    EXPECT_EQ(pointer, Qt::ArrowCursor);
    EXPECT_EQ(host::Application().Cursor(), host::crDefault);

    // Building the chart screen fails without its filter screen: the hourglass does not stay.
    closeAllScreens();
    messages.clear();
    // Called directly because the screen with the chart button is closed. The error has to end in
    // one message, not in an exception reaching the test.
    CriaGraficoCusto();
    EXPECT_EQ(host::Application().Cursor(), host::crDefault);
    EXPECT_FALSE(Cli_vtr51401::boIDCriado);
    EXPECT_EQ(messages.count(), 1);
    // No partly built chart may stay registered, just as boIDCriado must be false, or a later
    // request could take it for an open one.
    EXPECT_EQ(host::Application().findForm("frmGraficoCusto"), nullptr);
}

} // namespace
} // namespace moduletest
