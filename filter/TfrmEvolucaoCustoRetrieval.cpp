// The chart button: every entry check, then the cost series of the chosen kind from the cost server into
// the cost datasets, then the chart screen. The server calls run without the wait animation; a failure of
// a call ends the request with the server's or the transport's message and no chart screen.

#include "filter/TfrmEvolucaoCusto.h"

#include "host/services/LoginValues.h"
#include "host/services/MessageSink.h"
#include "host/services/Routines.h"

// The module's exported procedure that shows a new chart screen modally; the filter screen calls it by
// name as its last step, as the host calls IniProc.
extern "C" void CriaGraficoCusto();

namespace Cli_vtr51400 {

namespace host = evolcusto::host;

namespace {

// Picture type of the product codes.
constexpr int kPictProduto = 0;

// The load step: the answer through CheckResultServ into the dataset.
void load(host::TClientDataSet* dataSet, const QVariant& answer) {
    dataSet->SetData(host::CheckResultServ(answer, true, 0));
}

} // namespace

void TfrmEvolucaoCusto::noDataCheck(host::TClientDataSet* dataSet) {
    if (!dataSet->IsEmpty())
        return;
    depInicial->setFocus(Qt::OtherFocusReason);
    host::MensErro(msgPadrao->Msg(QStringLiteral("NaoDados")), true);
}

void TfrmEvolucaoCusto::reopenProduct(host::TADOIBQuery* query, const QString& code) {
    query->Close();
    query->ParamByName(QStringLiteral("P_TCDARVPROD")).Clear();
    query->ParamByName(QStringLiteral("P_CDARVPROD")).SetAsString(code);
    query->ParamByName(QStringLiteral("CDNVPRODUTO"))
        .SetAsString(QString::number(host::DBPictObj(kPictProduto).GetTtNiveis()));
    query->Open();
}

void TfrmEvolucaoCusto::sbtGraficoClick() {
    runFinalChecks();
    Vd_Periodo();

    evolcusto::server::RdmEvolCusto& server = netEvolCusto->AppServer();
    const QString filial = edtCdFilial->Text();
    const QDate inicial = depInicial->GetDate();
    const QDate final = depFinal->GetDate();
    const bool comAproveitamento = rbtCom->Checked();

    // The first call of every kind: its answer into the dataset, which must hold a record.
    auto loadWithData = [this](host::TClientDataSet* dataSet, const QVariant& answer) {
        load(dataSet, answer);
        noDataCheck(dataSet);
    };
    // The kinds read by one call: the dataset is left on its first record for the chart.
    auto loadFromFirst = [&](host::TClientDataSet* dataSet, const QVariant& answer) {
        loadWithData(dataSet, answer);
        dataSet->First();
    };

    switch (chartKind()) {
    case ChartKind::Empresa:
        loadFromFirst(cdsEmpresa, server.GetEmpresa(filial, inicial, final));
        break;
    case ChartKind::Companhia:
        loadFromFirst(cdsCustoCiaMa,
                      server.GetCustoCiaMa(qryCompanhiaCDCIA->AsString(), qryManualCiaCDMANCIA->AsString(),
                                           inicial, final, filial));
        break;
    case ChartKind::Voo:
        loadFromFirst(cdsServicoVooMa, server.GetServicoVooMa(qryCompanhiaCDCIA->AsString(), edtNrVoo->Text(),
                                                              cdsVooCDTRECHO->AsString(), inicial, final,
                                                              qryManualCiaCDMANCIA->AsString(), filial));
        break;
    case ChartKind::Servico:
        loadFromFirst(cdsCustoSeMa,
                      server.GetCustoSeMa(medCdServico->Text(), qryCompanhiaCDCIA->AsString(),
                                          qryManualCiaCDMANCIA->AsString(), inicial, final, filial));
        break;
    case ChartKind::Receita: {
        loadWithData(cdsCustoReceita, server.GetCustoReceita(filial, inicial, final));
        // The airline's own compositions ("(Cia)") need the airline and manual the user chose; without an
        // airline field the server costs the standard compositions only.
        const bool comCompanhia = edtSgCia->isEnabled();
        load(cdsCustoReceita, server.SetCustoReceita(
                                  cdsCustoReceita->Data(), filial, cdsReceitaCDPRODUTO->AsString(),
                                  cdsCustoReceitaDTCUSTOAP->AsDateTime(), host::Login().Operador,
                                  comAproveitamento, comCompanhia ? qryCompanhiaCDCIA->AsString() : QString(),
                                  comCompanhia ? qryManualCiaCDMANCIA->AsString() : QString()));
        break;
    }
    case ChartKind::Produto:
        // The checks may have left the product query on the final product: the initial one is read again.
        reopenProduct(qryProduto, medCdProduto->Text());
        loadWithData(cdsCusProd, server.GetCusProd(qryProdutoCDPRODUTO->AsString(), inicial, final, filial));
        load(cdsCusProd, server.SetCusProd(cdsCusProd->Data(), filial, qryProdutoCDPRODUTO->AsString(),
                                           cdsCusProdDTCUSTOAP->AsDateTime(), qryProdutoSGUNIDADE->AsString(),
                                           comAproveitamento));

        if (comparesTwoProducts(productMeasure())) {
            reopenProduct(qryProduto2, medCdProduto2->Text());
            loadWithData(cdsCompCusProd,
                         server.GetCompCusProd(qryProduto2CDPRODUTO->AsString(), inicial, final, filial));
            load(cdsCompCusProd,
                 server.SetCompCusProd(cdsCompCusProd->Data(), filial, qryProduto2CDPRODUTO->AsString(),
                                       cdsCompCusProdDTCUSTOAP->AsDateTime(),
                                       qryProduto2SGUNIDADE->AsString(), comAproveitamento));
        }
        break;
    }

    CriaGraficoCusto();
}

} // namespace Cli_vtr51400
