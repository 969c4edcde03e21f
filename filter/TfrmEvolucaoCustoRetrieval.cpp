// The chart button: every entry check, then the cost series of the chosen kind from the cost server into
// the cost datasets, then the chart screen, opened with the request built from them. The server calls run
// without the wait animation; a failure of a call ends the request with the server's or the transport's
// message and no chart screen.

#include "filter/TfrmEvolucaoCusto.h"

#include "host/services/Exceptions.h"
#include "host/services/LoginValues.h"
#include "host/services/MessageSink.h"
#include "host/services/Routines.h"

#include <QPointer>

#include <algorithm>

namespace Cli_vtr51400 {

namespace host = evolcusto::host;

namespace {

// The load step: the answer through CheckResultServ into the dataset.
void load(host::TClientDataSet* dataSet, const QVariant& answer) {
    dataSet->SetData(host::CheckResultServ(answer, true));
}

} // namespace

void TfrmEvolucaoCusto::noDataCheck(host::TClientDataSet* dataSet) {
    if (!dataSet->IsEmpty())
        return;
    depInicial->setFocus(Qt::OtherFocusReason);
    host::MensErro(msgPadrao->Msg(QStringLiteral("NaoDados")), true);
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
        openProductQuery(qryProduto, medCdProduto->Text());
        loadWithData(cdsCusProd, server.GetCusProd(qryProdutoCDPRODUTO->AsString(), inicial, final, filial));
        load(cdsCusProd, server.SetCusProd(cdsCusProd->Data(), filial, qryProdutoCDPRODUTO->AsString(),
                                           cdsCusProdDTCUSTOAP->AsDateTime(), qryProdutoSGUNIDADE->AsString(),
                                           comAproveitamento));

        if (comparesTwoProducts(productMeasure())) {
            openProductQuery(qryProduto2, medCdProduto2->Text());
            loadWithData(cdsCompCusProd,
                         server.GetCompCusProd(qryProduto2CDPRODUTO->AsString(), inicial, final, filial));
            load(cdsCompCusProd,
                 server.SetCompCusProd(cdsCompCusProd->Data(), filial, qryProduto2CDPRODUTO->AsString(),
                                       cdsCompCusProdDTCUSTOAP->AsDateTime(),
                                       qryProduto2SGUNIDADE->AsString(), comAproveitamento));
        }
        break;
    }

    if (!m_openChart)
        throw host::Exception(QStringLiteral("O gráfico não pode ser aberto: a tela \"Evolução de Custo\" "
                                             "não foi aberta pelo módulo."));
    m_openChart(chartRequest());
}

Cli_vtr51401::ChartRequest TfrmEvolucaoCusto::chartRequest() {
    Cli_vtr51401::ChartRequest request;
    request.kind = chartKind();
    request.recipeMeasure = recipeMeasure();
    request.productMeasure = productMeasure();
    request.interval = static_cast<CostInterval>(cbbIntervalo->ItemIndex());
    request.comAproveitamento = rbtCom->Checked();
    request.start = depInicial->GetDate();
    request.end = depFinal->GetDate();
    request.texts = {edtNmCia->Text(),     edtNrVoo->Text(),     edtDsServico->Text(), edtDsManual->Text(),
                     edtDsReceita->Text(), edtNmProduto->Text(), edtNmProduto2->Text()};

    auto packetOf = [](const host::TClientDataSet* dataSet) {
        return dataSet->Active() ? dataSet->packet() : evolcusto::server::DataPacket{};
    };
    // The kinds charted from one dataset: the chart shows its records from the current one on (the chart
    // button leaves it on the first).
    auto takeFromCurrent = [&](host::TClientDataSet* dataSet) {
        const evolcusto::server::DataPacket all = packetOf(dataSet);
        const qsizetype skipped = dataSet->Eof() ? all.rows.size() : std::max(dataSet->RecNo() - 1, 0);
        if (skipped == 0) {
            request.costs = all;
            return;
        }
        evolcusto::server::DataPacket packet;
        packet.fields = all.fields;
        packet.rows.reserve(all.rows.size() - std::min(skipped, all.rows.size()));
        for (qsizetype row = skipped; row < all.rows.size(); ++row)
            packet.rows.append(all.rows.at(row));
        request.costs = packet;
    };
    switch (request.kind) {
    case ChartKind::Empresa:
        takeFromCurrent(cdsEmpresa);
        cdsEmpresa->Close();
        break;
    case ChartKind::Companhia:
    case ChartKind::Voo:
    case ChartKind::Servico: {
        host::TClientDataSet* dataSet = request.kind == ChartKind::Companhia ? cdsCustoCiaMa
                                        : request.kind == ChartKind::Voo     ? cdsServicoVooMa
                                                                             : cdsCustoSeMa;
        takeFromCurrent(dataSet);
        dataSet->Last();
        break;
    }
    case ChartKind::Receita:
        request.costs = packetOf(cdsCustoReceita);
        break;
    case ChartKind::Produto:
        request.costs = packetOf(cdsCusProd);
        if (comparesTwoProducts(request.productMeasure))
            request.secondProductCosts = packetOf(cdsCompCusProd);
        break;
    }

    // The cost records the Set calls left are deleted for the branch shown when the chart closes.
    const QPointer<TfrmEvolucaoCusto> screen(this);
    request.deleteCostRecords = [screen] {
        if (!screen || !boIDCriado)
            throw host::Exception(
                QStringLiteral("Os custos do gráfico não foram apagados no servidor: a tela "
                               "\"Evolução de Custo\" já não está aberta."));
        const QVariant answer = screen->netEvolCusto->AppServer().DelCustRec(screen->edtCdFilial->Text(),
                                                                             QStringLiteral("0000000000"));
        host::CheckResultServ(answer, true);
    };
    addExplanations(request);
    return request;
}

} // namespace Cli_vtr51400
