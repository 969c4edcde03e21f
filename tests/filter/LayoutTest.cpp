// The filter screen's design as it reaches the screen: designed geometry of a few controls, texts, the
// tab order through the price basis to the branch, and the screen's own settings.

#include "tests/modulesupport/ModuleSession.h"

#include "hostapp/ControlDump.h"

#include "host/controls/ControlAccess.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace moduletest {
namespace {

using Cli_vtr51400::TfrmEvolucaoCusto;

struct Placement {
    const char* name;
    int left, top, width, height;
};

const Placement kPlacements[] = {
    {"grbDadosRel", 0, 0, 541, 352},      {"cbbTipoGrafico", 100, 15, 92, 21},
    {"cbbTipoProduto", 382, 15, 153, 21}, {"depFinal", 284, 40, 100, 21},
    {"cbbIntervalo", 472, 40, 63, 21},    {"edtCdFilial", 101, 80, 40, 21},
    {"edtNmFilial", 170, 80, 364, 21},    {"sbtCompanhia", 161, 105, 21, 21},
    {"edtTrecho", 185, 155, 350, 21},     {"medCdProduto2", 100, 270, 100, 21},
    {"grbPreco", 4, 304, 531, 39},        {"bvlMeio", 0, 237, 541, 2},
};

class Layout : public ScreenTest {};

TEST_F(Layout, ControlsSitWhereTheDesignPutsThem) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    for (const Placement& p : kPlacements) {
        QWidget* control = evolcusto::host::findControl(form, QLatin1String(p.name));
        ASSERT_NE(control, nullptr) << p.name;
        const QJsonObject d = evolcusto::hostapp::describeControl(control);
        EXPECT_EQ(QRect(d["left"].toInt(), d["top"].toInt(), d["width"].toInt(), d["height"].toInt()),
                  QRect(p.left, p.top, p.width, p.height))
            << p.name;
    }
    EXPECT_EQ(form->rbtSem->x(), 280);
    EXPECT_EQ(form->rbtCom->x(), 6);
    EXPECT_EQ(form->size(), QSize(595, 352)) << "client area";
    ASSERT_NE(form->frame(), form) << "an MDI child";
    EXPECT_EQ(form->frame()->pos(), QPoint(388, 198)) << "designed position in the main form";
}

TEST_F(Layout, TextsHintsAndLookupSettingsAreTheDesigns) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->lblCodTela->text(), QStringLiteral("VTR51400"));
    EXPECT_EQ(form->sbtGrafico->toolTip(), QStringLiteral("Gráfico de Evolução de Custo"));
    EXPECT_EQ(form->lblProdutoFin->text(), QStringLiteral("Produto Final"));
    EXPECT_EQ(form->grbPreco->title(), QStringLiteral("Utilizar Preço"));
    EXPECT_TRUE(form->lblGraf->font().bold());
    EXPECT_EQ(form->cbbTipoReceita->itemText(6), QStringLiteral("Custo Últ.Compra Líquido (Cia)"));
    EXPECT_EQ(form->cbbTipoProduto->itemText(8), QStringLiteral("Comparativo entre Custos"));
    EXPECT_EQ(form->depInicial->NomeSemana(),
              QStringList({"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"}));
    EXPECT_EQ(form->edtSgCia->MaxLength(), 5);
    EXPECT_EQ(form->edtSgCia->CharCase(), evolcusto::host::ecUpperCase);

    struct Lookup {
        evolcusto::host::TBtnPesquisa* button;
        QWidget* associate;
        evolcusto::host::TDataSet* dataSet;
        const char* title;
    };
    const Lookup lookups[] = {
        {form->btpFilial, form->edtCdFilial, form->qryFilial->Query(), "Filial"},
        {form->btnManual, form->edtManual, form->qryManualCia->Query(), "Manual"},
        {form->sbtVoo, form->edtNrVoo, form->cdsVoo, "Vôo"},
        {form->sbtProduto2, form->medCdProduto2, form->qryProduto2->Query(), "Produto"},
    };
    for (const Lookup& l : lookups) {
        EXPECT_EQ(l.button->toolTip(), QStringLiteral("Pesquisar")) << l.title;
        EXPECT_EQ(l.button->size(), QSize(21, 21)) << l.title;
        EXPECT_EQ(l.button->Associate(), l.associate) << l.title;
        ASSERT_NE(l.button->DataSource(), nullptr) << l.title;
        EXPECT_EQ(l.button->DataSource()->DataSet(), l.dataSet) << l.title;
        EXPECT_EQ(l.button->Title(), QString::fromUtf8(l.title));
    }
    EXPECT_EQ(form->btnManual->EmptyError(),
              QStringLiteral("Não há manual cadastrado para companhia informada."));
    EXPECT_EQ(form->sbtReceita->FieldCodigo(), QStringLiteral("CDARVREC"));
    EXPECT_EQ(form->msgPadrao->Lines().size(), 23);
    EXPECT_EQ(form->msgPadrao->Msg(QStringLiteral("DATAINI>DATAFIN")),
              QStringLiteral("Data inicial deve ser menor ou igual à data final."));
}

// With the second product enabled (product chart, a comparison of two products), Tab goes from it to the
// price basis and then to the branch code, the last stop although it sits near the top.
TEST_F(Layout, TabGoesFromTheSecondProductToThePriceBasisThenTheBranch) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    evolcusto::host::pickIndex(form->cbbTipoGrafico, 5);
    evolcusto::host::pickIndex(form->cbbTipoProduto, 4);
    QWidget* window = form->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    form->medCdProduto2->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), form->medCdProduto2);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* afterProduct = QApplication::focusWidget();
    ASSERT_NE(afterProduct, nullptr);
    EXPECT_TRUE(form->grbPreco->isAncestorOf(afterProduct)) << afterProduct->objectName().toStdString();
    EXPECT_EQ(afterProduct, form->rbtCom) << "the checked price basis";

    QTest::keyClick(afterProduct, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->edtCdFilial)
        << QApplication::focusWidget()->objectName().toStdString();
}

// The tab order skips what the rule disabled: from the airline to the manual under the airline chart.
TEST_F(Layout, TabSkipsDisabledAndDescriptionFields) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    evolcusto::host::pickIndex(form->cbbTipoGrafico, 1);
    QWidget* window = form->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    form->edtSgCia->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->edtSgCia, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->edtManual)
        << QApplication::focusWidget()->objectName().toStdString();
}

} // namespace
} // namespace moduletest
