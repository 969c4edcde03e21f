#pragma once
// The filter screen "Evolução de Custo" (VTR51400), an MDI child on the host's TfrmDadosGraf. Its design
// lives in TfrmEvolucaoCusto.ui (controls, geometry, tab order, colours, texts) and, for the parts Qt
// Designer does not hold, in TfrmEvolucaoCustoDesign.cpp (connection, queries, datasets, data sources,
// message table). Handlers are bound in one table, TfrmEvolucaoCustoBindings.cpp, through
// evolcusto::host::bindEvent and bindCallback.
//
// Callers may rely on: the controls and data components that other code reads are public members named as
// the design names them (the controls come from the generated Ui::TfrmEvolucaoCusto, a private base);
// every one, public or not, carries its design name as its objectName; chartKind(), recipeMeasure() and
// productMeasure() say what the combos select; chartRequest() is what the chart screen is opened with; the
// application object runs FormCreate after construction (a failure there leaves no screen behind); FormClose
// clears Cli_vtr51400::boIDCriado, closes netEvolCusto and lets the base screen dispose of it.

#include "filter/Boundary.h"

#include "chart/ChartRequest.h"
#include "filter/Cli_vtr51400.h"

#include "host/controls/TBevel.h"
#include "host/controls/TBtnPesquisa.h"
#include "host/controls/TComboBox.h"
#include "host/controls/TDateEditPlus.h"
#include "host/controls/TEdit.h"
#include "host/controls/TGroupBox.h"
#include "host/controls/TLabel.h"
#include "host/controls/TMaskEdit.h"
#include "host/controls/TRadioButton.h"
#include "host/data/TADOIBQuery.h"
#include "host/data/TClientDataSet.h"
#include "host/data/TDataSource.h"
#include "host/screens/TfrmDadosGraf.h"

#include "filter/ui_TfrmEvolucaoCusto.h"
#include "host/services/TNetConnection.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace Cli_vtr51400 {

// The items of cbbTipoGrafico, cbbTipoReceita, cbbTipoProduto and cbbIntervalo, in the design's order:
// the value is the combo's ItemIndex. The chart request carries them, so they are its vocabulary.
using Cli_vtr51401::ChartKind;
using Cli_vtr51401::comparesTwoProducts;
using Cli_vtr51401::CostInterval;
using Cli_vtr51401::ProductMeasure;
using Cli_vtr51401::RecipeMeasure;

// The recipe measures read for an airline: edtSgCia and its manual take part.
constexpr bool usesAirline(RecipeMeasure m) {
    return m >= RecipeMeasure::MedioLiquidoCia && m <= RecipeMeasure::ComparativoEntreCustos;
}
// The average-cost product measures, charted by day or by month (cbbIntervalo).
constexpr bool usesInterval(ProductMeasure m) {
    return m == ProductMeasure::MedioLiquido || m == ProductMeasure::MedioBruto ||
           m == ProductMeasure::ComparativoMedioLiquido || m == ProductMeasure::ComparativoMedioBruto;
}

// How the chart button opens the chart screen: handed over by the module that owns both screens.
using ChartOpener = std::function<void(const Cli_vtr51401::ChartRequest&)>;

// The controls are the designed ones of TfrmEvolucaoCusto.ui, inherited from its generated class with
// their designed names and host types.
class TfrmEvolucaoCusto : public evolcusto::host::TfrmDadosGraf, private Ui::TfrmEvolucaoCusto {
    Q_OBJECT
public:
    explicit TfrmEvolucaoCusto(QWidget* parent = nullptr);
    ~TfrmEvolucaoCusto() override;

    // Shows the screen; the first time at its designed position in the main form.
    void Show() override;

    // Screen lifecycle.
    void FormCreate(QObject* Sender) override;
    void FormActivate(QObject* Sender) override;
    void FormClose(QObject* Sender, evolcusto::host::TCloseAction& Action) override;
    void netEvolCustoBeforeConnect();

    // What the combos now select: their ItemIndex as the enum (-1, nothing selected, is no enumerator).
    ChartKind chartKind() const;
    RecipeMeasure recipeMeasure() const;
    ProductMeasure productMeasure() const;

    // Control states and colours.
    void EnableControls();
    void MudaCor(QWidget* control);
    void cbbTipoGraficoChange();
    void cbbTipoReceitaChange();
    void cbbTipoProdutoChange();

    // The clearing rule: a code field's change empties the fields that depend on it.
    void edtCdFilialChange();
    void edtSgCiaChange();
    void edtManualChange();
    void edtNrVooChange();
    void medCdServicoChange();
    void medCdReceitaChange();
    void medCdProdutoChange();
    void medCdProduto2Change();

    // Lookups: each button's OnBeforePesq loads its list, OnAfterPesq copies the picked row's code, then
    // its description, into the fields (TfrmEvolucaoCustoLookups.cpp).
    void btpFilialBeforePesq(QObject* Sender, bool& CanSearch);
    void btpFilialAfterPesq();
    void sbtCompanhiaBeforePesq(QObject* Sender, bool& CanSearch);
    void sbtCompanhiaAfterPesq();
    void btnManualBeforePesq(QObject* Sender, bool& CanSearch);
    void btnManualAfterPesq();
    void sbtVooBeforePesq(QObject* Sender, bool& CanSearch);
    void sbtVooAfterPesq();
    void sbtServicoBeforePesq(QObject* Sender, bool& CanSearch);
    void sbtServicoAfterPesq();
    void sbtReceitaBeforePesq(QObject* Sender, bool& CanSearch);
    void sbtReceitaAfterPesq();
    void sbtProdutoBeforePesq(QObject* Sender, bool& CanSearch);
    void sbtProdutoAfterPesq();
    void sbtProduto2BeforePesq(QObject* Sender, bool& CanSearch);
    void sbtProduto2AfterPesq();

    // Entry checks (TfrmEvolucaoCustoChecks.cpp). Final false: the check of a field being left, which
    // looks a filled field up; Final true: the chart request's last pass, which reports an empty field.
    // A rejection shows its message through MensErro and raises; each routine puts the focus back on its
    // field and raises again. The code fields' checks (Vd_Filial to Vd_Receita, Vd_Produto for each
    // product field) are the rows of one table, run by runCodeCheck; their fields' OnExit runs them with
    // Final false.
    void Vd_DataInicial(bool Final);
    void Vd_DataFinal(bool Final);
    void Vd_InicialFinal();
    void Vd_Prod();

    // Puts the focus back on a field that failed its check. The field the focus leaves is not checked on
    // this way out: two rejected fields would otherwise hand the focus and their messages back and forth.
    void refocusRejected(QWidget* field);

    // The chart request's checks, in their fixed order; the first rejection ends it (see sbtGraficoClick).
    void runFinalChecks();
    // The period against the longest one the cost server computes (its login says): checked last, just
    // before the chart request's first call.
    void Vd_Periodo();
    // The chart button's click: every check first, then the cost retrieval, then the chart screen opened
    // with chartRequest() through the opener.
    void sbtGraficoClick();
    // How the chart button opens the chart screen (the module sets it when it creates the screen).
    void SetChartOpener(ChartOpener opener) { m_openChart = std::move(opener); }
    // What the chart screen is to show: the combos, dates and texts as they stand, the packets of the cost
    // datasets of the chosen kind, and the clean-up of the cost records on the server. The dataset of
    // kind Empresa is closed once its packet is taken, and those of Companhia to Servico are left past
    // their last record, as the chart's walk over them has always left them.
    Cli_vtr51401::ChartRequest chartRequest();
    // "Por que mudou?" (TfrmEvolucaoCustoExplain.cpp): the request's explainChange and openProductChart for
    // the chart just asked for.
    void addExplanations(Cli_vtr51401::ChartRequest& request);

    // The designed controls that other code reads by name; the others (bevels, most labels) stay with the
    // design. Every control and component keeps its design name as its objectName.
    using Ui::TfrmEvolucaoCusto::btnManual;
    using Ui::TfrmEvolucaoCusto::btpFilial;
    using Ui::TfrmEvolucaoCusto::cbbIntervalo;
    using Ui::TfrmEvolucaoCusto::cbbTipoGrafico;
    using Ui::TfrmEvolucaoCusto::cbbTipoProduto;
    using Ui::TfrmEvolucaoCusto::cbbTipoReceita;
    using Ui::TfrmEvolucaoCusto::depFinal;
    using Ui::TfrmEvolucaoCusto::depInicial;
    using Ui::TfrmEvolucaoCusto::edtCdFilial;
    using Ui::TfrmEvolucaoCusto::edtDsManual;
    using Ui::TfrmEvolucaoCusto::edtDsReceita;
    using Ui::TfrmEvolucaoCusto::edtDsServico;
    using Ui::TfrmEvolucaoCusto::edtManual;
    using Ui::TfrmEvolucaoCusto::edtNmCia;
    using Ui::TfrmEvolucaoCusto::edtNmFilial;
    using Ui::TfrmEvolucaoCusto::edtNmProduto;
    using Ui::TfrmEvolucaoCusto::edtNmProduto2;
    using Ui::TfrmEvolucaoCusto::edtNrVoo;
    using Ui::TfrmEvolucaoCusto::edtSgCia;
    using Ui::TfrmEvolucaoCusto::edtTrecho;
    using Ui::TfrmEvolucaoCusto::grbPreco;
    using Ui::TfrmEvolucaoCusto::lblFilial;
    using Ui::TfrmEvolucaoCusto::lblGraf;
    using Ui::TfrmEvolucaoCusto::lblProdutoFin;
    using Ui::TfrmEvolucaoCusto::medCdProduto;
    using Ui::TfrmEvolucaoCusto::medCdProduto2;
    using Ui::TfrmEvolucaoCusto::medCdReceita;
    using Ui::TfrmEvolucaoCusto::medCdServico;
    using Ui::TfrmEvolucaoCusto::rbtCom;
    using Ui::TfrmEvolucaoCusto::rbtSem;
    using Ui::TfrmEvolucaoCusto::sbtCompanhia;
    using Ui::TfrmEvolucaoCusto::sbtProduto;
    using Ui::TfrmEvolucaoCusto::sbtProduto2;
    using Ui::TfrmEvolucaoCusto::sbtReceita;
    using Ui::TfrmEvolucaoCusto::sbtServico;
    using Ui::TfrmEvolucaoCusto::sbtVoo;

    // The connection to the cost application server.
    evolcusto::host::TNetConnection* netEvolCusto;

    // Lookup queries on the shared database and their persistent fields.
    evolcusto::host::TADOIBQuery* qryFilial;
    evolcusto::host::TADOIBQuery* qryCompanhia;
    evolcusto::host::TField* qryCompanhiaNMCIA;
    evolcusto::host::TField* qryCompanhiaCDCIA;
    evolcusto::host::TADOIBQuery* qryManualCia;
    evolcusto::host::TField* qryManualCiaCDMANCIA;
    evolcusto::host::TField* qryManualCiaDSMANUAL;
    evolcusto::host::TADOIBQuery* qryProduto;
    evolcusto::host::TField* qryProdutoCDARVPROD;
    evolcusto::host::TField* qryProdutoCDPRODUTO;
    evolcusto::host::TADOIBQuery* qryProduto2;
    evolcusto::host::TField* qryProduto2CDARVPROD;

    // Lookup lists filled by the cost application server.
    evolcusto::host::TClientDataSet* cdsVoo;
    evolcusto::host::TField* cdsVooCDTRECHO;
    evolcusto::host::TField* cdsVooTRECHO;
    evolcusto::host::TClientDataSet* cdsServico;
    evolcusto::host::TField* cdsServicoCDPRODUTO;
    evolcusto::host::TClientDataSet* cdsReceita;
    evolcusto::host::TField* cdsReceitaCDPRODUTO;
    evolcusto::host::TField* cdsReceitaCDARVPROD;
    evolcusto::host::TField* cdsReceitaNMPRODUTO;

    // Cost datasets: one point of a cost series per record (filled by the chart request).
    evolcusto::host::TClientDataSet* cdsEmpresa;
    evolcusto::host::TClientDataSet* cdsCustoReceita;
    evolcusto::host::TClientDataSet* cdsCusProd;

private:
    // The chart request's steps (TfrmEvolucaoCustoRetrieval.cpp).
    void noDataCheck(evolcusto::host::TClientDataSet* dataSet);
    // "Por que mudou?" (TfrmEvolucaoCustoExplain.cpp): the server's answer to a question about the chart.
    using ServerQuestion = std::function<evolcusto::server::DataPacket(evolcusto::server::RdmEvolCusto&,
                                                                       const Cli_vtr51401::ChangeQuestion&)>;
    void addExplanations(Cli_vtr51401::ChartRequest& request, const ServerQuestion& ask);
    // A purchased item's product chart over [from, to], opened modally through the chart opener.
    void openItemChart(const QString& product, const QDate& from, const QDate& to, const QString& branch,
                       bool comAproveitamento);
    // Design parts kept out of the handlers (TfrmEvolucaoCustoDesign.cpp, TfrmEvolucaoCustoBindings.cpp).
    void configureControls();
    void createConnection();
    void createLookupQueries();
    void createLookupLists();
    void createCostDataSets();
    void createDataSources();
    void fillMessageTable();
    void bindEvents();

    // The host's code pictures (PICTCODIGO) and wait animations the screen uses.
    static constexpr int kProductPicture = 0;
    static constexpr int kRecipeListPicture = 6;
    static constexpr int kConnectingAnimation = 0;
    static constexpr int kLookupAnimation = 6;

    // One code field's check (TfrmEvolucaoCustoChecks.cpp): the design's routine and the field's OnExit
    // handler, the field, the gate, the message keys when empty and when unknown, the width the code is
    // normalised to (0: none), whether the last pass looks a filled field holding the focus up again, the
    // lookup (true when it finds the code) and the description it fills.
    struct CodeCheck {
        const char* routine;
        const char* exitHandler;
        evolcusto::host::TEdit* (*field)(TfrmEvolucaoCusto&);
        bool (*takesPart)(const TfrmEvolucaoCusto&);
        const char* emptyKey;
        const char* unknownKey;
        int width;
        bool againWhenActive;
        bool (*lookUp)(TfrmEvolucaoCusto&, const QString& code);
        void (*fill)(TfrmEvolucaoCusto&);
    };
    static constexpr std::size_t kCodeChecks = 8;
    // The rows from Vd_Produto on (the two product fields), run after Vd_Prod.
    static constexpr std::ptrdiff_t kFirstProductCheck = 6;
    static const std::array<CodeCheck, kCodeChecks>& codeChecks();
    static bool lookUpProduct(TfrmEvolucaoCusto& f, const QString& code);
    void runCodeCheck(const CodeCheck& check, bool Final);
    // OnExit of a code field and of a date field.
    void codeFieldExit(const CodeCheck& check);
    void dateFieldExit(evolcusto::host::TDateEditPlus* field, const char* invalidKey);

    // Opens a product query (qryProduto, qryProduto2) on the last-level product of that code, or on every
    // last-level product without one.
    void openProductQuery(evolcusto::host::TADOIBQuery* query, const std::optional<QString>& code);
    // Number of levels of the product code picture, as the product and recipe lists take it.
    QString productLevels() const;
    // The invalid-date text: the field's text as shown, quoted, then the message of the key.
    QString invalidDateText(evolcusto::host::TDateEditPlus* field, const char* key) const;
    // True when the control holds the input focus of this screen.
    bool isActiveControl(const QWidget* control) const;
    // A focus loss that is no exit of the user's: the focus put back by a check, or the screen going away.
    bool isNoUserExit() const;

    // The design's other components, read by the screen alone.
    // Lookup queries' further fields.
    evolcusto::host::TField* qryFilialCDFILIAL;
    evolcusto::host::TField* qryFilialNMFILIAL;
    evolcusto::host::TField* qryCompanhiaSGCIA;
    evolcusto::host::TField* qryManualCiaDTINIVGMA;
    evolcusto::host::TField* qryManualCiaDTFIMVGMA;
    evolcusto::host::TField* qryProdutoNMPRODUTO;
    evolcusto::host::TField* qryProdutoCDNVPRODUTO;
    evolcusto::host::TField* qryProdutoSGUNIDADE;
    evolcusto::host::TField* qryProduto2CDPRODUTO;
    evolcusto::host::TField* qryProduto2NMPRODUTO;
    evolcusto::host::TField* qryProduto2CDNVPRODUTO;
    evolcusto::host::TField* qryProduto2SGUNIDADE;

    // The lookup lists' further fields.
    evolcusto::host::TField* cdsVooPCDVOOTRECHO;
    evolcusto::host::TField* cdsVooNRVOO;
    evolcusto::host::TField* cdsVooSGORG;
    evolcusto::host::TField* cdsVooSGDES;
    evolcusto::host::TField* cdsServicoNMPRODUTO;
    evolcusto::host::TField* cdsReceitaCDNVPRODUTO;

    // Data sources of the lookup buttons.
    evolcusto::host::TDataSource* dtsFilial;
    evolcusto::host::TDataSource* dtsCompanhia;
    evolcusto::host::TDataSource* dtsManualCia;
    evolcusto::host::TDataSource* dtsVoo;
    evolcusto::host::TDataSource* dtsServico;
    evolcusto::host::TDataSource* dtsReceita;
    evolcusto::host::TDataSource* dtsProduto;
    evolcusto::host::TDataSource* dtsProduto2;

    // The cost datasets' fields, and the cost datasets of the kinds only the chart request reads.
    evolcusto::host::TField* cdsEmpresaVRCUSUNITMA;
    evolcusto::host::TField* cdsEmpresaDTCUSTOMA;
    evolcusto::host::TClientDataSet* cdsCustoCiaMa;
    evolcusto::host::TField* cdsCustoCiaMaDTCUSTOMA;
    evolcusto::host::TField* cdsCustoCiaMaVALOR;
    evolcusto::host::TClientDataSet* cdsServicoVooMa;
    evolcusto::host::TField* cdsServicoVooMaDTCUSTOMA;
    evolcusto::host::TField* cdsServicoVooMaVALOR;
    evolcusto::host::TClientDataSet* cdsCustoSeMa;
    evolcusto::host::TField* cdsCustoSeMaDTCUSTOMA;
    evolcusto::host::TField* cdsCustoSeMaVRCUSUNITMA;
    evolcusto::host::TField* cdsCustoReceitaDTCUSTOAP;
    evolcusto::host::TField* cdsCustoReceitaVRCUSULCRLIQ;
    evolcusto::host::TField* cdsCustoReceitaVRCUSULCRBRU;
    evolcusto::host::TField* cdsCustoReceitaVRCUSMEDRLIQ;
    evolcusto::host::TField* cdsCustoReceitaVRCUSMEDRBRU;
    evolcusto::host::TField* cdsCustoReceitaVRCUSULCRCLIQ;
    evolcusto::host::TField* cdsCustoReceitaVRCUSULCRCBRU;
    evolcusto::host::TField* cdsCustoReceitaVRCUSMEDRCLIQ;
    evolcusto::host::TField* cdsCustoReceitaVRCUSMEDRCBRU;
    evolcusto::host::TField* cdsCusProdDTCUSTOAP;
    evolcusto::host::TField* cdsCusProdVRCUSTOCOMLIQ;
    evolcusto::host::TField* cdsCusProdVRCUSTOCOMBRU;
    evolcusto::host::TField* cdsCusProdVRCUSTOMEDLIQ;
    evolcusto::host::TField* cdsCusProdVRCUSTOMEDBRU;
    evolcusto::host::TClientDataSet* cdsCompCusProd;
    evolcusto::host::TField* cdsCompCusProdDTCUSTOAP;
    evolcusto::host::TField* cdsCompCusProdVRCUSTOCOMLIQ;
    evolcusto::host::TField* cdsCompCusProdVRCUSTOCOMBRU;
    evolcusto::host::TField* cdsCompCusProdVRCUSTOMEDLIQ;
    evolcusto::host::TField* cdsCompCusProdVRCUSTOMEDBRU;

    bool m_refocusing = false;
    ChartOpener m_openChart;
};

} // namespace Cli_vtr51400
