// The filter screen's layout as a user meets it: where it opens and what it is called, every control whole
// and none covering another, the airline field's capitals, and the tab order through the price basis to
// the branch. The lookup lists, messages, combos' items and colours are the other suites' (LookupsTest,
// ChecksTest, ControlStatesTest, AppearanceTest).

#include "tests/modulesupport/ModuleSession.h"

#include "host/controls/ControlAccess.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace moduletest {
namespace {

using Cli_vtr51400::TfrmEvolucaoCusto;

// Holds no state of its own; each test opens a new screen.
class Layout : public ScreenTest {};

// The designed controls a user sees: named widgets of the screen's group, not Qt's own parts nor the
// weekday labels a date edit makes for itself (they sit inside it).
QList<QWidget*> designedControls(TfrmEvolucaoCusto& form) {
    QList<QWidget*> controls;
    for (QWidget* w : form.grbDadosRel->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) &&
            !name.startsWith(QLatin1String("lblDiaSemana")))
            controls << w;
    }
    return controls;
}

TEST_F(Layout, TheScreenOpensAtItsPlaceWithEveryControlWholeAndNoneCoveringAnother) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->frame(), form) << "an MDI child";
    EXPECT_EQ(form->frame()->pos(), QPoint(388, 198)) << "its place in the main form";
    EXPECT_EQ(form->frame()->windowTitle(), QStringLiteral("Evolução de Custo"));
    EXPECT_EQ(form->lblCodTela->text(), QStringLiteral("VTR51400"));
    EXPECT_EQ(form->sbtGrafico->toolTip(), QStringLiteral("Gráfico de Evolução de Custo"));

    const QList<QWidget*> controls = designedControls(*form);
    ASSERT_GT(controls.size(), 40);
    for (QWidget* control : controls) {
        const std::string name = control->objectName().toStdString();
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry())) << name << " is cut off";
        for (QWidget* other : controls)
            if (other != control && other->parentWidget() == control->parentWidget() &&
                control->objectName() < other->objectName()) {
                EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                    << name << " and " << other->objectName().toStdString() << " cover each other";
            }
    }
}

TEST_F(Layout, TheAirlineFieldTakesFiveCapitals) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    evolcusto::host::pickIndex(form->cbbTipoGrafico, 1);
    form->edtSgCia->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form->edtSgCia, QStringLiteral("asu12x"));
    EXPECT_EQ(form->edtSgCia->Text(), QStringLiteral("ASU12"));
}

// With the second product enabled (product chart, a comparison of two products), Tab goes from it to the
// price basis and then to the branch code, the last stop although it sits near the top.
TEST_F(Layout, TabGoesFromTheSecondProductToThePriceBasisThenTheBranch) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    // Kind 5 with measure 4 is one of the states that enable both the second product and the price
    // group; with the field disabled it could not take the focus.
    evolcusto::host::pickIndex(form->cbbTipoGrafico, 5);
    evolcusto::host::pickIndex(form->cbbTipoProduto, 4);
    QWidget* window = form->window();
    window->activateWindow();
    // QApplication::focusWidget() reports focus only in an active window, so the test waits for
    // activation before it sets the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    form->medCdProduto2->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), form->medCdProduto2);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* afterProduct = QApplication::focusWidget();
    // Checked before use: the widget found here receives the next Tab.
    ASSERT_NE(afterProduct, nullptr);
    EXPECT_TRUE(form->grbPreco->isAncestorOf(afterProduct)) << afterProduct->objectName().toStdString();
    EXPECT_EQ(afterProduct, form->rbtCom) << "the checked price basis";

    // The radio buttons count as one stop, so the second Tab leaves the group instead of going to
    // rbtSem.
    QTest::keyClick(afterProduct, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->edtCdFilial)
        << QApplication::focusWidget()->objectName().toStdString();
}

// The tab order skips what the rule disabled: from the airline to the manual under the airline chart.
TEST_F(Layout, TabSkipsDisabledAndDescriptionFields) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    // Kind 1 enables the airline group only, so edtSgCia and edtManual are the editable stops
    // there.
    evolcusto::host::pickIndex(form->cbbTipoGrafico, 1);
    QWidget* window = form->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    form->edtSgCia->setFocus(Qt::TabFocusReason);
    // The disabled description edtNmCia is passed over, and the enabled lookup button sbtCompanhia
    // is no stop either.
    QTest::keyClick(form->edtSgCia, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->edtManual)
        << QApplication::focusWidget()->objectName().toStdString();
}

} // namespace
} // namespace moduletest
