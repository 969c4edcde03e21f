// The filter screen's lookups. Before a list opens, its button's OnBeforePesq (re)loads the list: the five
// query lists with the all-rows parameter set to "T", the three server lists under the wait animation.
// After the pick, OnAfterPesq writes the row's code first and its description second: the code's change
// handler empties the description (and, for the airline, its dependants), so the other order would lose it.
// The lists stay on the picked row; the manual, flight and service lists and the cost retrieval read the
// airline's CDCIA from qryCompanhia's current row.

#include "filter/TfrmEvolucaoCusto.h"

#include "host/services/Routines.h"
#include "host/services/ShowAvi.h"

namespace Cli_vtr51400 {

namespace {

// The wait animation of the server lists and of the flight and recipe checks.
constexpr int kLookupAnimation = 6;
const QString kAll = QStringLiteral("T");

} // namespace

void TfrmEvolucaoCusto::btpFilialBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    qryFilial->Close();
    qryFilial->ParamByName(QStringLiteral("P_CDFILIAL")).Clear();
    qryFilial->ParamByName(QStringLiteral("P_TCDFILIAL")).AsString(kAll);
    qryFilial->Open();
}

void TfrmEvolucaoCusto::btpFilialAfterPesq() {
    edtCdFilial->SetText(qryFilialCDFILIAL->AsString());
    edtNmFilial->SetText(qryFilialNMFILIAL->AsString());
}

void TfrmEvolucaoCusto::sbtCompanhiaBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    qryCompanhia->Close();
    qryCompanhia->ParamByName(QStringLiteral("P_TSGCIA")).AsString(kAll);
    qryCompanhia->ParamByName(QStringLiteral("P_SGCIA")).Clear();
    qryCompanhia->ParamByName(QStringLiteral("P_CDFILIAL")).AsString(edtCdFilial->Text());
    qryCompanhia->Open();
}

void TfrmEvolucaoCusto::sbtCompanhiaAfterPesq() {
    edtSgCia->SetText(qryCompanhiaSGCIA->AsString());
    edtNmCia->SetText(qryCompanhiaNMCIA->AsString());
}

void TfrmEvolucaoCusto::btnManualBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    qryManualCia->Close();
    qryManualCia->ParamByName(QStringLiteral("P_CDFILIAL")).AsString(edtCdFilial->Text());
    qryManualCia->ParamByName(QStringLiteral("P_CDCIA")).AsString(qryCompanhiaCDCIA->AsString());
    qryManualCia->ParamByName(QStringLiteral("P_CDMANCIA")).AsString(QString());
    qryManualCia->ParamByName(QStringLiteral("P_TCDMANCIA")).AsString(kAll);
    qryManualCia->Open();
}

void TfrmEvolucaoCusto::btnManualAfterPesq() {
    edtManual->SetText(qryManualCiaCDMANCIA->AsString());
    edtDsManual->SetText(qryManualCiaDSMANUAL->AsString());
}

void TfrmEvolucaoCusto::sbtVooBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    // A failed call is reported and stops the lookup, like the other server lists: the legs still held
    // may belong to another airline and must not be offered as the current list.
    const evolcusto::host::WaitAnimationScope wait(kLookupAnimation);
    const QVariant answer =
        netEvolCusto->AppServer().GetVoo(kAll, edtCdFilial->Text(), qryCompanhiaCDCIA->AsString());
    cdsVoo->SetData(evolcusto::host::CheckResultServ(answer, true, 0));
}

void TfrmEvolucaoCusto::sbtVooAfterPesq() {
    edtNrVoo->SetText(cdsVooNRVOO->AsString());
    edtTrecho->SetText(cdsVooTRECHO->AsString());
}

void TfrmEvolucaoCusto::sbtServicoBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    const evolcusto::host::WaitAnimationScope wait(kLookupAnimation);
    const QVariant answer =
        netEvolCusto->AppServer().GetServico(qryCompanhiaCDCIA->AsString(), QString(), kAll);
    cdsServico->SetData(evolcusto::host::CheckResultServ(answer, true, 0));
}

void TfrmEvolucaoCusto::sbtServicoAfterPesq() {
    medCdServico->SetText(cdsServicoCDPRODUTO->AsString());
    edtDsServico->SetText(cdsServicoNMPRODUTO->AsString());
}

void TfrmEvolucaoCusto::sbtReceitaBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    const evolcusto::host::WaitAnimationScope wait(kLookupAnimation);
    const QVariant answer = netEvolCusto->AppServer().GetReceita(productLevels(), QString(), kAll);
    cdsReceita->SetData(evolcusto::host::CheckResultServ(answer, true, 0));
}

void TfrmEvolucaoCusto::sbtReceitaAfterPesq() {
    medCdReceita->SetText(cdsReceitaCDARVPROD->AsString());
    edtDsReceita->SetText(cdsReceitaNMPRODUTO->AsString());
}

void TfrmEvolucaoCusto::sbtProdutoBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    // Only products of the last level, whatever their tree group.
    qryProduto->Close();
    qryProduto->ParamByName(QStringLiteral("P_TCDARVPROD")).AsString(kAll);
    qryProduto->ParamByName(QStringLiteral("P_CDARVPROD")).Clear();
    qryProduto->ParamByName(QStringLiteral("CDNVPRODUTO")).AsString(productLevels());
    qryProduto->Open();
}

void TfrmEvolucaoCusto::sbtProdutoAfterPesq() {
    // The initial product as its tree code, the final one (below) as its product code.
    medCdProduto->SetText(qryProdutoCDARVPROD->AsString());
    edtNmProduto->SetText(qryProdutoNMPRODUTO->AsString());
}

void TfrmEvolucaoCusto::sbtProduto2BeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    qryProduto2->Close();
    qryProduto2->ParamByName(QStringLiteral("P_TCDARVPROD")).AsString(kAll);
    qryProduto2->ParamByName(QStringLiteral("P_CDARVPROD")).Clear();
    qryProduto2->ParamByName(QStringLiteral("CDNVPRODUTO")).AsString(productLevels());
    qryProduto2->Open();
}

void TfrmEvolucaoCusto::sbtProduto2AfterPesq() {
    medCdProduto2->SetText(qryProduto2CDPRODUTO->AsString());
    edtNmProduto2->SetText(qryProduto2NMPRODUTO->AsString());
}

} // namespace Cli_vtr51400
