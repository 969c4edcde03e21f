/*
 * Drives the filter screen the way a user would, so that chart requests can be tested against the
 * real server. SetUp installs an observer that appends server calls to the calls vector, then
 * opens the screen. The choose helpers type a code, run the matching lookup so its dataset stands
 * on the chosen row, and copy the name found into the screen. Later lookups read the airline row,
 * so chooseAirline has to come before chooseManual and chooseFlight. request then clicks the chart
 * button, and costCalls, methods and lastCall read back what was recorded.
 */
#include "ChartFixture.h"

#include "host/controls/ControlAccess.h"
#include "host/services/Routines.h"
#include "server/RdmEvolCusto.h"

#include <QTimer>

namespace moduletest {

namespace host = evolcusto::host;

void ChartTest::SetUp() {
    ScreenTest::SetUp();
    // The observer holds this fixture's address, so it must not outlive the fixture; TearDown
    // replaces it with an empty one. It is installed before the screen opens, so calls made during
    // opening are recorded too.
    evolcusto::server::RdmEvolCusto::setCallObserver(
        [this](const QString& method, const QJsonArray& params, const QJsonValue& result) {
            calls.push_back({method, params, result});
        });
    form = openFilterScreen();
    // A fatal failure in SetUp keeps the test body from running, so tests can use form without
    // checking it.
    ASSERT_NE(form, nullptr);
}

void ChartTest::TearDown() {
    evolcusto::server::RdmEvolCusto::setCallObserver({});
    ScreenTest::TearDown();
}

void ChartTest::setDates(const QString& start, const QString& end) {
    form->depInicial->SetText(start);
    form->depFinal->SetText(end);
}

void ChartTest::chooseAirline(const char* sgCia) {
    form->edtSgCia->SetText(QLatin1String(sgCia));
    host::TADOIBQuery* q = form->qryCompanhia;
    q->Close();
    q->ParamByName(QStringLiteral("P_CDFILIAL")).SetAsString(QLatin1String(kBranch));
    q->ParamByName(QStringLiteral("P_SGCIA")).SetAsString(QLatin1String(sgCia));
    q->ParamByName(QStringLiteral("P_TSGCIA")).SetAsString(QString());
    q->Open();
    // ASSERT leaves only this helper, not the calling test, which goes on with the name field
    // unfilled.
    ASSERT_FALSE(q->IsEmpty()) << sgCia;
    form->edtNmCia->SetText(form->qryCompanhiaNMCIA->AsString());
}

void ChartTest::chooseManual(const char* manual) {
    form->edtManual->SetText(QLatin1String(manual));
    host::TADOIBQuery* q = form->qryManualCia;
    q->Close();
    // The airline code comes from the current row of qryCompanhia, not from the typed text.
    q->ParamByName(QStringLiteral("P_CDCIA")).SetAsString(form->qryCompanhiaCDCIA->AsString());
    q->ParamByName(QStringLiteral("P_CDMANCIA")).SetAsString(QLatin1String(manual));
    q->ParamByName(QStringLiteral("P_TCDMANCIA")).SetAsString(QString());
    q->ParamByName(QStringLiteral("P_CDFILIAL")).SetAsString(QLatin1String(kBranch));
    q->Open();
    ASSERT_FALSE(q->IsEmpty()) << manual;
    form->edtDsManual->SetText(form->qryManualCiaDSMANUAL->AsString());
}

void ChartTest::chooseFlight(const char* flight) {
    form->edtNrVoo->SetText(QLatin1String(flight));
    form->cdsVoo->SetData(host::CheckResultServ(
        form->netEvolCusto->AppServer().GetVoo(QLatin1String(flight), QLatin1String(kBranch),
                                               form->qryCompanhiaCDCIA->AsString()),
        true));
    ASSERT_FALSE(form->cdsVoo->IsEmpty()) << flight;
    form->edtTrecho->SetText(form->cdsVooTRECHO->AsString());
}

void ChartTest::chooseService(const char* service) {
    form->medCdServico->SetText(QLatin1String(service));
    // No lookup runs here: the name is fixed text, and the expected chart title for kind 3 repeats
    // it.
    form->edtDsServico->SetText(QStringLiteral("Refeição Quente Econômica"));
}

void ChartTest::chooseRecipe(const char* recipe) {
    form->medCdReceita->SetText(QLatin1String(recipe));
    const QString levels = QString::number(host::DBPictObj(0).GetTtNiveis());
    form->cdsReceita->SetData(host::CheckResultServ(
        form->netEvolCusto->AppServer().GetReceita(levels, QLatin1String(recipe), QString()), true));
    ASSERT_FALSE(form->cdsReceita->IsEmpty()) << recipe;
    form->edtDsReceita->SetText(form->cdsReceitaNMPRODUTO->AsString());
}

void ChartTest::chooseProducts(const char* first, const char* second) {
    // The ASSERT inside returns from the lambda alone, so a failed first product does not stop the
    // second from being looked up.
    auto choose = [](host::TMaskEdit* code, host::TEdit* name, host::TADOIBQuery* q, const char* product) {
        code->SetText(QLatin1String(product));
        q->Close();
        q->ParamByName(QStringLiteral("P_CDARVPROD")).SetAsString(QLatin1String(product));
        q->ParamByName(QStringLiteral("P_TCDARVPROD")).SetAsString(QString());
        q->ParamByName(QStringLiteral("CDNVPRODUTO")).SetAsString(QStringLiteral("4"));
        q->Open();
        ASSERT_FALSE(q->IsEmpty()) << product;
        name->SetText(q->FieldByName(QStringLiteral("NMPRODUTO"))->AsString());
    };
    choose(form->medCdProduto, form->edtNmProduto, form->qryProduto, first);
    if (second)
        choose(form->medCdProduto2, form->edtNmProduto2, form->qryProduto2, second);
}

bool ChartTest::request(const std::function<void(Cli_vtr51401::TfrmGraficoCusto&)>& inspect) {
    bool opened = false;
    // The server calls wait in local loops before the chart screen exists: look until it is modal.
    QTimer poll;
    // The click below does not return while the chart is modal, so a timer has to do the
    // inspecting and closing from inside that wait.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Cli_vtr51401::TfrmGraficoCusto* chart = Cli_vtr51401::frmGraficoCusto;
        if (!Cli_vtr51401::boIDCriado || !chart || !chart->IsModal())
            return;
        // Stopped before inspect runs, because inspect may process events and a further tick would
        // enter it again.
        poll.stop();
        opened = true;
        if (inspect)
            inspect(*chart);
        chart->Close();
    });
    poll.start();
    host::clickControl(form->sbtGrafico);
    // Still running when no chart opened, for example after a no-data message.
    poll.stop();
    processDeferredDeletes();
    return opened;
}

std::vector<RecordedCall> ChartTest::costCalls() const {
    static const QStringList lists{"GetVoo", "GetServico", "GetReceita"};
    std::vector<RecordedCall> cost;
    for (const RecordedCall& call : calls)
        if (!lists.contains(call.method))
            cost.push_back(call);
    return cost;
}

QStringList ChartTest::methods() const {
    QStringList names;
    for (const RecordedCall& call : costCalls())
        names << call.method;
    return names;
}

const RecordedCall* ChartTest::lastCall(const QString& method) const {
    // Searches from the newest call back. The pointer returned points into calls, so clearing the
    // vector or recording another call invalidates it.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->method == method)
            return &*it;
    return nullptr;
}

QStringList activeSeries(Cli_vtr51401::TfrmGraficoCusto& chart) {
    QStringList names;
    for (evolcusto::host::TChartSeries* series : chart.dchPadrao->ActiveSeries())
        names << series->Name();
    return names;
}

} // namespace moduletest
