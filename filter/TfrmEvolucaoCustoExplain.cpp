// "Por que mudou?" as the filter answers it for the chart screen: the codes of the chart just asked for,
// sent with the dates of the question to the GetVar call of the chart's kind, and a purchased item's own
// product chart over a period (its costs read as the chart button reads them, then the chart opened).

#include "filter/TfrmEvolucaoCusto.h"

#include "host/services/Exceptions.h"
#include "host/services/Routines.h"

#include <QPointer>

namespace Cli_vtr51400 {

namespace host = evolcusto::host;
using Cli_vtr51401::ChangeQuestion;
using Cli_vtr51401::ChartKind;
using evolcusto::server::DataPacket;

namespace {

// What the chart's figure is, as the GetVar calls take it.
struct ChartCodes {
    ChartKind kind = ChartKind::Empresa;
    QString branch, airline, manual, flight, leg, service, recipe, product, product2;
    bool comAproveitamento = true;
};

DataPacket packetOf(const QVariant& answer) {
    return host::CheckResultServ(answer, true).value<DataPacket>();
}

DataPacket askServer(evolcusto::server::RdmEvolCusto& server, const ChartCodes& c, const ChangeQuestion& q) {
    const int view = q.byItem ? 1 : 0;
    switch (c.kind) {
    case ChartKind::Empresa:
        return packetOf(server.GetVarEmpresa(c.branch, q.from, q.to, view));
    case ChartKind::Companhia:
        return packetOf(server.GetVarCustoCiaMa(c.airline, c.manual, q.from, q.to, c.branch, view));
    case ChartKind::Voo:
        return packetOf(
            server.GetVarServicoVooMa(c.airline, c.flight, c.leg, q.from, q.to, c.manual, c.branch, view));
    case ChartKind::Servico:
        return packetOf(server.GetVarCustoSeMa(c.service, c.airline, c.manual, q.from, q.to, c.branch, view));
    case ChartKind::Receita:
        return packetOf(server.GetVarCustoReceita(c.branch, q.from, q.to, c.recipe, q.measure, c.comAproveitamento,
                                                  q.measure >= 4 ? c.airline : QString(),
                                                  q.measure >= 4 ? c.manual : QString(), view));
    case ChartKind::Produto:
        return packetOf(server.GetVarCusProd(q.secondProduct ? c.product2 : c.product, q.from, q.to, c.branch,
                                             q.measure % 4, c.comAproveitamento, view));
    }
    return {};
}

} // namespace

void TfrmEvolucaoCusto::addExplanations(Cli_vtr51401::ChartRequest& request) {
    ChartCodes codes;
    codes.kind = request.kind;
    codes.branch = edtCdFilial->Text();
    codes.comAproveitamento = request.comAproveitamento;
    switch (request.kind) {
    case ChartKind::Empresa:
        break;
    case ChartKind::Companhia:
    case ChartKind::Voo:
    case ChartKind::Servico:
        codes.airline = qryCompanhiaCDCIA->AsString();
        codes.manual = qryManualCiaCDMANCIA->AsString();
        codes.flight = edtNrVoo->Text();
        codes.leg = cdsVooCDTRECHO->AsString();
        codes.service = medCdServico->Text();
        break;
    case ChartKind::Receita:
        codes.recipe = cdsReceitaCDPRODUTO->AsString();
        // As the chart button sent them: the airline's compositions only with the airline field in use.
        if (edtSgCia->isEnabled()) {
            codes.airline = qryCompanhiaCDCIA->AsString();
            codes.manual = qryManualCiaCDMANCIA->AsString();
        }
        break;
    case ChartKind::Produto:
        codes.product = qryProdutoCDPRODUTO->AsString();
        codes.product2 = qryProduto2CDPRODUTO->AsString();
        break;
    }
    addExplanations(request, [codes](evolcusto::server::RdmEvolCusto& server, const ChangeQuestion& q) {
        return askServer(server, codes, q);
    });
}

void TfrmEvolucaoCusto::addExplanations(Cli_vtr51401::ChartRequest& request, const ServerQuestion& ask) {
    const QPointer<TfrmEvolucaoCusto> screen(this);
    auto gone = [] {
        return host::Exception(QStringLiteral("A tela \"Evolução de Custo\" já não está aberta: feche o gráfico e "
                                              "peça-o de novo."));
    };
    request.explainChange = [screen, ask, gone](const ChangeQuestion& q) {
        if (!screen)
            throw gone();
        return ask(screen->netEvolCusto->AppServer(), q);
    };
    const QString branch = edtCdFilial->Text();
    const bool comAproveitamento = request.comAproveitamento;
    request.openProductChart = [screen, branch, comAproveitamento, gone](const QString& product, const QDate& from,
                                                                         const QDate& to) {
        if (!screen)
            throw gone();
        screen->openItemChart(product, from, to, branch, comAproveitamento);
    };
}

void TfrmEvolucaoCusto::openItemChart(const QString& product, const QDate& from, const QDate& to,
                                      const QString& branch, bool comAproveitamento) {
    if (!m_openChart)
        throw host::Exception(QStringLiteral("O gráfico não pode ser aberto: a tela \"Evolução de Custo\" "
                                             "não foi aberta pelo módulo."));
    evolcusto::server::RdmEvolCusto& server = netEvolCusto->AppServer();
    // The item's name and unit from the final product's lookup query, which is put back afterwards: the next
    // chart request reads both product queries again.
    const QString finalProduct = medCdProduto2->Text();
    struct PutBack {
        TfrmEvolucaoCusto* screen;
        QString code;
        ~PutBack() {
            try {
                if (code.trimmed().isEmpty())
                    screen->qryProduto2->Close();
                else
                    screen->openProductQuery(screen->qryProduto2, code);
            } catch (...) { // NOLINT(bugprone-empty-catch): the query is read again before its next use
            }
        }
    } putBack{this, finalProduct};
    openProductQuery(qryProduto2, product);
    if (qryProduto2->Query()->IsEmpty())
        throw host::Exception(QStringLiteral("O item %1 não está cadastrado.").arg(product));
    const QString name = qryProduto2NMPRODUTO->AsString();
    const QString unit = qryProduto2SGUNIDADE->AsString();

    const DataPacket bought = packetOf(server.GetCusProd(product, from, to, branch));
    if (bought.rows.isEmpty())
        throw host::Exception(msgPadrao->Msg(QStringLiteral("NaoDados")));
    const int dateColumn = bought.fieldIndex(QStringLiteral("DTCUSTOAP"));
    const QDate costDate = bought.rows.front().value(dateColumn).toDate();
    const DataPacket costs =
        packetOf(server.SetCusProd(QVariant::fromValue(bought), branch, product, costDate, unit, comAproveitamento));

    Cli_vtr51401::ChartRequest request;
    request.kind = ChartKind::Produto;
    request.productMeasure = Cli_vtr51401::ProductMeasure::MedioLiquido;
    request.comAproveitamento = comAproveitamento;
    request.start = from;
    request.end = to;
    request.texts.product = name;
    request.costs = costs;
    // Only this item's records: the chart below keeps its own until it closes.
    const QPointer<TfrmEvolucaoCusto> screen(this);
    request.deleteCostRecords = [screen, branch, product] {
        if (!screen)
            return;
        host::CheckResultServ(screen->netEvolCusto->AppServer().DelCustRec(branch, product), true);
    };
    ChartCodes codes;
    codes.kind = ChartKind::Produto;
    codes.branch = branch;
    codes.product = product;
    codes.comAproveitamento = comAproveitamento;
    addExplanations(request, [codes](evolcusto::server::RdmEvolCusto& rdm, const ChangeQuestion& q) {
        return askServer(rdm, codes, q);
    });
    m_openChart(request);
}

} // namespace Cli_vtr51400
