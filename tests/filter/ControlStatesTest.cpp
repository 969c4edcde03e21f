// The filter screen's control states and colour rule for every chart kind and cost measure, picked as a
// user picks them, on a real screen connected to the real cost server.

#include "tests/modulesupport/ModuleSession.h"

#include "host/controls/Colors.h"
#include "host/controls/ControlAccess.h"

#include <QSet>
#include <QStringList>

namespace moduletest {
namespace {

using Cli_vtr51400::ChartKind;
using Cli_vtr51400::ProductMeasure;
using Cli_vtr51400::RecipeMeasure;
using Cli_vtr51400::TfrmEvolucaoCusto;

// Groups of controls that are enabled together, as the design's state table names them.
const std::map<std::string, QStringList> kGroups = {
    {"preco", {"grbPreco", "rbtCom", "rbtSem"}},
    {"tipoReceita", {"cbbTipoReceita"}},
    {"tipoProduto", {"cbbTipoProduto"}},
    {"cia", {"edtSgCia", "sbtCompanhia", "lblSgCia", "edtManual", "btnManual", "lblManual"}},
    {"voo", {"edtNrVoo", "sbtVoo", "lblNrVoo"}},
    {"servico", {"medCdServico", "sbtServico", "lblCdServico"}},
    {"receita", {"medCdReceita", "sbtReceita", "lblCdReceita"}},
    {"produto", {"medCdProduto", "sbtProduto", "lblCdProduto"}},
    {"produto2", {"medCdProduto2", "sbtProduto2", "lblProdutoFin"}},
    {"intervalo", {"cbbIntervalo", "lblIntervalo"}},
};
// The controls the colour rule repaints.
const QStringList kRecoloured = {"cbbTipoReceita", "cbbTipoProduto", "cbbIntervalo", "edtSgCia",
                                 "edtManual",      "edtNrVoo",       "medCdServico", "medCdReceita",
                                 "medCdProduto",   "medCdProduto2"};
// Never touched by the rule.
const QStringList kAlwaysEnabled = {"cbbTipoGrafico", "depInicial", "depFinal",  "edtCdFilial",
                                    "btpFilial",      "lblFilial",  "sbtGrafico"};
// These names appear in no group of kGroups, so the state test expects them disabled under every
// chart kind, in the button-face colour.
const QStringList kDescriptions = {"edtNmFilial",  "edtNmCia",     "edtDsManual",  "edtTrecho",
                                   "edtDsServico", "edtDsReceita", "edtNmProduto", "edtNmProduto2"};

// One row of the expected state table. Controls outside the named groups must be disabled, so a
// row states the whole screen and not just what changes.
struct StateCase {
    int kind;            // cbbTipoGrafico
    int measure;         // cbbTipoReceita for kind 4, cbbTipoProduto for kind 5, else unused
    const char* enabled; // the groups enabled, blank separated
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << "kind " << c.kind << ", measure " << c.measure;
}

// Kinds 0 to 3 take no measure and have one row each; kinds 4 and 5 have one row for each measure
// from 0 to 8, which makes 22 cases. Under kind 4 the airline group joins from measure 4 on. Under
// kind 5 the second product belongs to measures 4 to 7, and the interval to 0, 1, 4 and 5.
const StateCase kStates[] = {
    {0, 0, ""},
    {1, 0, "cia"},
    {2, 0, "cia voo"},
    {3, 0, "cia servico"},
    {4, 0, "preco tipoReceita receita"},
    {4, 1, "preco tipoReceita receita"},
    {4, 2, "preco tipoReceita receita"},
    {4, 3, "preco tipoReceita receita"},
    {4, 4, "preco tipoReceita receita cia"},
    {4, 5, "preco tipoReceita receita cia"},
    {4, 6, "preco tipoReceita receita cia"},
    {4, 7, "preco tipoReceita receita cia"},
    {4, 8, "preco tipoReceita receita cia"},
    {5, 0, "preco tipoProduto produto intervalo"},
    {5, 1, "preco tipoProduto produto intervalo"},
    {5, 2, "preco tipoProduto produto"},
    {5, 3, "preco tipoProduto produto"},
    {5, 4, "preco tipoProduto produto produto2 intervalo"},
    {5, 5, "preco tipoProduto produto produto2 intervalo"},
    {5, 6, "preco tipoProduto produto produto2"},
    {5, 7, "preco tipoProduto produto produto2"},
    {5, 8, "preco tipoProduto produto"},
};

// ScreenTest is already a test fixture, so only the parameter interface is added. Deriving from
// TestWithParam as well would bring in a second testing::Test base.
class ControlStates : public ScreenTest, public ::testing::WithParamInterface<StateCase> {};

// Drives the combos to one row of kStates, builds the set of names that row enables, then compares
// every listed control with that set, first for its state and then for its colour.
TEST_P(ControlStates, FollowTheChartKindAndCostMeasureWithTheirColours) {
    const StateCase c = GetParam();
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);

    // Start from another state, so the rule has to change every control, not just leave it.
    evolcusto::host::pickIndex(form->cbbTipoGrafico, c.kind == 5 ? 4 : 5);
    // The kind comes before the measure because each measure combo is enabled only under its own
    // kind. For kind 5 the picks run 4, 5, then the product measure; for kind 2 they run 5, 2 and
    // no measure follows.
    evolcusto::host::pickIndex(form->cbbTipoGrafico, c.kind);
    if (c.kind == 4)
        evolcusto::host::pickIndex(form->cbbTipoReceita, c.measure);
    if (c.kind == 5)
        evolcusto::host::pickIndex(form->cbbTipoProduto, c.measure);

    // A control is expected enabled exactly when its name is in this set. For kind 0 nothing is
    // added, so only the names in kAlwaysEnabled remain.
    QSet<QString> enabled(kAlwaysEnabled.begin(), kAlwaysEnabled.end());
    // Skipping empty parts matters for kind 0: its empty string would otherwise yield one empty
    // group name, and at() throws for a key the map lacks. A misspelt group in kStates fails the
    // same way instead of being ignored.
    for (const QString& group : QString::fromLatin1(c.enabled).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        for (const QString& name : kGroups.at(group.toStdString()))
            enabled.insert(name);

    // The description fields are checked here but never put into the enabled set, so the loop
    // below demands that they are disabled.
    QStringList checked = kAlwaysEnabled + kDescriptions;
    for (const auto& [group, names] : kGroups)
        checked += names;
    for (const QString& name : checked) {
        // A name with no matching control ends the test here, before the pointer is used.
        QWidget* control = evolcusto::host::findControl(form, name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        // Qt reports a widget as disabled when one of its ancestors is. The price radio buttons
        // sit inside grbPreco, so they can be enabled only if the group box is too.
        EXPECT_EQ(control->isEnabled(), enabled.contains(name)) << name.toStdString();
        // isVisible() is true only while all the ancestors are shown as well, so this relies on
        // the screen being open.
        EXPECT_TRUE(control->isVisible()) << name.toStdString() << " is never hidden";
    }
    // Under kind 1, for example, edtSgCia and edtManual must be clInfoBk and the other eight
    // clBtnFace. The buttons and labels of a group are checked for their state alone.
    for (const QString& name : kRecoloured) {
        // No null check is needed: every name in kRecoloured also belongs to a group, and the loop
        // above has already asserted that those controls exist.
        QWidget* control = evolcusto::host::findControl(form, name);
        EXPECT_EQ(evolcusto::host::colorName(control),
                  enabled.contains(name) ? QStringLiteral("clInfoBk") : QStringLiteral("clBtnFace"))
            << name.toStdString();
    }
    for (const QString& name : kDescriptions)
        EXPECT_EQ(evolcusto::host::colorName(evolcusto::host::findControl(form, name)),
                  QStringLiteral("clBtnFace"))
            << name.toStdString();
    // Holds in each case, including those where the price group is disabled: disabling the radio
    // button must not uncheck it.
    EXPECT_TRUE(form->rbtCom->isChecked()) << "the rule never changes a value";
}

INSTANTIATE_TEST_SUITE_P(AllKindsAndMeasures, ControlStates, ::testing::ValuesIn(kStates),
                         [](const auto& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores. The pair of kind and measure is unique in kStates, and
                             // {4, 6} becomes kind4_measure6.
                             return "kind" + std::to_string(info.param.kind) + "_measure" +
                                    std::to_string(info.param.measure);
                         });

// A separate fixture for the tests without parameters, since GoogleTest does not let TEST_F and
// TEST_P share one suite.
class ControlStateChanges : public ScreenTest {};

// The measure combos only re-apply the rule: a measure picked under another chart kind enables nothing.
TEST_F(ControlStateChanges, MeasureChangesReapplyTheRuleForTheCurrentKindOnly) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    evolcusto::host::pickIndex(form->cbbTipoGrafico, 4);
    // Measure 6 is one of the recipe measures that enable the airline group. The assert proves
    // that it was enabled, so the check after the next pick sees a real change.
    evolcusto::host::pickIndex(form->cbbTipoReceita, 6);
    ASSERT_TRUE(form->edtSgCia->isEnabled());
    // Measure 3 is the last recipe measure without the airline group, so this pick crosses the
    // boundary in the table while the chart kind stays at 4.
    evolcusto::host::pickIndex(form->cbbTipoReceita, 3);
    EXPECT_FALSE(form->edtSgCia->isEnabled()) << "back to a standard cost disables the airline again";

    evolcusto::host::pickIndex(form->cbbTipoGrafico, 5);
    // Measure 4 enables both the second product and the interval, the two controls that must go
    // off again when the kind alone changes to 0.
    evolcusto::host::pickIndex(form->cbbTipoProduto, 4);
    ASSERT_TRUE(form->medCdProduto2->isEnabled());
    evolcusto::host::pickIndex(form->cbbTipoGrafico, 0);
    EXPECT_FALSE(form->medCdProduto2->isEnabled()) << "the second product needs the product chart";
    EXPECT_FALSE(form->cbbIntervalo->isEnabled());
    EXPECT_EQ(form->cbbTipoProduto->ItemIndex(), 4) << "a disabled measure keeps its selection";
}

// Selecting from code, as the creation does, runs no change handler.
TEST_F(ControlStateChanges, SelectingFromCodeLeavesTheStatesAlone) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    // Had the change handler run, kind 3 would have enabled the service group and painted its
    // field clInfoBk. The two checks below would then fail.
    form->cbbTipoGrafico->SetItemIndex(3);
    EXPECT_FALSE(form->medCdServico->isEnabled());
    EXPECT_EQ(evolcusto::host::colorName(form->medCdServico), QStringLiteral("clBtnFace"));
}

} // namespace
} // namespace moduletest

namespace moduletest {
namespace {

// The enums the filter code and the chart screen use name the designed combo items, by their index.
TEST_F(ControlStateChanges, EnumsNameTheDesignedItemsInOrder) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    struct Item {
        const char* combo;
        int value;
        const char* text;
    };
    // Each row ties an enumerator to the item text found at its numeric value, so reordering
    // either the enum or the combo's items breaks a row that it moves.
    const Item items[] = {
        {"cbbTipoGrafico", static_cast<int>(ChartKind::Empresa), "Empresa"},
        {"cbbTipoGrafico", static_cast<int>(ChartKind::Voo), "Vôo"},
        {"cbbTipoGrafico", static_cast<int>(ChartKind::Produto), "Produto"},
        {"cbbTipoReceita", static_cast<int>(RecipeMeasure::MedioLiquidoPadrao),
         "Custo Médio Líquido (Padrão)"},
        {"cbbTipoReceita", static_cast<int>(RecipeMeasure::UltCompraBrutoPadrao),
         "Custo Últ.Compra Bruto (Padrão)"},
        {"cbbTipoReceita", static_cast<int>(RecipeMeasure::MedioLiquidoCia), "Custo Médio Líquido (Cia)"},
        {"cbbTipoReceita", static_cast<int>(RecipeMeasure::ComparativoEntreCustos),
         "Comparativo Entre Custos"},
        {"cbbTipoProduto", static_cast<int>(ProductMeasure::CompraBruto), "Custo de Compra Bruto"},
        {"cbbTipoProduto", static_cast<int>(ProductMeasure::ComparativoMedioLiquido),
         "Comparativo Médio Líquido"},
        {"cbbTipoProduto", static_cast<int>(ProductMeasure::ComparativoCompraBruto),
         "Comparativo de Compra Bruto"},
        {"cbbTipoProduto", static_cast<int>(ProductMeasure::ComparativoEntreCustos),
         "Comparativo entre Custos"},
    };
    for (const Item& item : items) {
        // The cast gives null both for a missing control and for one that is not a combo box, and
        // the assert below stops on either.
        auto* combo = qobject_cast<QComboBox*>(evolcusto::host::findControl(form, QLatin1String(item.combo)));
        ASSERT_NE(combo, nullptr) << item.combo;
        // The expected texts hold accented letters, so they are decoded as UTF-8; a Latin-1
        // conversion would turn each accented letter into two characters.
        EXPECT_EQ(combo->itemText(item.value), QString::fromUtf8(item.text))
            << item.combo << " " << item.value;
    }
    // The named enumerator must be the last item: one item more or fewer in the combo breaks the
    // equality, even where the texts above still match.
    EXPECT_EQ(form->cbbTipoGrafico->count(), static_cast<int>(ChartKind::Produto) + 1);
    EXPECT_EQ(form->cbbTipoReceita->count(), static_cast<int>(RecipeMeasure::ComparativoEntreCustos) + 1);
    EXPECT_EQ(form->cbbTipoProduto->count(), static_cast<int>(ProductMeasure::ComparativoEntreCustos) + 1);

    // What the screen reports follows the user's picks.
    evolcusto::host::pickIndex(form->cbbTipoGrafico, static_cast<int>(ChartKind::Receita));
    // This pick follows the chart kind, as the recipe measure combo is enabled only under the
    // recipe kind.
    evolcusto::host::pickIndex(form->cbbTipoReceita, static_cast<int>(RecipeMeasure::UltCompraLiquidoCia));
    EXPECT_EQ(form->chartKind(), ChartKind::Receita);
    EXPECT_EQ(form->recipeMeasure(), RecipeMeasure::UltCompraLiquidoCia);
    evolcusto::host::pickIndex(form->cbbTipoGrafico, static_cast<int>(ChartKind::Produto));
    evolcusto::host::pickIndex(form->cbbTipoProduto, static_cast<int>(ProductMeasure::ComparativoMedioBruto));
    EXPECT_EQ(form->productMeasure(), ProductMeasure::ComparativoMedioBruto);
}

} // namespace
} // namespace moduletest
