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

const QString kAll = QStringLiteral("T");

} // namespace

void TfrmEvolucaoCusto::openProductQuery(evolcusto::host::TADOIBQuery* query,
                                         const std::optional<QString>& code) {
    query->Close();
    if (!code) {
        query->ParamByName(QStringLiteral("P_TCDARVPROD")).SetAsString(kAll);
        query->ParamByName(QStringLiteral("P_CDARVPROD")).Clear();
    } else {
        query->ParamByName(QStringLiteral("P_TCDARVPROD")).Clear();
        query->ParamByName(QStringLiteral("P_CDARVPROD")).SetAsString(*code);
    }
    query->ParamByName(QStringLiteral("CDNVPRODUTO")).SetAsString(productLevels());
    query->Open();
}

void TfrmEvolucaoCusto::btpFilialBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    qryFilial->Close();
    qryFilial->ParamByName(QStringLiteral("P_CDFILIAL")).Clear();
    qryFilial->ParamByName(QStringLiteral("P_TCDFILIAL")).SetAsString(kAll);
    qryFilial->Open();
}

void TfrmEvolucaoCusto::btpFilialAfterPesq() {
    edtCdFilial->SetText(qryFilialCDFILIAL->AsString());
    edtNmFilial->SetText(qryFilialNMFILIAL->AsString());
}

void TfrmEvolucaoCusto::sbtCompanhiaBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    qryCompanhia->Close();
    qryCompanhia->ParamByName(QStringLiteral("P_TSGCIA")).SetAsString(kAll);
    qryCompanhia->ParamByName(QStringLiteral("P_SGCIA")).Clear();
    qryCompanhia->ParamByName(QStringLiteral("P_CDFILIAL")).SetAsString(edtCdFilial->Text());
    qryCompanhia->Open();
}

void TfrmEvolucaoCusto::sbtCompanhiaAfterPesq() {
    edtSgCia->SetText(qryCompanhiaSGCIA->AsString());
    edtNmCia->SetText(qryCompanhiaNMCIA->AsString());
}

void TfrmEvolucaoCusto::btnManualBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    qryManualCia->Close();
    qryManualCia->ParamByName(QStringLiteral("P_CDFILIAL")).SetAsString(edtCdFilial->Text());
    qryManualCia->ParamByName(QStringLiteral("P_CDCIA")).SetAsString(qryCompanhiaCDCIA->AsString());
    qryManualCia->ParamByName(QStringLiteral("P_CDMANCIA")).SetAsString(QString());
    qryManualCia->ParamByName(QStringLiteral("P_TCDMANCIA")).SetAsString(kAll);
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
    cdsVoo->SetData(evolcusto::host::CheckResultServ(answer, true));
}

void TfrmEvolucaoCusto::sbtVooAfterPesq() {
    edtNrVoo->SetText(cdsVooNRVOO->AsString());
    edtTrecho->SetText(cdsVooTRECHO->AsString());
}

void TfrmEvolucaoCusto::sbtServicoBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    const evolcusto::host::WaitAnimationScope wait(kLookupAnimation);
    const QVariant answer =
        netEvolCusto->AppServer().GetServico(qryCompanhiaCDCIA->AsString(), QString(), kAll);
    cdsServico->SetData(evolcusto::host::CheckResultServ(answer, true));
}

void TfrmEvolucaoCusto::sbtServicoAfterPesq() {
    medCdServico->SetText(cdsServicoCDPRODUTO->AsString());
    edtDsServico->SetText(cdsServicoNMPRODUTO->AsString());
}

void TfrmEvolucaoCusto::sbtReceitaBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    const evolcusto::host::WaitAnimationScope wait(kLookupAnimation);
    const QVariant answer = netEvolCusto->AppServer().GetReceita(productLevels(), QString(), kAll);
    cdsReceita->SetData(evolcusto::host::CheckResultServ(answer, true));
}

void TfrmEvolucaoCusto::sbtReceitaAfterPesq() {
    medCdReceita->SetText(cdsReceitaCDARVPROD->AsString());
    edtDsReceita->SetText(cdsReceitaNMPRODUTO->AsString());
}

void TfrmEvolucaoCusto::sbtProdutoBeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    // Only products of the last level, whatever their tree group.
    openProductQuery(qryProduto, std::nullopt);
}

void TfrmEvolucaoCusto::sbtProdutoAfterPesq() {
    // The initial product as its tree code, the final one (below) as its product code.
    medCdProduto->SetText(qryProdutoCDARVPROD->AsString());
    edtNmProduto->SetText(qryProdutoNMPRODUTO->AsString());
}

void TfrmEvolucaoCusto::sbtProduto2BeforePesq(QObject* /*Sender*/, bool& /*CanSearch*/) {
    openProductQuery(qryProduto2, std::nullopt);
}

void TfrmEvolucaoCusto::sbtProduto2AfterPesq() {
    medCdProduto2->SetText(qryProduto2CDPRODUTO->AsString());
    edtNmProduto2->SetText(qryProduto2NMPRODUTO->AsString());
}

} // namespace Cli_vtr51400
