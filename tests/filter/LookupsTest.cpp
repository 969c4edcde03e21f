// The filter screen's lookups on the real cost server and the shared database (SQLite, and PostgreSQL when
// configured): what each list offers, the all-rows convention, the lists that follow the airline query's
// current row, the copy back with the clearing rule, and failing server lists.

#include "tests/filter/FilterSession.h"

#include "host/controls/ControlAccess.h"
#include "host/services/ShowAvi.h"

namespace filtertest {
namespace {

using Cli_vtr51400::TfrmEvolucaoCusto;

// A field's text as shown: a masked edit's with its literals.
QString editTextOf(evolcusto::host::TEdit* field) {
    if (auto* masked = qobject_cast<evolcusto::host::TMaskEdit*>(field);
        masked && !masked->EditMask().isEmpty())
        return masked->EditText();
    return field->Text();
}

struct ListCase {
    const char* name;
    int kind;
    int measure;
    std::function<evolcusto::host::TBtnPesquisa*(TfrmEvolucaoCusto&)> button;
    // Set before the lookup (airline checked first where the list depends on it).
    const char* airline;
    QString title;
    QStringList columns;
    QStringList firstColumn; // the whole first column, or its first rows when `prefixOnly`
    bool prefixOnly;
    int rows; // -1: not checked
};

const ListCase kLists[] = {
    {"Filial",
     0,
     0,
     [](TfrmEvolucaoCusto& f) { return f.btpFilial; },
     "",
     "Filial",
     {"Código", "Nome"},
     {"0001", "0002", "0003"},
     false,
     3},
    {"Companhia",
     1,
     0,
     [](TfrmEvolucaoCusto& f) { return f.sbtCompanhia; },
     "",
     "Companhia",
     {"Sigla", "Nome"},
     {"ASU", "ATL", "SRR", "VBR"},
     false,
     4},
    // Only the manuals of type "M" of the current airline in the branch: not 0009.
    {"Manual",
     1,
     0,
     [](TfrmEvolucaoCusto& f) { return f.btnManual; },
     "ASU",
     "Manual",
     {"Código", "Descrição"},
     {"0001", "0002"},
     false,
     2},
    {"Voo",
     2,
     0,
     [](TfrmEvolucaoCusto& f) { return f.sbtVoo; },
     "ASU",
     "Vôo",
     {"Vôo", "Trecho", "Origem", "Destino"},
     {},
     false,
     -1},
    {"Servico",
     3,
     0,
     [](TfrmEvolucaoCusto& f) { return f.sbtServico; },
     "ASU",
     "Serviço",
     {"Código", "Descrição"},
     {"5.01.001.0001"},
     true,
     -1},
    // The hidden CDPRODUTO is no column; the tree code shows through the recipe list's picture.
    {"Receita",
     4,
     0,
     [](TfrmEvolucaoCusto& f) { return f.sbtReceita; },
     "",
     "Receita",
     {"Código", "Nome"},
     {"4.01.001.0001"},
     true,
     -1},
    // Only products of the last level without IDPRODCOMISS (452 of them in the sample).
    {"Produto",
     5,
     0,
     [](TfrmEvolucaoCusto& f) { return f.sbtProduto; },
     "",
     "Produto",
     {"Código", "Nome"},
     {"1.01.001.0001", "1.01.001.0002"},
     true,
     452},
    {"Produto2",
     5,
     4,
     [](TfrmEvolucaoCusto& f) { return f.sbtProduto2; },
     "",
     "Produto",
     {"Código", "Nome"},
     {"1.01.001.0001", "1.01.001.0002"},
     true,
     452},
};

class Lists : public FilterScreen {};

TEST_P(Lists, EachListOffersItsRowsAndColumns) {
    for (const ListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        chooseKind(c.kind, c.measure);
        if (*c.airline)
            typeAndLeave(form->edtSgCia, QString::fromLatin1(c.airline));
        messages.clear();
        const Offered offered = press(c.button(*form));
        ASSERT_TRUE(offered.shown) << messages.texts().join('\n').toStdString();
        EXPECT_EQ(offered.title, c.title);
        EXPECT_EQ(offered.columns, c.columns);
        if (c.rows >= 0) {
            EXPECT_EQ(offered.rows.size(), c.rows);
        }
        if (c.prefixOnly) {
            EXPECT_EQ(offered.column(0).mid(0, c.firstColumn.size()), c.firstColumn);
        } else if (!c.firstColumn.isEmpty()) {
            EXPECT_EQ(offered.column(0), c.firstColumn);
        }
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    }
    // The product lists hold no group code and not the commission product.
    chooseKind(5, 4);
    const Offered products = press(form->sbtProduto);
    for (const QString& code : products.column(0))
        EXPECT_EQ(code.size(), 13) << code.toStdString();
    EXPECT_FALSE(products.column(0).contains("2.03.001.0001"));
}

TEST_P(Lists, TheAirlineListOfAKitchenWithNoAirlineIsEmptyAndSaysSo) {
    chooseKind(1);
    typeAndLeave(form->edtCdFilial, QString::fromLatin1(kKitchenWithoutAirline));
    EXPECT_EQ(form->edtNmFilial->Text(), kKitchenWithoutAirlineName);
    const Offered offered = press(form->sbtCompanhia);
    EXPECT_FALSE(offered.shown);
    EXPECT_EQ(messages.texts(), QStringList({"Não há companhia cadastrada."}));
    // At the second kitchen the airline that does not serve it is left out.
    messages.clear();
    typeAndLeave(form->edtCdFilial, "0002");
    EXPECT_EQ(press(form->sbtCompanhia).column(0), QStringList({"ASU", "ATL", "VBR"}));
}

TEST_P(Lists, ManualFlightAndServiceListsFollowTheAirlineQuerysCurrentRow) {
    chooseKind(2);
    typeAndLeave(form->edtSgCia, "ASU");
    const Offered asuManuals = press(form->btnManual);
    const Offered asuFlights = press(form->sbtVoo);
    EXPECT_TRUE(asuFlights.column(0).contains("1500"));
    chooseKind(3);
    const Offered asuServices = press(form->sbtServico);

    // A pick in the airline list moves the query: the same lists now belong to VBR.
    chooseKind(2);
    const Offered airlines = press(form->sbtCompanhia, 3); // ASU ATL SRR VBR
    EXPECT_EQ(airlines.rows.value(3).value(0), "VBR");
    EXPECT_EQ(form->qryCompanhiaCDCIA->AsString(), "0002");
    const Offered vbrManuals = press(form->btnManual);
    EXPECT_EQ(vbrManuals.column(1), QStringList({"Manual 1º Semestre 2025", "Manual Jul/2025 a 2026"}));
    EXPECT_NE(vbrManuals.rows, asuManuals.rows);
    const Offered vbrFlights = press(form->sbtVoo);
    EXPECT_FALSE(vbrFlights.column(0).contains("1500"));
    chooseKind(3);
    press(form->sbtServico);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    EXPECT_FALSE(asuServices.rows.isEmpty());
}

TEST_P(Lists, APickFillsCodeThenDescriptionWithTheAirlineCascadeAndKeepsTheManual) {
    chooseKind(2);
    typeAndLeave(form->edtSgCia, "ASU");
    type(form->edtManual, "0001");
    type(form->edtDsManual, "Manual 2025");
    type(form->edtNrVoo, "1500");
    type(form->edtTrecho, "um trecho");
    type(form->medCdServico, "5010010001");
    type(form->edtDsServico, "um serviço");
    type(form->medCdReceita, "4010010001");
    type(form->edtDsReceita, "uma receita");

    const Offered airlines = press(form->sbtCompanhia, 1); // ATL
    EXPECT_EQ(form->edtSgCia->Text(), "ATL");
    EXPECT_EQ(form->edtNmCia->Text(), airlines.rows[1][1]);
    EXPECT_EQ(form->edtNmCia->Text(), "Atlântica Airways");
    for (evolcusto::host::TEdit* emptied : std::initializer_list<evolcusto::host::TEdit*>{
             form->edtNrVoo, form->edtTrecho, form->medCdServico, form->edtDsServico, form->medCdReceita,
             form->edtDsReceita})
        EXPECT_TRUE(emptied->Text().isEmpty()) << emptied->objectName().toStdString();
    EXPECT_EQ(form->edtManual->Text(), "0001");
    EXPECT_EQ(form->edtDsManual->Text(), "Manual 2025");

    // Every list copies its code and its description; the initial product as its tree code.
    struct Copy {
        evolcusto::host::TBtnPesquisa* button;
        evolcusto::host::TEdit* code;
        evolcusto::host::TEdit* description;
        int kind, measure;
    };
    const Copy copies[] = {
        {form->btpFilial, form->edtCdFilial, form->edtNmFilial, 0, 0},
        {form->btnManual, form->edtManual, form->edtDsManual, 1, 0},
        {form->sbtVoo, form->edtNrVoo, form->edtTrecho, 2, 0},
        {form->sbtServico, form->medCdServico, form->edtDsServico, 3, 0},
        {form->sbtReceita, form->medCdReceita, form->edtDsReceita, 4, 0},
        {form->sbtProduto, form->medCdProduto, form->edtNmProduto, 5, 4},
        {form->sbtProduto2, form->medCdProduto2, form->edtNmProduto2, 5, 4},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        chooseKind(c.kind, c.measure);
        const Offered offered = press(c.button, 1);
        ASSERT_GE(offered.rows.size(), 2);
        const QString shownCode = offered.rows[1][0];
        EXPECT_EQ(editTextOf(c.code), shownCode);
        // The description is the list's second column in every list.
        EXPECT_EQ(c.description->Text(), offered.rows[1][1]);
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_P(Lists, APickedFlightIsNotFetchedAgainOnExitATypedOneIsWithItsFirstLeg) {
    chooseKind(2);
    typeAndLeave(form->edtSgCia, "ASU");
    const int before = serverCalls("GetVoo");
    const Offered flights = press(form->sbtVoo, -1, "1500");
    ASSERT_EQ(flights.rows.size(), 2);
    press(form->sbtVoo, 1, "1500"); // the second leg of flight 1500
    EXPECT_EQ(serverCalls("GetVoo", before + 2), before + 2);
    EXPECT_EQ(form->edtNrVoo->Text(), "1500");
    EXPECT_EQ(form->edtTrecho->Text(), flights.rows[1][1]);
    EXPECT_EQ(form->cdsVooCDTRECHO->AsString(), "0002");

    evolcusto::host::exitControl(form->edtNrVoo);
    EXPECT_EQ(form->cdsVooCDTRECHO->AsString(), "0002") << "the picked leg stays current";
    EXPECT_EQ(form->edtTrecho->Text(), flights.rows[1][1]);

    // Typed by hand: fetched on exit, and the first leg is the current one.
    type(form->edtNrVoo, "");
    typeAndLeave(form->edtNrVoo, "1500");
    EXPECT_EQ(serverCalls("GetVoo", before + 3), before + 3) << "the exit after the pick made a call";
    EXPECT_EQ(form->cdsVooCDTRECHO->AsString(), "0001");
    EXPECT_EQ(form->edtTrecho->Text(), flights.rows[0][1]);
    EXPECT_EQ(form->cdsVoo->RecordCount(), 2);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
}

TEST_P(Lists, TheFlightListWithoutAnAirlineReportsTheServersRefusalInsteadOfTheOldList) {
    chooseKind(2);
    typeAndLeave(form->edtSgCia, "ASU");
    press(form->sbtVoo);
    ASSERT_FALSE(form->cdsVoo->IsEmpty());
    // A kitchen without airline: the airline query stands on no row, so no airline goes to GetVoo.
    typeAndLeave(form->edtCdFilial, QString::fromLatin1(kKitchenWithoutAirline));
    messages.clear();
    press(form->sbtCompanhia); // empties the airline query
    messages.clear();
    const Offered offered = press(form->sbtVoo);
    EXPECT_FALSE(offered.shown) << "the legs of the previous airline were offered";
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains("companhia")) << messages.last().toStdString();
    EXPECT_EQ(evolcusto::host::currentWaitOverlay(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, Lists, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace filtertest
