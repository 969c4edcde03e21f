// The filter screen's entry checks on the real cost server and the shared database: every rejection of
// a field being left with its message and where the focus ends, the normalised codes written back, the
// date and product order, how often the chart button looks a field up, failing server calls, and codes
// typed to break the queries, which stay plain values.

#include "tests/filter/FilterSession.h"

#include "host/controls/ControlAccess.h"
#include "host/services/LoginValues.h"
#include "host/services/ShowAvi.h"

#include "host/services/TApplication.h"
#include "module/EntryPoints.h"
#include "tests/modulesupport/ModuleSession.h"

#include <QDate>

namespace filtertest {
namespace {

using Cli_vtr51400::TfrmEvolucaoCusto;

using FieldOf = std::function<QWidget*(TfrmEvolucaoCusto&)>;
struct Entry {
    FieldOf field;
    const char* text;
};

// Every field filled with a registered value of the sample, in screen order.
std::vector<Entry> validEntries() {
    return {
        {[](TfrmEvolucaoCusto& f) { return f.depInicial; }, "01/01/2025"},
        {[](TfrmEvolucaoCusto& f) { return f.depFinal; }, "31/01/2025"},
        {[](TfrmEvolucaoCusto& f) { return f.edtCdFilial; }, "0001"},
        {[](TfrmEvolucaoCusto& f) { return f.edtSgCia; }, "ASU"},
        {[](TfrmEvolucaoCusto& f) { return f.edtManual; }, "0001"},
        {[](TfrmEvolucaoCusto& f) { return f.edtNrVoo; }, "1500"},
        {[](TfrmEvolucaoCusto& f) { return f.medCdServico; }, "5010010001"},
        {[](TfrmEvolucaoCusto& f) { return f.medCdReceita; }, "4010010001"},
        {[](TfrmEvolucaoCusto& f) { return f.medCdProduto; }, "1010010001"},
        {[](TfrmEvolucaoCusto& f) { return f.medCdProduto2; }, "1010010002"},
    };
}

class Checks : public FilterScreen {
protected:
    // Fills every field (the airline first, since its change empties flight, service and recipe).
    void fillValid() {
        for (const Entry& e : validEntries())
            type(e.field(*form), QString::fromLatin1(e.text));
    }
};

// ---- Leaving a field ----

struct ExitCase {
    const char* name;
    int kind, measure;
    const char* airline; // checked first, when the field's lookup needs an airline
    FieldOf field;
    const char* text;
    QString message;    // empty: none
    bool focusBack;     // the focus ends on the field
    const char* stored; // the field's text afterwards (the normalised code), or null
};

const ExitCase kExits[] = {
    {"FilialNaoCadastrada", 0, 0, "", [](TfrmEvolucaoCusto& f) { return f.edtCdFilial; }, "9999",
     "Filial não cadastrada.", true, "9999"},
    {"FilialAjustada", 0, 0, "", [](TfrmEvolucaoCusto& f) { return f.edtCdFilial; }, "2", "", false, "0002"},
    {"CompanhiaNaoCadastrada", 1, 0, "", [](TfrmEvolucaoCusto& f) { return f.edtSgCia; }, "XYZ",
     "Companhia não cadastrada.", true, "XYZ"},
    {"ManualNaoCadastrado", 1, 0, "ASU", [](TfrmEvolucaoCusto& f) { return f.edtManual; }, "7",
     "Manual não cadastrado.", true, "0007"},
    // A manual of another type is no manual.
    {"ManualDeOutroTipo", 1, 0, "ASU", [](TfrmEvolucaoCusto& f) { return f.edtManual; }, "0009",
     "Manual não cadastrado.", true, "0009"},
    {"ManualAjustado", 1, 0, "ASU", [](TfrmEvolucaoCusto& f) { return f.edtManual; }, "2", "", false, "0002"},
    {"VooNaoCadastrado", 2, 0, "ASU", [](TfrmEvolucaoCusto& f) { return f.edtNrVoo; }, "99999",
     "Vôo não cadastrado.", true, "99999"},
    {"ServicoNaoCadastrado", 3, 0, "ASU", [](TfrmEvolucaoCusto& f) { return f.medCdServico; }, "9999999999",
     "Serviço não cadastrado.", true, "9999999999"},
    {"ServicoAjustado", 3, 0, "ASU", [](TfrmEvolucaoCusto& f) { return f.medCdServico; }, "5",
     "Serviço não cadastrado.", true, "0000000005"},
    {"ReceitaNaoCadastrada", 4, 0, "", [](TfrmEvolucaoCusto& f) { return f.medCdReceita; }, "4999999999",
     "Receita não cadastrada.", true, "4999999999"},
    {"ReceitaIncompleta", 4, 0, "", [](TfrmEvolucaoCusto& f) { return f.medCdReceita; }, "401",
     "Código \"401\" inválido: informe o código completo, com os 10 dígitos da máscara 9.99.999.9999.", true,
     "401"},
    {"ProdutoNaoCadastrado", 5, 0, "", [](TfrmEvolucaoCusto& f) { return f.medCdProduto; }, "1999999999",
     "Produto não cadastrado.", true, "1999999999"},
    // The commission product is left out of the product query: not registered for this screen.
    {"ProdutoComissao", 5, 0, "", [](TfrmEvolucaoCusto& f) { return f.medCdProduto; }, "2030010001",
     "Produto não cadastrado.", true, "2030010001"},
    {"Produto2NaoCadastrado", 5, 4, "", [](TfrmEvolucaoCusto& f) { return f.medCdProduto2; }, "1999999999",
     "Produto não cadastrado.", true, "1999999999"},
    {"ProdutoIncompleto", 5, 0, "", [](TfrmEvolucaoCusto& f) { return f.medCdProduto; }, "101001",
     "Código \"101001\" inválido: informe o código completo, com os 10 dígitos da máscara 9.99.999.9999.",
     true, "101001"},
    // An invalid date names what was typed; leaving the field does not bring the focus back.
    {"DataInicialInvalida", 0, 0, "", [](TfrmEvolucaoCusto& f) { return f.depInicial; }, "31/02/2025",
     "'31/02/2025' não é uma data válida.", false, nullptr},
    {"DataFinalInvalida", 0, 0, "", [](TfrmEvolucaoCusto& f) { return f.depFinal; }, "01/13/2025",
     "'01/13/2025' não é uma data válida.", false, nullptr},
    // Leaving an empty field says nothing.
    {"FilialVazia", 0, 0, "", [](TfrmEvolucaoCusto& f) { return f.edtCdFilial; }, "", "", false, ""},
    {"CompanhiaVazia", 1, 0, "", [](TfrmEvolucaoCusto& f) { return f.edtSgCia; }, "", "", false, ""},
    {"ManualVazio", 1, 0, "", [](TfrmEvolucaoCusto& f) { return f.edtManual; }, "", "", false, ""},
    {"VooVazio", 2, 0, "", [](TfrmEvolucaoCusto& f) { return f.edtNrVoo; }, "", "", false, ""},
    {"ServicoVazio", 3, 0, "", [](TfrmEvolucaoCusto& f) { return f.medCdServico; }, "", "", false, ""},
    {"ReceitaVazia", 4, 0, "", [](TfrmEvolucaoCusto& f) { return f.medCdReceita; }, "", "", false, ""},
    {"ProdutoVazio", 5, 0, "", [](TfrmEvolucaoCusto& f) { return f.medCdProduto; }, "", "", false, ""},
    {"DataVazia", 0, 0, "", [](TfrmEvolucaoCusto& f) { return f.depInicial; }, "", "", false, nullptr},
    // A disabled field is not checked (the airline under chart kind "Empresa").
    {"CompanhiaDesabilitada", 0, 0, "", [](TfrmEvolucaoCusto& f) { return f.edtSgCia; }, "XYZ", "", false,
     "XYZ"},
};

TEST_P(Checks, LeavingAFieldRejectsWithItsMessageAndFocus) {
    for (const ExitCase& c : kExits) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        chooseKind(c.kind, c.measure);
        if (*c.airline)
            typeAndLeave(form->edtSgCia, QString::fromLatin1(c.airline));
        QWidget* field = c.field(*form);
        messages.clear();
        form->cbbTipoGrafico->setFocus();
        typeAndLeave(field, QString::fromUtf8(c.text));
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
        EXPECT_EQ(focusName(), c.focusBack ? field->objectName() : QStringLiteral("cbbTipoGrafico"));
        if (c.stored) {
            EXPECT_EQ(qobject_cast<evolcusto::host::TEdit*>(field)->Text(), QString::fromLatin1(c.stored));
        }
    }
}

TEST_P(Checks, APassingCheckFillsTheDescriptionAndLeavesTheRowCurrent) {
    chooseKind(2);
    typeAndLeave(form->edtCdFilial, "0002");
    EXPECT_EQ(form->edtNmFilial->Text(), "Cozinha Galeão");
    typeAndLeave(form->edtSgCia, "VBR");
    EXPECT_EQ(form->edtNmCia->Text(), "Voe Brasil Transportes Aéreos");
    EXPECT_EQ(form->qryCompanhiaCDCIA->AsString(), "0002");
    typeAndLeave(form->edtManual, "1");
    EXPECT_EQ(form->edtDsManual->Text(), form->qryManualCiaDSMANUAL->AsString());
    EXPECT_EQ(form->qryManualCiaCDMANCIA->AsString(), "0001");
    typeAndLeave(form->edtCdFilial, "0001");
    typeAndLeave(form->edtSgCia, "ASU");
    typeAndLeave(form->edtNrVoo, "1500");
    EXPECT_FALSE(form->edtTrecho->Text().isEmpty());
    EXPECT_EQ(form->cdsVooCDTRECHO->AsString(), "0001");
    chooseKind(3);
    typeAndLeave(form->medCdServico, "5010010001");
    EXPECT_EQ(form->edtDsServico->Text(), "Refeição Quente Econômica");
    chooseKind(4);
    typeAndLeave(form->medCdReceita, "4010010001");
    EXPECT_EQ(form->cdsReceitaCDPRODUTO->AsString(), "4010010001");
    EXPECT_FALSE(form->edtDsReceita->Text().isEmpty());
    chooseKind(5, 4);
    typeAndLeave(form->medCdProduto, "1010010001");
    EXPECT_EQ(form->edtNmProduto->Text(), "Filé Mignon Pct 1 kg");
    // The final product is checked through the same query, which then stands on it.
    typeAndLeave(form->medCdProduto2, "1010010002");
    EXPECT_EQ(form->edtNmProduto2->Text(), "Filé Mignon Cx 10 kg");
    EXPECT_EQ(form->qryProdutoCDPRODUTO->AsString(), "1010010002");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
}

// ---- The chart button's final sequence, over every chart kind ----

struct FinalCase {
    const char* name;
    int kind, measure;
    std::vector<std::pair<const char*, const char*>> changed; // field, text written over the valid fill
    QString message; // the first (and only) message; empty when every check passes
    const char* focus;
};

const FinalCase kFinals[] = {
    {"EmpresaCompleta", 0, 0, {}, "", "cbbTipoGrafico"},
    {"EmpresaSemDatas",
     0,
     0,
     {{"depInicial", ""}, {"depFinal", ""}},
     "Data inicial deve ser informada.",
     "depInicial"},
    {"EmpresaSemDataInicial", 0, 0, {{"depInicial", ""}}, "Data inicial deve ser informada.", "depInicial"},
    {"EmpresaSemDataFinal", 0, 0, {{"depFinal", ""}}, "Data final deve ser informada.", "depFinal"},
    {"EmpresaDataInvalida",
     0,
     0,
     {{"depInicial", "31/02/2025"}},
     "'31/02/2025' não é uma data válida.",
     "depInicial"},
    {"EmpresaDatasInvertidas",
     0,
     0,
     {{"depInicial", "01/02/2025"}},
     "Data inicial deve ser menor ou igual à data final.",
     "depInicial"},
    {"EmpresaSemFilial", 0, 0, {{"edtCdFilial", ""}}, "Filial deve ser informada.", "edtCdFilial"},
    {"EmpresaFilialNaoCadastrada", 0, 0, {{"edtCdFilial", "9999"}}, "Filial não cadastrada.", "edtCdFilial"},
    // Disabled fields are not checked, whatever they hold.
    {"EmpresaIgnoraCamposDesabilitados",
     0,
     0,
     {{"edtSgCia", "XYZ"}, {"medCdProduto", ""}},
     "",
     "cbbTipoGrafico"},
    {"CompanhiaCompleta", 1, 0, {}, "", "cbbTipoGrafico"},
    {"CompanhiaSemSiglaNemManual",
     1,
     0,
     {{"edtSgCia", ""}, {"edtManual", ""}},
     "Companhia deve ser informada.",
     "edtSgCia"},
    // The lookups run before the must-be-given pass: a manual without an airline is looked up (for no
    // airline) and is not found.
    {"CompanhiaSemSiglaComManual", 1, 0, {{"edtSgCia", ""}}, "Manual não cadastrado.", "edtManual"},
    {"CompanhiaNaoCadastrada", 1, 0, {{"edtSgCia", "XYZ"}}, "Companhia não cadastrada.", "edtSgCia"},
    {"CompanhiaSemManual", 1, 0, {{"edtManual", ""}}, "Manual deve ser informado.", "edtManual"},
    {"CompanhiaManualNaoCadastrado", 1, 0, {{"edtManual", "0009"}}, "Manual não cadastrado.", "edtManual"},
    // The order check comes before the lookups, the lookups before the must-be-given pass.
    {"CompanhiaDatasInvertidasPrimeiro",
     1,
     0,
     {{"edtSgCia", ""}, {"depInicial", "01/02/2025"}},
     "Data inicial deve ser menor ou igual à data final.",
     "depInicial"},
    {"VooCompleto", 2, 0, {}, "", "cbbTipoGrafico"},
    {"VooSemNumero", 2, 0, {{"edtNrVoo", ""}}, "Vôo deve ser informado.", "edtNrVoo"},
    {"VooNaoCadastrado", 2, 0, {{"edtNrVoo", "99999"}}, "Vôo não cadastrado.", "edtNrVoo"},
    {"VooSemManualAntesDoVooVazio",
     2,
     0,
     {{"edtManual", ""}, {"edtNrVoo", ""}},
     "Manual deve ser informado.",
     "edtManual"},
    {"ServicoCompleto", 3, 0, {}, "", "cbbTipoGrafico"},
    {"ServicoSemCodigo", 3, 0, {{"medCdServico", ""}}, "Serviço deve ser informado.", "medCdServico"},
    {"ServicoNaoCadastrado",
     3,
     0,
     {{"medCdServico", "9999999999"}},
     "Serviço não cadastrado.",
     "medCdServico"},
    {"ReceitaPadraoCompleta", 4, 0, {}, "", "cbbTipoGrafico"},
    {"ReceitaPadraoSemCompanhia",
     4,
     3,
     {{"edtSgCia", ""}, {"medCdReceita", "4010010001"}},
     "",
     "cbbTipoGrafico"},
    {"ReceitaSemCodigo", 4, 0, {{"medCdReceita", ""}}, "Receita deve ser informada.", "medCdReceita"},
    {"ReceitaNaoCadastrada",
     4,
     0,
     {{"medCdReceita", "4999999999"}},
     "Receita não cadastrada.",
     "medCdReceita"},
    {"ReceitaCiaSemCompanhia",
     4,
     4,
     {{"edtSgCia", ""}, {"edtManual", ""}, {"medCdReceita", "4010010001"}},
     "Companhia deve ser informada.",
     "edtSgCia"},
    {"ReceitaComparativoSemManual", 4, 8, {{"edtManual", ""}}, "Manual deve ser informado.", "edtManual"},
    {"ProdutoCompleto", 5, 0, {}, "", "cbbTipoGrafico"},
    {"ProdutoSemCodigo", 5, 0, {{"medCdProduto", ""}}, "Produto inicial deve ser informado.", "medCdProduto"},
    {"ProdutoNaoCadastrado",
     5,
     0,
     {{"medCdProduto", "1999999999"}},
     "Produto não cadastrado.",
     "medCdProduto"},
    {"ProdutoComparativoCompleto", 5, 4, {}, "", "cbbTipoGrafico"},
    {"ProdutoComparativoSemFinal",
     5,
     6,
     {{"medCdProduto2", ""}},
     "Produto final deve ser informado.",
     "medCdProduto2"},
    {"ProdutoComparativoFinalNaoCadastrado",
     5,
     7,
     {{"medCdProduto2", "1999999999"}},
     "Produto não cadastrado.",
     "medCdProduto2"},
    {"ProdutoComparativoInvertido",
     5,
     5,
     {{"medCdProduto", "1010010002"}, {"medCdProduto2", "1010010001"}},
     "Produto inicial deve ser menor ou igual ao produto final.",
     "medCdProduto"},
    {"ProdutoEntreCustosSemFinal", 5, 8, {{"medCdProduto2", ""}}, "", "cbbTipoGrafico"},
};

TEST_P(Checks, TheChartButtonStopsOnTheFirstFaultWithItsMessageAndFocusForEveryChartKind) {
    for (const FinalCase& c : kFinals) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        chooseKind(c.kind, c.measure);
        fillValid();
        for (const auto& [name, text] : c.changed)
            type(evolcusto::host::findControl(form, QLatin1String(name)), QString::fromUtf8(text));
        form->cbbTipoGrafico->setFocus();
        messages.clear();
        evolcusto::host::clickControl(form->sbtGrafico);
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
        EXPECT_EQ(focusName(), c.focus);
    }
}

TEST_P(Checks, TwoRejectedFieldsDoNotHandTheFocusBackAndForth) {
    // The focus put back on the airline leaves the manual, itself not registered: that is no exit of the
    // user's, so the manual is not checked on it (the two checks would otherwise call each other forever).
    chooseKind(1);
    fillValid();
    type(form->edtSgCia, "XYZ");
    type(form->edtManual, "9");
    form->edtManual->setFocus();
    messages.clear();
    evolcusto::host::clickControl(form->sbtGrafico);
    EXPECT_EQ(messages.texts(), QStringList({"Companhia não cadastrada."}));
    EXPECT_EQ(focusName(), "edtSgCia");
    // Closing the screen with rejected fields checks nothing either.
    messages.clear();
    form->Close();
    moduletest::processDeferredDeletes();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
}

// ---- Order of dates and products, from the chart button ----

struct OrderCase {
    const char* name;
    int measure; // product cost measure (chart kind 5)
    const char* start;
    const char* end;
    const char* first;
    const char* second;
    QString message;
    const char* focus;
};

const OrderCase kOrders[] = {
    {"DatasIguais", 4, "15/03/2025", "15/03/2025", "1010010001", "1010010002", "", ""},
    {"DataFinalAntes", 4, "15/03/2025", "14/03/2025", "1010010001", "1010010002",
     "Data inicial deve ser menor ou igual à data final.", "depInicial"},
    {"ProdutosIguais", 4, "01/03/2025", "31/03/2025", "1010010001", "1010010001", "", ""},
    {"ProdutoInicialDepois", 4, "01/03/2025", "31/03/2025", "1010010002", "1010010001",
     "Produto inicial deve ser menor ou igual ao produto final.", "medCdProduto"},
    // A proper prefix sorts first: no order message; the incomplete code is then refused as such.
    {"PrefixoAntes", 4, "01/03/2025", "31/03/2025", "101001000", "1010010001",
     "Código \"101001000\" inválido: informe o código completo, com os 10 dígitos da máscara 9.99.999.9999.",
     "medCdProduto"},
    {"PrefixoDepois", 4, "01/03/2025", "31/03/2025", "1010010001", "101001000",
     "Produto inicial deve ser menor ou igual ao produto final.", "medCdProduto"},
    // Only the first product field enabled: the second's old text is not compared.
    {"SoUmProduto", 0, "01/03/2025", "31/03/2025", "1010010002", "1010010001", "", ""},
    // An invalid date is reported as invalid, not as out of order.
    {"DataFinalInvalidaNaoEOrdem", 4, "15/03/2025", "99/99/2025", "1010010001", "1010010002",
     "'99/99/2025' não é uma data válida.", "depFinal"},
};

TEST_P(Checks, DatesAndProductsMustBeInOrder) {
    for (const OrderCase& c : kOrders) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        chooseKind(5, 4);
        type(form->medCdProduto2, QString::fromLatin1(c.second));
        chooseKind(5, c.measure);
        type(form->depInicial, QString::fromLatin1(c.start));
        type(form->depFinal, QString::fromLatin1(c.end));
        type(form->medCdProduto, QString::fromLatin1(c.first));
        messages.clear();
        form->cbbTipoGrafico->setFocus();
        evolcusto::host::clickControl(form->sbtGrafico);
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
        if (*c.focus) {
            EXPECT_EQ(focusName(), c.focus);
        }
    }
}

// A period longer than the one the cost server announced at the login is told in the user's words before
// any cost call; the longest accepted one goes to the server.
TEST_P(Checks, APeriodLongerThanTheServerComputesIsToldBeforeTheCall) {
    ASSERT_EQ(evolcusto::host::Login().MaxDiasPeriodo, 3653) << "the login announces the server's limit";
    struct PeriodCase {
        const char* start;
        const char* end;
        QString message; // empty: the request goes to the server
    };
    const PeriodCase cases[] = {
        {"01/01/2015", "31/12/2025",
         "O período de 01/01/2015 a 31/12/2025 tem 4018 dias, e o servidor de custos calcula no máximo "
         "3653 dias (10 anos) de uma vez. Escolha uma data final até 31/12/2024, ou uma data inicial mais "
         "próxima."},
        {"01/01/2016", "01/01/2026",
         "O período de 01/01/2016 a 01/01/2026 tem 3654 dias, e o servidor de custos calcula no máximo "
         "3653 dias (10 anos) de uma vez. Escolha uma data final até 31/12/2025, ou uma data inicial mais "
         "próxima."},
        {"01/01/2016", "31/12/2025", ""},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.end);
        chooseKind(0);
        type(form->depInicial, QString::fromLatin1(c.start));
        type(form->depFinal, QString::fromLatin1(c.end));
        const int before = serverCalls("GetEmpresa");
        messages.clear();
        evolcusto::host::clickControl(form->sbtGrafico);
        if (c.message.isEmpty()) {
            EXPECT_EQ(serverCalls("GetEmpresa", before + 1), before + 1);
            for (const QString& text : messages.texts())
                EXPECT_FALSE(text.contains("período")) << text.toStdString();
        } else {
            EXPECT_EQ(messages.texts(), QStringList({c.message}));
            EXPECT_EQ(focusName(), "depFinal");
            EXPECT_EQ(serverCalls("GetEmpresa"), before) << "nothing asked of the server";
        }
    }
}

// ---- How often the chart button looks a field up ----

struct LookupCountCase {
    const char* name;
    int kind, measure;
    FieldOf field;
    int whenNotActive, whenActive;
};

// What each field is looked up in: a query (counted by its reopenings) or a server method.
struct LookupSource {
    const char* field;
    std::function<evolcusto::host::TDataSet*(TfrmEvolucaoCusto&)> query;
    const char* method;
};

// The source of the field, null for a field none names.
const LookupSource* lookupSourceOf(const QWidget* field) {
    static const LookupSource sources[] = {
        {"edtCdFilial", [](TfrmEvolucaoCusto& f) { return f.qryFilial->Query(); }, nullptr},
        {"edtSgCia", [](TfrmEvolucaoCusto& f) { return f.qryCompanhia->Query(); }, nullptr},
        {"edtManual", [](TfrmEvolucaoCusto& f) { return f.qryManualCia->Query(); }, nullptr},
        {"edtNrVoo", nullptr, "GetVoo"},
        {"medCdServico", nullptr, "GetServico"},
        {"medCdReceita", nullptr, "GetReceita"},
        {"medCdProduto", [](TfrmEvolucaoCusto& f) { return f.qryProduto->Query(); }, nullptr},
    };
    for (const LookupSource& s : sources)
        if (field->objectName() == QLatin1String(s.field))
            return &s;
    return nullptr;
}

// Counts into `lookups` every lookup of the query: each one closes the query before it opens it again.
QMetaObject::Connection countQueryLookups(evolcusto::host::TDataSet* dataSet, int& lookups) {
    return QObject::connect(dataSet, &evolcusto::host::TDataSet::DataChanged, [&lookups, dataSet] {
        if (!dataSet->Active())
            ++lookups;
    });
}

TEST_P(Checks, TheChartButtonLooksAFilledFieldUpOnceAndTheActiveOneTwice) {
    // The flight is the exception: its first lookup fills the leg, which closes its gate for the second.
    const LookupCountCase cases[] = {
        {"Filial", 0, 0, [](TfrmEvolucaoCusto& f) { return f.edtCdFilial; }, 1, 2},
        {"Companhia", 1, 0, [](TfrmEvolucaoCusto& f) { return f.edtSgCia; }, 1, 2},
        {"Manual", 1, 0, [](TfrmEvolucaoCusto& f) { return f.edtManual; }, 1, 2},
        {"Voo", 2, 0, [](TfrmEvolucaoCusto& f) { return f.edtNrVoo; }, 1, 1},
        {"Servico", 3, 0, [](TfrmEvolucaoCusto& f) { return f.medCdServico; }, 1, 2},
        {"Receita", 4, 0, [](TfrmEvolucaoCusto& f) { return f.medCdReceita; }, 1, 2},
        // The product query: the checks look the product up once, and the request itself reads the initial
        // product again before its cost calls.
        {"Produto", 5, 0, [](TfrmEvolucaoCusto& f) { return f.medCdProduto; }, 2, 2},
    };
    for (const LookupCountCase& c : cases) {
        for (bool active : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (active ? " active" : " not active"));
            TearDown();
            SetUp();
            chooseKind(c.kind, c.measure);
            fillValid();
            QWidget* field = c.field(*form);
            const LookupSource* source = lookupSourceOf(field);
            ASSERT_NE(source, nullptr);
            int lookups = 0;
            QMetaObject::Connection counting;
            int callsBefore = 0;
            if (source->query) {
                counting = countQueryLookups(source->query(*form), lookups);
            } else {
                callsBefore = serverCalls(source->method);
            }
            (active ? field : static_cast<QWidget*>(form->cbbTipoGrafico))->setFocus();
            messages.clear();
            evolcusto::host::clickControl(form->sbtGrafico);
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
            const int expected = active ? c.whenActive : c.whenNotActive;
            if (source->query) {
                QObject::disconnect(counting);
                EXPECT_EQ(lookups, expected);
            } else {
                // A sentinel call afterwards: its line proves that every line before it has arrived.
                EXPECT_EQ(serverCalls(source->method, callsBefore + expected) - callsBefore, expected);
            }
        }
    }
}

// ---- Failing server calls ----

TEST_P(Checks, AFailingServerCallStopsEachServerListAndCheckKeepingTheOldRows) {
    // A server of this test's own, stopped once the lists hold rows.
    testsupport::ServerProcess server(backend->database().location());
    TearDown();
    backend->openSharedDatabase();
    backend->logIn(&server);
    evolcusto::host::Application().setDisplaySize(800, 600);
    IniProc();
    ASSERT_TRUE(Cli_vtr51400::boIDCriado);
    form = Cli_vtr51400::frmEvolucaoCusto;

    chooseKind(2);
    typeAndLeave(form->edtSgCia, "ASU");
    press(form->sbtVoo);
    chooseKind(3);
    press(form->sbtServico);
    chooseKind(4);
    press(form->sbtReceita);
    const int voos = form->cdsVoo->RecordCount();
    const int servicos = form->cdsServico->RecordCount();
    const int receitas = form->cdsReceita->RecordCount();
    ASSERT_GT(voos, 0);
    ASSERT_GT(servicos, 0);
    ASSERT_GT(receitas, 0);
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join('\n').toStdString();
    server.stop();

    struct Failing {
        const char* name;
        int kind;
        std::function<void()> act;
        const char* focus; // for the checks: the field
    };
    const Failing cases[] = {
        {"lista de vôos", 2, [&] { EXPECT_FALSE(press(form->sbtVoo).shown); }, nullptr},
        {"lista de serviços", 3, [&] { EXPECT_FALSE(press(form->sbtServico).shown); }, nullptr},
        {"lista de receitas", 4, [&] { EXPECT_FALSE(press(form->sbtReceita).shown); }, nullptr},
        {"Vd_Voo", 2, [&] { typeAndLeave(form->edtNrVoo, "1500"); }, "edtNrVoo"},
        {"Vd_Servico", 3, [&] { typeAndLeave(form->medCdServico, "5010010001"); }, "medCdServico"},
        {"Vd_Receita", 4, [&] { typeAndLeave(form->medCdReceita, "4010010001"); }, "medCdReceita"},
    };
    for (const Failing& c : cases) {
        SCOPED_TRACE(c.name);
        chooseKind(c.kind);
        form->cbbTipoGrafico->setFocus();
        messages.clear();
        c.act();
        EXPECT_EQ(messages.count(), 1) << messages.texts().join('\n').toStdString();
        EXPECT_EQ(evolcusto::host::currentWaitOverlay(), nullptr) << "the wait animation stayed";
        if (c.focus) {
            EXPECT_EQ(focusName(), c.focus);
        }
        EXPECT_EQ(form->cdsVoo->RecordCount(), voos);
        EXPECT_EQ(form->cdsServico->RecordCount(), servicos);
        EXPECT_EQ(form->cdsReceita->RecordCount(), receitas);
    }
}

// ---- Text typed to break the queries ----

TEST_P(Checks, InjectionAttemptsInEveryCodeFieldArePlainUnregisteredValues) {
    const QString attempts[] = {
        "'",
        "' OR 1=1 --",
        "%",
        "1' OR '1'='1",
        "\"; DROP TABLE FILIAL; --",
        QString(5000, QLatin1Char('9')),
        QString::fromUtf8("\x01\x02\t\n\r\x7f"),
    };
    struct Field {
        const char* name;
        int kind, measure;
        const char* airline;
    };
    const Field fields[] = {
        {"edtCdFilial", 0, 0, ""},  {"edtSgCia", 1, 0, ""},        {"edtManual", 1, 0, "ASU"},
        {"edtNrVoo", 2, 0, "ASU"},  {"medCdServico", 3, 0, "ASU"}, {"medCdReceita", 4, 0, ""},
        {"medCdProduto", 5, 4, ""}, {"medCdProduto2", 5, 4, ""},
    };
    const char* tables[] = {"FILIAL", "COMPANHIA", "CIAFILI", "MANUALCIA", "PRODUTO", "VOO", "TRECHO"};
    std::map<std::string, int> before;
    for (const char* table : tables)
        before[table] = rowCount(table);

    for (const Field& f : fields) {
        for (const QString& attempt : attempts) {
            SCOPED_TRACE(std::string(f.name) + " <- " + attempt.left(20).toStdString());
            TearDown();
            SetUp();
            chooseKind(f.kind, f.measure);
            if (*f.airline)
                typeAndLeave(form->edtSgCia, QString::fromLatin1(f.airline));
            messages.clear();
            QWidget* field = evolcusto::host::findControl(form, QLatin1String(f.name));
            typeAndLeave(field, attempt);
            // Whatever the field kept of it is a code that is not registered (or, for a product or
            // recipe, not a complete code); never a database or server error.
            ASSERT_LE(messages.count(), 1);
            if (messages.count() == 1) {
                const QString shown = messages.last();
                EXPECT_TRUE(shown.contains(QStringLiteral("não cadastrad")) || shown.startsWith("Código \""))
                    << shown.toStdString();
            }
            EXPECT_TRUE(form->edtNmFilial->Text().isEmpty() || f.name != std::string("edtCdFilial"));
        }
    }
    for (const char* table : tables)
        EXPECT_EQ(rowCount(table), before[table]) << table;
}

INSTANTIATE_TEST_SUITE_P(Backends, Checks, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace filtertest
