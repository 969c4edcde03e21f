// What a new filter screen looks like after its creation handler, for a login free to pick its branch and
// for one bound to it.

#include "tests/modulesupport/ModuleSession.h"

#include "host/controls/Colors.h"
#include "host/services/LoginValues.h"
#include "host/services/Routines.h"

namespace moduletest {
namespace {

using Cli_vtr51400::TfrmEvolucaoCusto;

// One login to run the creation tests under. The name ends up in the test's name, and bound picks
// which of the session's two operators logs in.
struct LoginCase {
    const char* name;
    bool bound;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in a failure instead of
// the struct's raw bytes.
void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << c.name;
}

class Creation : public ScreenTest, public ::testing::WithParamInterface<LoginCase> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The base SetUp has already logged in the free operator. This second login replaces those
        // values, and it has to come before a test opens the screen, because creation takes the
        // branch from them.
        ModuleSession::get().logIn(GetParam().bound);
    }
};

TEST_P(Creation, FillsTheLoginBranchAndLocksItOnlyForABoundLogin) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    const evolcusto::host::LoginValues& login = evolcusto::host::Login();
    // Checks the precondition first: if the server reported the other kind of operator, the
    // enabled checks below would be judging the wrong case.
    ASSERT_EQ(login.ModuFili, GetParam().bound) << "the server's answer for this operator";
    ASSERT_FALSE(login.NomeFiliProc.isEmpty());

    EXPECT_EQ(form->edtCdFilial->Text(), login.FiliProc);
    EXPECT_EQ(form->edtNmFilial->text(), login.NomeFiliProc) << "the name survives the code's clearing rule";
    // For the "bound" case free is false, so the label, the code field and the button must all be
    // disabled; for "free" all three stay usable.
    const bool free = !GetParam().bound;
    EXPECT_EQ(form->lblFilial->isEnabled(), free);
    EXPECT_EQ(form->edtCdFilial->isEnabled(), free);
    EXPECT_EQ(form->btpFilial->isEnabled(), free);
    EXPECT_EQ(evolcusto::host::colorName(form->edtCdFilial), QStringLiteral("clInfoBk"))
        << "never recoloured, even locked";
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_P(Creation, StartsConnectedWithDefaultsMasksAndTheCompanyChart) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->netEvolCusto->Connected());
    EXPECT_EQ(form->netEvolCusto->ServerName(), QStringLiteral("Vtr51400.rdmEvolCusto"));
    EXPECT_EQ(form->netEvolCusto->Host(), evolcusto::host::Login().WebURL);
    EXPECT_EQ(form->netEvolCusto->Port(), evolcusto::host::Login().WebPort);

    // The combos are compared by their visible text, so a reordered item list fails here as well
    // as a different default index.
    EXPECT_EQ(form->cbbTipoGrafico->currentText(), QStringLiteral("Empresa"));
    EXPECT_EQ(form->cbbTipoReceita->currentText(), QStringLiteral("Custo Médio Líquido (Padrão)"));
    EXPECT_EQ(form->cbbTipoProduto->currentText(), QStringLiteral("Custo Médio Líquido"));
    EXPECT_EQ(form->cbbIntervalo->currentText(), QStringLiteral("Diário"));
    EXPECT_TRUE(form->rbtCom->isChecked());
    EXPECT_FALSE(form->rbtSem->isChecked());
    EXPECT_FALSE(form->grbPreco->isEnabled());
    EXPECT_TRUE(form->depInicial->IsEmpty());
    EXPECT_TRUE(form->depFinal->IsEmpty());

    const QString pict = evolcusto::host::DBPict(0);
    // The field's object name goes into the failure text, since all four checks share one source
    // line.
    for (evolcusto::host::TMaskEdit* field :
         {form->medCdServico, form->medCdReceita, form->medCdProduto, form->medCdProduto2})
        EXPECT_EQ(field->EditMask(), pict) << field->objectName().toStdString();
    EXPECT_EQ(form->cdsServicoCDPRODUTO->EditMask(), pict);
    EXPECT_EQ(form->qryProdutoCDARVPROD->EditMask(), pict);
    EXPECT_EQ(form->qryProduto2CDARVPROD->EditMask(), pict);
    // This recipe code takes its mask from DBPict(6), unlike the product codes above, which share
    // DBPict(0).
    EXPECT_EQ(form->cdsReceitaCDARVPROD->EditMask(), evolcusto::host::DBPict(6));
    EXPECT_EQ(form->edtCdFilial->EditMask(), QStringLiteral(">aaaa;0; "));

    EXPECT_EQ(form->Caption(), QStringLiteral("Evolução de Custo"));
    EXPECT_EQ(form->HelpContext(), 10051400);
    EXPECT_EQ(form->objectName(), QStringLiteral("frmEvolucaoCusto"));
}

// Runs each test of the fixture twice, with the suffixes /free and /bound. A suffix must be unique
// and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Logins, Creation,
                         ::testing::Values(LoginCase{"free", false}, LoginCase{"bound", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace moduletest
