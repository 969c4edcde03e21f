#pragma once
// The filter screen "Evolução de Custo" (VTR51400), an MDI child on the host's TfrmDadosGraf. Its design
// lives in TfrmEvolucaoCusto.ui (controls, geometry, tab order, colours, texts) and, for the parts Qt
// Designer does not hold, in TfrmEvolucaoCustoDesign.cpp (connection, queries, datasets, data sources,
// message table). Handlers are bound in one table, TfrmEvolucaoCustoBindings.cpp, through
// evolcusto::host::bindEvent and bindCallback.
//
// Callers may rely on: every control and data component is a public member named as the design names it
// (the controls come from the generated Ui::TfrmEvolucaoCusto); chartKind(), recipeMeasure() and
// productMeasure() say what the combos select; the application object runs FormCreate after construction
// (a failure there leaves no screen behind);
// FormClose clears Cli_vtr51400::boIDCriado, closes netEvolCusto and lets the base screen dispose of it.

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

#include "host/services/TNetConnection.h"
#include "ui_TfrmEvolucaoCusto.h"

namespace Cli_vtr51400 {

// The items of cbbTipoGrafico, in the design's order: the value is the combo's ItemIndex.
enum class ChartKind { Empresa, Companhia, Voo, Servico, Receita, Produto };

// The items of cbbTipoReceita (ChartKind::Receita), in the design's order: the standard recipe's costs,
// the airline's recipe costs (they need the airline), and the comparison of them all.
enum class RecipeMeasure {
    MedioLiquidoPadrao,
    MedioBrutoPadrao,
    UltCompraLiquidoPadrao,
    UltCompraBrutoPadrao,
    MedioLiquidoCia,
    MedioBrutoCia,
    UltCompraLiquidoCia,
    UltCompraBrutoCia,
    ComparativoEntreCustos,
};
// The measures read for an airline: edtSgCia and its manual take part.
constexpr bool usesAirline(RecipeMeasure m) {
    return m >= RecipeMeasure::MedioLiquidoCia && m <= RecipeMeasure::ComparativoEntreCustos;
}

// The items of cbbTipoProduto (ChartKind::Produto), in the design's order: one product's average and
// purchase costs, the same compared between two products, and the comparison of all four costs.
enum class ProductMeasure {
    MedioLiquido,
    MedioBruto,
    CompraLiquido,
    CompraBruto,
    ComparativoMedioLiquido,
    ComparativoMedioBruto,
    ComparativoCompraLiquido,
    ComparativoCompraBruto,
    ComparativoEntreCustos,
};
// The average-cost measures, charted by day or by month (cbbIntervalo).
constexpr bool usesInterval(ProductMeasure m) {
    return m == ProductMeasure::MedioLiquido || m == ProductMeasure::MedioBruto ||
           m == ProductMeasure::ComparativoMedioLiquido || m == ProductMeasure::ComparativoMedioBruto;
}
// The comparisons of two products: the second product (medCdProduto2) takes part.
constexpr bool comparesTwoProducts(ProductMeasure m) {
    return m >= ProductMeasure::ComparativoMedioLiquido && m <= ProductMeasure::ComparativoCompraBruto;
}

// The controls are the designed ones of TfrmEvolucaoCusto.ui, inherited from its generated class with
// their designed names and host types.
class TfrmEvolucaoCusto : public evolcusto::host::TfrmDadosGraf, public Ui::TfrmEvolucaoCusto {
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
    // field and raises again.
    void Vd_Filial(bool Final);
    void Vd_Companhia(bool Final);
    void Vd_Manual(bool Final);
    void Vd_Voo(bool Final);
    void Vd_Servico(bool Final);
    void Vd_Receita(bool Final);
    void Vd_Produto(bool Final, evolcusto::host::TMaskEdit* Campo);
    void Vd_DataInicial(bool Final);
    void Vd_DataFinal(bool Final);
    void Vd_InicialFinal();
    void Vd_Prod();

    // Exit handlers of the code and date fields.
    void edtCdFilialExit();
    void edtSgCiaExit();
    void edtManualExit();
    void edtNrVooExit();
    void medCdServicoExit();
    void medCdReceitaExit();
    void medCdProdutoExit();
    void medCdProduto2Exit();
    void depInicialExit();
    void depFinalExit();

    // Puts the focus back on a field that failed its check. The field the focus leaves is not checked on
    // this way out: two rejected fields would otherwise hand the focus and their messages back and forth.
    void refocusRejected(QWidget* field);

    // The chart request's checks, in their fixed order; the first rejection ends it (see sbtGraficoClick).
    void runFinalChecks();
    // The period against the longest one the cost server computes (its login says): checked last, just
    // before the chart request's first call.
    void Vd_Periodo();
    // The chart button's click: every check first; the cost retrieval follows them.
    void sbtGraficoClick();

    // The connection to the cost application server.
    evolcusto::host::TNetConnection* netEvolCusto;

    // Lookup queries on the shared database and their persistent fields.
    evolcusto::host::TADOIBQuery* qryFilial;
    evolcusto::host::TField* qryFilialCDFILIAL;
    evolcusto::host::TField* qryFilialNMFILIAL;
    evolcusto::host::TADOIBQuery* qryCompanhia;
    evolcusto::host::TField* qryCompanhiaSGCIA;
    evolcusto::host::TField* qryCompanhiaNMCIA;
    evolcusto::host::TField* qryCompanhiaCDCIA;
    evolcusto::host::TADOIBQuery* qryManualCia;
    evolcusto::host::TField* qryManualCiaCDMANCIA;
    evolcusto::host::TField* qryManualCiaDSMANUAL;
    evolcusto::host::TField* qryManualCiaDTINIVGMA;
    evolcusto::host::TField* qryManualCiaDTFIMVGMA;
    evolcusto::host::TADOIBQuery* qryProduto;
    evolcusto::host::TField* qryProdutoCDARVPROD;
    evolcusto::host::TField* qryProdutoCDPRODUTO;
    evolcusto::host::TField* qryProdutoNMPRODUTO;
    evolcusto::host::TField* qryProdutoCDNVPRODUTO;
    evolcusto::host::TField* qryProdutoSGUNIDADE;
    evolcusto::host::TADOIBQuery* qryProduto2;
    evolcusto::host::TField* qryProduto2CDARVPROD;
    evolcusto::host::TField* qryProduto2CDPRODUTO;
    evolcusto::host::TField* qryProduto2NMPRODUTO;
    evolcusto::host::TField* qryProduto2CDNVPRODUTO;
    evolcusto::host::TField* qryProduto2SGUNIDADE;

    // Lookup lists filled by the cost application server.
    evolcusto::host::TClientDataSet* cdsVoo;
    evolcusto::host::TField* cdsVooPCDVOOTRECHO;
    evolcusto::host::TField* cdsVooNRVOO;
    evolcusto::host::TField* cdsVooCDTRECHO;
    evolcusto::host::TField* cdsVooTRECHO;
    evolcusto::host::TField* cdsVooSGORG;
    evolcusto::host::TField* cdsVooSGDES;
    evolcusto::host::TClientDataSet* cdsServico;
    evolcusto::host::TField* cdsServicoCDPRODUTO;
    evolcusto::host::TField* cdsServicoNMPRODUTO;
    evolcusto::host::TClientDataSet* cdsReceita;
    evolcusto::host::TField* cdsReceitaCDPRODUTO;
    evolcusto::host::TField* cdsReceitaCDARVPROD;
    evolcusto::host::TField* cdsReceitaNMPRODUTO;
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

    // Cost datasets: one point of a cost series per record (filled by the chart request).
    evolcusto::host::TClientDataSet* cdsEmpresa;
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
    evolcusto::host::TClientDataSet* cdsCustoReceita;
    evolcusto::host::TField* cdsCustoReceitaDTCUSTOAP;
    evolcusto::host::TField* cdsCustoReceitaVRCUSULCRLIQ;
    evolcusto::host::TField* cdsCustoReceitaVRCUSULCRBRU;
    evolcusto::host::TField* cdsCustoReceitaVRCUSMEDRLIQ;
    evolcusto::host::TField* cdsCustoReceitaVRCUSMEDRBRU;
    evolcusto::host::TField* cdsCustoReceitaVRCUSULCRCLIQ;
    evolcusto::host::TField* cdsCustoReceitaVRCUSULCRCBRU;
    evolcusto::host::TField* cdsCustoReceitaVRCUSMEDRCLIQ;
    evolcusto::host::TField* cdsCustoReceitaVRCUSMEDRCBRU;
    evolcusto::host::TClientDataSet* cdsCusProd;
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

private:
    // The chart request's steps (TfrmEvolucaoCustoRetrieval.cpp).
    void noDataCheck(evolcusto::host::TClientDataSet* dataSet);
    void reopenProduct(evolcusto::host::TADOIBQuery* query, const QString& code);
    // Design parts kept out of the handlers (TfrmEvolucaoCustoDesign.cpp, TfrmEvolucaoCustoBindings.cpp).
    void configureControls();
    void createConnection();
    void createLookupQueries();
    void createLookupLists();
    void createCostDataSets();
    void createDataSources();
    void fillMessageTable();
    void bindEvents();

    // Number of levels of the product code picture, as the product and recipe lists take it.
    QString productLevels() const;
    // The invalid-date text: the field's text as shown, quoted, then the message of the key.
    QString invalidDateText(evolcusto::host::TDateEditPlus* field, const char* key) const;
    // True when the control holds the input focus of this screen.
    bool isActiveControl(const QWidget* control) const;
    // A focus loss that is no exit of the user's: the focus put back by a check, or the screen going away.
    bool isNoUserExit() const;

    bool m_refocusing = false;
};

} // namespace Cli_vtr51400
