#pragma once
// The filter screen "Evolução de Custo" (VTR51400), an MDI child on the host's TfrmDadosGraf. Its design
// lives in TfrmEvolucaoCusto.ui (controls, geometry, tab order, colours, texts) and, for the parts Qt
// Designer does not hold, in TfrmEvolucaoCustoDesign.cpp (connection, queries, datasets, data sources,
// message table). Handlers are bound in one table, TfrmEvolucaoCustoBindings.cpp, through host::bindEvent.
//
// Callers may rely on: every control and data component is a public member named as the design names it;
// the application object runs FormCreate after construction (a failure there leaves no screen behind);
// FormClose clears Cli_vtr51400::boIDCriado, closes netEvolCusto and lets the base screen dispose of it.

#include "Cli_vtr51400.h"

#include "host/TADOIBQuery.h"
#include "host/TBevel.h"
#include "host/TBtnPesquisa.h"
#include "host/TClientDataSet.h"
#include "host/TComboBox.h"
#include "host/TDataSource.h"
#include "host/TDateEditPlus.h"
#include "host/TEdit.h"
#include "host/TGroupBox.h"
#include "host/TLabel.h"
#include "host/TMaskEdit.h"
#include "host/TNetConnection.h"
#include "host/TRadioButton.h"
#include "host/TfrmDadosGraf.h"

#include <memory>

namespace Ui {
class TfrmEvolucaoCusto;
}

namespace Cli_vtr51400 {

class TfrmEvolucaoCusto : public host::TfrmDadosGraf {
    Q_OBJECT
public:
    explicit TfrmEvolucaoCusto(QWidget* parent = nullptr);
    ~TfrmEvolucaoCusto() override;

    // Shows the screen; the first time at its designed position in the main form.
    void Show() override;

    // Screen lifecycle.
    void FormCreate(QObject* Sender) override;
    void FormActivate(QObject* Sender) override;
    void FormClose(QObject* Sender, host::TCloseAction& Action) override;
    void netEvolCustoBeforeConnect();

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

    // Controls (from the .ui).
    host::TLabel* lblGraf;
    host::TComboBox* cbbTipoGrafico;
    host::TComboBox* cbbTipoReceita;
    host::TComboBox* cbbTipoProduto;
    host::TLabel* lblDtInicial;
    host::TDateEditPlus* depInicial;
    host::TLabel* lblDtFinal;
    host::TDateEditPlus* depFinal;
    host::TLabel* lblIntervalo;
    host::TComboBox* cbbIntervalo;
    host::TBevel* bvlSuperior;
    host::TLabel* lblFilial;
    host::TMaskEdit* edtCdFilial;
    host::TBtnPesquisa* btpFilial;
    host::TEdit* edtNmFilial;
    host::TLabel* lblSgCia;
    host::TEdit* edtSgCia;
    host::TBtnPesquisa* sbtCompanhia;
    host::TEdit* edtNmCia;
    host::TLabel* lblManual;
    host::TEdit* edtManual;
    host::TBtnPesquisa* btnManual;
    host::TEdit* edtDsManual;
    host::TLabel* lblNrVoo;
    host::TEdit* edtNrVoo;
    host::TBtnPesquisa* sbtVoo;
    host::TEdit* edtTrecho;
    host::TLabel* lblCdServico;
    host::TMaskEdit* medCdServico;
    host::TBtnPesquisa* sbtServico;
    host::TEdit* edtDsServico;
    host::TLabel* lblCdReceita;
    host::TMaskEdit* medCdReceita;
    host::TBtnPesquisa* sbtReceita;
    host::TEdit* edtDsReceita;
    host::TBevel* bvlMeio;
    host::TLabel* lblCdProduto;
    host::TMaskEdit* medCdProduto;
    host::TBtnPesquisa* sbtProduto;
    host::TEdit* edtNmProduto;
    host::TLabel* lblProdutoFin;
    host::TMaskEdit* medCdProduto2;
    host::TBtnPesquisa* sbtProduto2;
    host::TEdit* edtNmProduto2;
    host::TBevel* bvlProduto;
    host::TGroupBox* grbPreco;
    host::TRadioButton* rbtCom;
    host::TRadioButton* rbtSem;

    // The connection to the cost application server.
    host::TNetConnection* netEvolCusto;

    // Lookup queries on the shared database and their persistent fields.
    host::TADOIBQuery* qryFilial;
    host::TField* qryFilialCDFILIAL;
    host::TField* qryFilialNMFILIAL;
    host::TADOIBQuery* qryCompanhia;
    host::TField* qryCompanhiaSGCIA;
    host::TField* qryCompanhiaNMCIA;
    host::TField* qryCompanhiaCDCIA;
    host::TADOIBQuery* qryManualCia;
    host::TField* qryManualCiaCDMANCIA;
    host::TField* qryManualCiaDSMANUAL;
    host::TField* qryManualCiaDTINIVGMA;
    host::TField* qryManualCiaDTFIMVGMA;
    host::TADOIBQuery* qryProduto;
    host::TField* qryProdutoCDARVPROD;
    host::TField* qryProdutoCDPRODUTO;
    host::TField* qryProdutoNMPRODUTO;
    host::TField* qryProdutoCDNVPRODUTO;
    host::TField* qryProdutoSGUNIDADE;
    host::TADOIBQuery* qryProduto2;
    host::TField* qryProduto2CDARVPROD;
    host::TField* qryProduto2CDPRODUTO;
    host::TField* qryProduto2NMPRODUTO;
    host::TField* qryProduto2CDNVPRODUTO;
    host::TField* qryProduto2SGUNIDADE;

    // Lookup lists filled by the cost application server.
    host::TClientDataSet* cdsVoo;
    host::TField* cdsVooPCDVOOTRECHO;
    host::TField* cdsVooNRVOO;
    host::TField* cdsVooCDTRECHO;
    host::TField* cdsVooTRECHO;
    host::TField* cdsVooSGORG;
    host::TField* cdsVooSGDES;
    host::TClientDataSet* cdsServico;
    host::TField* cdsServicoCDPRODUTO;
    host::TField* cdsServicoNMPRODUTO;
    host::TClientDataSet* cdsReceita;
    host::TField* cdsReceitaCDPRODUTO;
    host::TField* cdsReceitaCDARVPROD;
    host::TField* cdsReceitaNMPRODUTO;
    host::TField* cdsReceitaCDNVPRODUTO;

    // Data sources of the lookup buttons.
    host::TDataSource* dtsFilial;
    host::TDataSource* dtsCompanhia;
    host::TDataSource* dtsManualCia;
    host::TDataSource* dtsVoo;
    host::TDataSource* dtsServico;
    host::TDataSource* dtsReceita;
    host::TDataSource* dtsProduto;
    host::TDataSource* dtsProduto2;

    // Cost datasets: one point of a cost series per record (filled by the chart request).
    host::TClientDataSet* cdsEmpresa;
    host::TField* cdsEmpresaVRCUSUNITMA;
    host::TField* cdsEmpresaDTCUSTOMA;
    host::TClientDataSet* cdsCustoCiaMa;
    host::TField* cdsCustoCiaMaDTCUSTOMA;
    host::TField* cdsCustoCiaMaVALOR;
    host::TClientDataSet* cdsServicoVooMa;
    host::TField* cdsServicoVooMaDTCUSTOMA;
    host::TField* cdsServicoVooMaVALOR;
    host::TClientDataSet* cdsCustoSeMa;
    host::TField* cdsCustoSeMaDTCUSTOMA;
    host::TField* cdsCustoSeMaVRCUSUNITMA;
    host::TClientDataSet* cdsCustoReceita;
    host::TField* cdsCustoReceitaDTCUSTOAP;
    host::TField* cdsCustoReceitaVRCUSULCRLIQ;
    host::TField* cdsCustoReceitaVRCUSULCRBRU;
    host::TField* cdsCustoReceitaVRCUSMEDRLIQ;
    host::TField* cdsCustoReceitaVRCUSMEDRBRU;
    host::TField* cdsCustoReceitaVRCUSULCRCLIQ;
    host::TField* cdsCustoReceitaVRCUSULCRCBRU;
    host::TField* cdsCustoReceitaVRCUSMEDRCLIQ;
    host::TField* cdsCustoReceitaVRCUSMEDRCBRU;
    host::TClientDataSet* cdsCusProd;
    host::TField* cdsCusProdDTCUSTOAP;
    host::TField* cdsCusProdVRCUSTOCOMLIQ;
    host::TField* cdsCusProdVRCUSTOCOMBRU;
    host::TField* cdsCusProdVRCUSTOMEDLIQ;
    host::TField* cdsCusProdVRCUSTOMEDBRU;
    host::TClientDataSet* cdsCompCusProd;
    host::TField* cdsCompCusProdDTCUSTOAP;
    host::TField* cdsCompCusProdVRCUSTOCOMLIQ;
    host::TField* cdsCompCusProdVRCUSTOCOMBRU;
    host::TField* cdsCompCusProdVRCUSTOMEDLIQ;
    host::TField* cdsCompCusProdVRCUSTOMEDBRU;

private:
    // Design parts kept out of the handlers (TfrmEvolucaoCustoDesign.cpp, TfrmEvolucaoCustoBindings.cpp).
    void takeControls();
    void createConnection();
    void createLookupQueries();
    void createLookupLists();
    void createCostDataSets();
    void createDataSources();
    void fillMessageTable();
    void bindEvents();

    std::unique_ptr<Ui::TfrmEvolucaoCusto> ui;
};

} // namespace Cli_vtr51400
