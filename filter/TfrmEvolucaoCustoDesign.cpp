// The non-visual part of the filter screen's design: the server connection, the lookup queries with their
// texts and persistent fields, the lookup lists and cost datasets, the data sources and the message table.
// Qt Designer holds the controls (TfrmEvolucaoCusto.ui); these components are declared here, as the form's
// design declares them, so that the handlers find them configured.

#include "filter/TfrmEvolucaoCusto.h"

namespace Cli_vtr51400 {

namespace {

using evolcusto::host::FieldType;
// Short names for the three column kinds declared below. String columns give a length, date
// columns pass 0 or leave it out, and the amounts use the floating-point kind without one.
constexpr FieldType ftString = FieldType::String;
constexpr FieldType ftFloat = FieldType::Float;
constexpr FieldType ftDateTime = FieldType::DateTime;

// One SQL text from its lines, as the design stores them.
QString sqlText(std::initializer_list<const char*> lines) {
    // The line break put between two entries is the only separator, so a line needs no trailing
    // blank: "FROM" and "   FILIAL" stay two words. No break follows the last line, and an empty
    // list gives an empty text.
    QStringList text;
    for (const char* line : lines)
        text << QString::fromUtf8(line);
    return text.join(QLatin1Char('\n'));
}

} // namespace

// Both date edits are used without a check, so the designed controls must have been created before
// this runs.
void TfrmEvolucaoCusto::configureControls() {
    // The date edits' valid colour is no Designer property.
    depInicial->SetValidDateColor(evolcusto::host::clBlue);
    depFinal->SetValidDateColor(evolcusto::host::clBlue);
}

// The lookup handlers and the chart explanations reach the server through this one object's
// AppServer(), so it has to exist before the first server list is opened or a chart question is
// asked.
void TfrmEvolucaoCusto::createConnection() {
    netEvolCusto = new evolcusto::host::TNetConnection(this);
    netEvolCusto->setObjectName(QStringLiteral("netEvolCusto"));
    netEvolCusto->SetServerName(QStringLiteral("Vtr51400.rdmEvolCusto"));
    netEvolCusto->SetThrowException(false); // as designed; see TNetConnection::ThrowException
}

// Only declares the queries: no parameter is bound and nothing is opened here. The OnBeforePesq
// handlers close a query, set its parameters and open it. This must run before createDataSources,
// which asks each query for its inner dataset.
void TfrmEvolucaoCusto::createLookupQueries() {
    // The name is read as Latin-1, which is enough for plain identifiers. The SQL is set before
    // the caller adds fields, so each query is returned with its text already in place.
    auto makeQuery = [this](const char* name, const QString& sql) {
        auto* query = new evolcusto::host::TADOIBQuery(this);
        query->setObjectName(QLatin1String(name));
        query->SetSQL(sql);
        return query;
    };

    // The second parameter switches the code test off. The list button clears P_CDFILIAL and sets
    // P_TCDFILIAL to "T", so the right half of the OR holds for each row and all branches are
    // listed. With a code in P_CDFILIAL and the flag cleared, only that branch is left; with both
    // cleared, no row matches.
    qryFilial = makeQuery("qryFilial", sqlText({
                                           "SELECT",
                                           "   CDFILIAL,",
                                           "   NMFILIAL",
                                           "FROM",
                                           "   FILIAL",
                                           "WHERE",
                                           "   ((CDFILIAL = :P_CDFILIAL) OR (:P_TCDFILIAL = 'T'))",
                                           "ORDER BY",
                                           "   CDFILIAL",
                                       }));
    // The field name repeats the SELECT column. The pointer is kept because btpFilialAfterPesq
    // reads the picked row's code through it.
    qryFilialCDFILIAL =
        qryFilial->AddField(QStringLiteral("CDFILIAL"), ftString, 4, QStringLiteral("Código"));
    qryFilialNMFILIAL = qryFilial->AddField(QStringLiteral("NMFILIAL"), ftString, 30, QStringLiteral("Nome"));

    // The join with CIAFILI keeps the list to airlines linked to the branch in P_CDFILIAL. The "T"
    // flag lifts only the SGCIA test, thanks to the parentheses around the OR: without them, AND
    // would bind first and "T" alone would let through airlines of other branches.
    qryCompanhia = makeQuery("qryCompanhia", sqlText({
                                                 "SELECT",
                                                 "   CO.CDCIA, CO.SGCIA, CO.NMCIA",
                                                 "FROM",
                                                 "   COMPANHIA CO, CIAFILI CF",
                                                 "WHERE",
                                                 "   (CO.CDCIA = CF.CDCIA)       AND",
                                                 "   (CF.CDFILIAL = :P_CDFILIAL) AND",
                                                 "   (CO.SGCIA = :P_SGCIA OR :P_TSGCIA = 'T')",
                                                 "ORDER BY",
                                                 "   CO.SGCIA",
                                             }));
    qryCompanhiaSGCIA = qryCompanhia->AddField(QStringLiteral("SGCIA"), ftString, 5, QStringLiteral("Sigla"));
    qryCompanhiaNMCIA = qryCompanhia->AddField(QStringLiteral("NMCIA"), ftString, 50, QStringLiteral("Nome"));
    // The user picks by SGCIA, but the manual query and the GetVoo and GetServico calls take this
    // code. It must stay in the SELECT although it has no caption.
    qryCompanhiaCDCIA = qryCompanhia->AddField(QStringLiteral("CDCIA"), ftString, 4, {}, false);

    // The type, airline and branch tests apply even when P_TCDMANCIA is "T"; the flag widens only
    // the manual's code. The list therefore depends on qryCompanhia standing on the right airline
    // when btnManualBeforePesq copies its CDCIA.
    qryManualCia = makeQuery("qryManualCia", sqlText({
                                                 "SELECT",
                                                 "   CDMANCIA,",
                                                 "   DSMANUAL,",
                                                 "   DTINIVGMA,",
                                                 "   DTFIMVGMA",
                                                 "FROM",
                                                 "   MANUALCIA",
                                                 "WHERE",
                                                 "  (IDTPMANUAL = 'M'     )                            AND",
                                                 "  (CDCIA      = :P_CDCIA)                            AND",
                                                 "  ((CDMANCIA = :P_CDMANCIA) OR (:P_TCDMANCIA = 'T')) AND",
                                                 "  (CDFILIAL = :P_CDFILIAL)",
                                                 "ORDER BY",
                                                 "   CDMANCIA",
                                             }));
    qryManualCiaCDMANCIA =
        qryManualCia->AddField(QStringLiteral("CDMANCIA"), ftString, 4, QStringLiteral("Código"));
    qryManualCiaDSMANUAL =
        qryManualCia->AddField(QStringLiteral("DSMANUAL"), ftString, 30, QStringLiteral("Descrição"));
    qryManualCiaDTINIVGMA = qryManualCia->AddField(QStringLiteral("DTINIVGMA"), ftDateTime, 0, {}, false);
    qryManualCiaDTFIMVGMA = qryManualCia->AddField(QStringLiteral("DTFIMVGMA"), ftDateTime, 0, {}, false);

    // Both product lists share one text; the entered code is matched against CDPRODUTO.
    const QString produtoSql = sqlText({
        "SELECT",
        "   CDARVPROD,",
        "   CDPRODUTO,",
        "   CDNVPRODUTO,",
        "   NMPRODUTO,",
        "   SGUNIDADE",
        "FROM",
        "   PRODUTO",
        "WHERE",
        "   (IDPRODCOMISS IS  NULL) AND",
        "   (CDPRODUTO   = :P_CDARVPROD OR :P_TCDARVPROD = 'T') AND",
        "   (CDNVPRODUTO = :CDNVPRODUTO)",
        "ORDER BY",
        "   CDARVPROD",
    });
    // Holds the addresses of the form's field pointers, not the pointers themselves. They are
    // still unassigned when the struct is filled, and declareProduct has to write the new fields
    // back into the form.
    struct ProductFields {
        evolcusto::host::TField** cdArvProd;
        evolcusto::host::TField** cdProduto;
        evolcusto::host::TField** nmProduto;
        evolcusto::host::TField** cdNvProduto;
        evolcusto::host::TField** sgUnidade;
    };
    // Keeps the two product queries alike in names, lengths and captions, so a column changed here
    // changes for both.
    auto declareProduct = [](evolcusto::host::TADOIBQuery* query, const ProductFields& f) {
        *f.cdArvProd = query->AddField(QStringLiteral("CDARVPROD"), ftString, 20, QStringLiteral("Código"));
        *f.cdProduto = query->AddField(QStringLiteral("CDPRODUTO"), ftString, 10, {}, false);
        *f.nmProduto = query->AddField(QStringLiteral("NMPRODUTO"), ftString, 50, QStringLiteral("Nome"));
        *f.cdNvProduto = query->AddField(QStringLiteral("CDNVPRODUTO"), ftString, 1, {}, false);
        *f.sgUnidade = query->AddField(QStringLiteral("SGUNIDADE"), ftString, 10, {}, false);
    };
    // The level test on CDNVPRODUTO stands outside the OR, so "T" lists the products of the given
    // level and not the whole table. That is why openProductQuery sets this parameter both with
    // and without a code.
    qryProduto = makeQuery("qryProduto", produtoSql);
    // The addresses are matched by position to ProductFields, where NMPRODUTO comes before
    // CDNVPRODUTO, unlike in the SELECT. They share one type, so two swapped entries would still
    // compile and the handlers would read the wrong column.
    declareProduct(qryProduto, {&qryProdutoCDARVPROD, &qryProdutoCDPRODUTO, &qryProdutoNMPRODUTO,
                                &qryProdutoCDNVPRODUTO, &qryProdutoSGUNIDADE});
    // A second query lets the initial and the final product each stay on its own row.
    // openItemChart also borrows this one to read an item's name and unit.
    qryProduto2 = makeQuery("qryProduto2", produtoSql);
    declareProduct(qryProduto2, {&qryProduto2CDARVPROD, &qryProduto2CDPRODUTO, &qryProduto2NMPRODUTO,
                                 &qryProduto2CDNVPRODUTO, &qryProduto2SGUNIDADE});
}

// These lists have no SQL: their handlers fill them with SetData from the answers of GetVoo,
// GetServico and GetReceita. They must exist before createDataSources, which copies their
// pointers.
void TfrmEvolucaoCusto::createLookupLists() {
    auto makeDataSet = [this](const char* name) {
        auto* dataSet = new evolcusto::host::TClientDataSet(this);
        dataSet->setObjectName(QLatin1String(name));
        return dataSet;
    };

    cdsVoo = makeDataSet("cdsVoo");
    cdsVooPCDVOOTRECHO = cdsVoo->AddField(QStringLiteral("PCDVOOTRECHO"), ftString, 9, {}, false);
    cdsVooNRVOO = cdsVoo->AddField(QStringLiteral("NRVOO"), ftString, 5, QStringLiteral("Vôo"));
    // The leg's code, which addExplanations passes to the server for a flight chart; the screen's
    // edit receives the TRECHO text instead.
    cdsVooCDTRECHO = cdsVoo->AddField(QStringLiteral("CDTRECHO"), ftString, 4, {}, false);
    cdsVooTRECHO = cdsVoo->AddField(QStringLiteral("TRECHO"), ftString, 63, QStringLiteral("Trecho"));
    cdsVooSGORG = cdsVoo->AddField(QStringLiteral("SGORG"), ftString, 5, QStringLiteral("Origem"));
    cdsVooSGDES = cdsVoo->AddField(QStringLiteral("SGDES"), ftString, 5, QStringLiteral("Destino"));

    cdsServico = makeDataSet("cdsServico");
    // For services this code is itself written to the edit and later sent to the server. Recipes
    // below use two different codes for those two purposes.
    cdsServicoCDPRODUTO =
        cdsServico->AddField(QStringLiteral("CDPRODUTO"), ftString, 20, QStringLiteral("Código"));
    cdsServicoCDPRODUTO->SetDisplayWidth(20);
    cdsServicoNMPRODUTO =
        cdsServico->AddField(QStringLiteral("NMPRODUTO"), ftString, 50, QStringLiteral("Descrição"));

    cdsReceita = makeDataSet("cdsReceita");
    // The recipe code the server calls take, as addExplanations sends it. The edit shows CDARVPROD
    // instead, so the two must not be exchanged: one holds up to 10 characters, the other up to
    // 20.
    cdsReceitaCDPRODUTO =
        cdsReceita->AddField(QStringLiteral("CDPRODUTO"), ftString, 10, QStringLiteral("Código"), false);
    cdsReceitaCDARVPROD =
        cdsReceita->AddField(QStringLiteral("CDARVPROD"), ftString, 20, QStringLiteral("Código"));
    cdsReceitaNMPRODUTO =
        cdsReceita->AddField(QStringLiteral("NMPRODUTO"), ftString, 50, QStringLiteral("Nome"));
    // The display width concerns only how the column is shown. The text itself is still limited to
    // the 50 characters declared above.
    cdsReceitaNMPRODUTO->SetDisplayWidth(70);
    cdsReceitaCDNVPRODUTO = cdsReceita->AddField(QStringLiteral("CDNVPRODUTO"), ftString, 1, {}, false);
}

// Declares the columns only; rows come later. Unlike the lookup lists, these datasets get no data
// source and no button in createDataSources.
void TfrmEvolucaoCusto::createCostDataSets() {
    auto makeDataSet = [this](const char* name) {
        auto* dataSet = new evolcusto::host::TClientDataSet(this);
        dataSet->setObjectName(QLatin1String(name));
        return dataSet;
    };
    auto money = [](evolcusto::host::TClientDataSet* dataSet, const char* name) {
        return dataSet->AddField(QLatin1String(name), ftFloat);
    };
    auto date = [](evolcusto::host::TClientDataSet* dataSet, const char* name) {
        return dataSet->AddField(QLatin1String(name), ftDateTime);
    };

    cdsEmpresa = makeDataSet("cdsEmpresa");
    cdsEmpresaVRCUSUNITMA = money(cdsEmpresa, "VRCUSUNITMA");
    cdsEmpresaDTCUSTOMA = date(cdsEmpresa, "DTCUSTOMA");

    // The amount is called VALOR here and in cdsServicoVooMa, but VRCUSUNITMA in cdsEmpresa and
    // cdsCustoSeMa. Code that handles these four alike has to choose the name by dataset.
    cdsCustoCiaMa = makeDataSet("cdsCustoCiaMa");
    cdsCustoCiaMaDTCUSTOMA = date(cdsCustoCiaMa, "DTCUSTOMA");
    cdsCustoCiaMaVALOR = money(cdsCustoCiaMa, "VALOR");

    cdsServicoVooMa = makeDataSet("cdsServicoVooMa");
    cdsServicoVooMaDTCUSTOMA = date(cdsServicoVooMa, "DTCUSTOMA");
    cdsServicoVooMaVALOR = money(cdsServicoVooMa, "VALOR");

    cdsCustoSeMa = makeDataSet("cdsCustoSeMa");
    cdsCustoSeMaDTCUSTOMA = date(cdsCustoSeMa, "DTCUSTOMA");
    cdsCustoSeMaVRCUSUNITMA = money(cdsCustoSeMa, "VRCUSUNITMA");

    // One date and eight amounts: four names, then the same four with a C before the LIQ or BRU
    // ending. VRCUSULCRLIQ and VRCUSULCRCLIQ differ by that single letter and are easily confused.
    cdsCustoReceita = makeDataSet("cdsCustoReceita");
    cdsCustoReceitaDTCUSTOAP = date(cdsCustoReceita, "DTCUSTOAP");
    cdsCustoReceitaVRCUSULCRLIQ = money(cdsCustoReceita, "VRCUSULCRLIQ");
    cdsCustoReceitaVRCUSULCRBRU = money(cdsCustoReceita, "VRCUSULCRBRU");
    cdsCustoReceitaVRCUSMEDRLIQ = money(cdsCustoReceita, "VRCUSMEDRLIQ");
    cdsCustoReceitaVRCUSMEDRBRU = money(cdsCustoReceita, "VRCUSMEDRBRU");
    cdsCustoReceitaVRCUSULCRCLIQ = money(cdsCustoReceita, "VRCUSULCRCLIQ");
    cdsCustoReceitaVRCUSULCRCBRU = money(cdsCustoReceita, "VRCUSULCRCBRU");
    cdsCustoReceitaVRCUSMEDRCLIQ = money(cdsCustoReceita, "VRCUSMEDRCLIQ");
    cdsCustoReceitaVRCUSMEDRCBRU = money(cdsCustoReceita, "VRCUSMEDRCBRU");

    // The date column is DTCUSTOAP, as for recipes, and not the DTCUSTOMA of the first four
    // datasets. openItemChart looks up the same name in the packet from GetCusProd.
    cdsCusProd = makeDataSet("cdsCusProd");
    cdsCusProdDTCUSTOAP = date(cdsCusProd, "DTCUSTOAP");
    cdsCusProdVRCUSTOCOMLIQ = money(cdsCusProd, "VRCUSTOCOMLIQ");
    cdsCusProdVRCUSTOCOMBRU = money(cdsCusProd, "VRCUSTOCOMBRU");
    cdsCusProdVRCUSTOMEDLIQ = money(cdsCusProd, "VRCUSTOMEDLIQ");
    cdsCusProdVRCUSTOMEDBRU = money(cdsCusProd, "VRCUSTOMEDBRU");

    // Has the same columns as cdsCusProd, so that two sets of product costs can be held at once. A
    // column added to one is normally needed in the other.
    cdsCompCusProd = makeDataSet("cdsCompCusProd");
    cdsCompCusProdDTCUSTOAP = date(cdsCompCusProd, "DTCUSTOAP");
    cdsCompCusProdVRCUSTOCOMLIQ = money(cdsCompCusProd, "VRCUSTOCOMLIQ");
    cdsCompCusProdVRCUSTOCOMBRU = money(cdsCompCusProd, "VRCUSTOCOMBRU");
    cdsCompCusProdVRCUSTOMEDLIQ = money(cdsCompCusProd, "VRCUSTOMEDLIQ");
    cdsCompCusProdVRCUSTOMEDBRU = money(cdsCompCusProd, "VRCUSTOMEDBRU");
}

// Runs after the queries, the lists and the controls exist, because the table below calls Query()
// on the queries and copies the other pointers as they are at that moment.
void TfrmEvolucaoCusto::createDataSources() {
    // One row per lookup. The source is held by address because the loop creates it and stores it
    // in the form; the dataset, button and edit already exist and are held by value.
    struct Link {
        evolcusto::host::TDataSource** source;
        const char* name;
        evolcusto::host::TDataSet* dataSet;
        evolcusto::host::TBtnPesquisa* button;
        QWidget* associate;
    };
    // The query lookups show the query's inner dataset.
    const Link links[] = {
        {&dtsFilial, "dtsFilial", qryFilial->Query(), btpFilial, edtCdFilial},
        {&dtsCompanhia, "dtsCompanhia", qryCompanhia->Query(), sbtCompanhia, edtSgCia},
        {&dtsManualCia, "dtsManualCia", qryManualCia->Query(), btnManual, edtManual},
        {&dtsVoo, "dtsVoo", cdsVoo, sbtVoo, edtNrVoo},
        {&dtsServico, "dtsServico", cdsServico, sbtServico, medCdServico},
        {&dtsReceita, "dtsReceita", cdsReceita, sbtReceita, medCdReceita},
        {&dtsProduto, "dtsProduto", qryProduto->Query(), sbtProduto, medCdProduto},
        {&dtsProduto2, "dtsProduto2", qryProduto2->Query(), sbtProduto2, medCdProduto2},
    };
    // For the first row, dtsFilial becomes a source over qryFilial's inner dataset, and btpFilial
    // then gets that source and edtCdFilial. A new lookup needs only another row in the table.
    for (const Link& link : links) {
        *link.source = new evolcusto::host::TDataSource(this, link.dataSet);
        (*link.source)->setObjectName(QLatin1String(link.name));
        // Must follow the assignment above: before it, the form's pointer does not yet refer to
        // the new source.
        link.button->SetDataSource(*link.source);
        // The associate is the edit that holds the code, not the description beside it:
        // edtCdFilial, for example, and not edtNmFilial.
        link.button->SetAssociate(link.associate);
    }
}

// Each line is a key, a bar and the text, and callers ask by key: Msg("NaoDados") in openItemChart
// gives the no-data sentence. Renaming a key means changing its callers too. The two _inv texts
// are only sentence endings, so they need words put before them, while the others stand alone.
void TfrmEvolucaoCusto::fillMessageTable() {
    msgPadrao->SetLines({
        QStringLiteral("CDCIA_nc|Companhia não cadastrada."),
        QStringLiteral("NRVOO_nc|Vôo não cadastrado."),
        QStringLiteral("CDRECEITA_nc|Receita não cadastrada."),
        QStringLiteral("nao_exi_CDRECEITA|Não há receita cadastrada."),
        QStringLiteral("CDPRODUTO_nc|Produto não cadastrado."),
        QStringLiteral("CDCIA_ni|Companhia deve ser informada."),
        QStringLiteral("NaoDados|Não há dados a serem exibidos nesse intervalo de data."),
        QStringLiteral("CDMANCIA_ni|Manual deve ser informado."),
        QStringLiteral("NRVOO_ni|Vôo deve ser informado."),
        QStringLiteral("CDSERVICO_ni|Serviço deve ser informado."),
        QStringLiteral("PRODINI_ni|Produto inicial deve ser informado."),
        QStringLiteral("DATAINI>DATAFIN|Data inicial deve ser menor ou igual à data final."),
        QStringLiteral("PRODFIN_ni|Produto final deve ser informado."),
        QStringLiteral("PRODINI>PRODFIN|Produto inicial deve ser menor ou igual ao produto final."),
        QStringLiteral("DATAINI_ni|Data inicial deve ser informada."),
        QStringLiteral("DATAINI_inv|não é uma data válida."),
        QStringLiteral("DATAFIN_ni|Data final deve ser informada."),
        QStringLiteral("DATAFIN_inv|não é uma data válida."),
        QStringLiteral("CDSERVICO_nc|Serviço não cadastrado."),
        QStringLiteral("CDRECEITA_ni|Receita deve ser informada."),
        QStringLiteral("Manual_nao_Cad|Manual não cadastrado."),
        QStringLiteral("Filial_Inf|Filial deve ser informada."),
        QStringLiteral("Filial_N_Cad|Filial não cadastrada."),
    });
}

} // namespace Cli_vtr51400
