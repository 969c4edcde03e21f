// The filter screen as a user sees it: one font for every control, whole texts in the closed lists and the
// date edits, each weekday below its date, the lists painted in their colours like the edits, the frame of
// the controls' group, a border that cannot be resized, a maximized screen that fills its area (and fits a
// 640 x 480 display), and tool buttons that Tab never reaches.

#include "tests/modulesupport/ModuleSession.h"

#include "host/controls/Colors.h"
#include "host/controls/ControlAccess.h"
#include "host/services/TApplication.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>
#include <map>

namespace moduletest {
namespace {

using Cli_vtr51400::TfrmEvolucaoCusto;
using evolcusto::host::TComboBox;
using evolcusto::host::TDateEditPlus;
using evolcusto::host::TfrmDadosGraf;
namespace host = evolcusto::host;

class Appearance : public ScreenTest {};

std::string nameOf(const QObject* o) {
    return o ? o->objectName().toStdString() : std::string("(none)");
}

// Named controls of the screen's group, but for the ones a control makes for itself (the weekday labels,
// smaller on purpose) and Qt's own parts.
QList<QWidget*> designedControls(TfrmEvolucaoCusto* form) {
    QList<QWidget*> controls;
    for (QWidget* w : form->grbDadosRel->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) &&
            !name.startsWith(QLatin1String("lblDiaSemana")))
            controls << w;
    }
    return controls;
}

bool isInk(QRgb pixel, QRgb background) {
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
               std::abs(qBlue(pixel) - qBlue(background)) >
           90;
}

// The colour most of the rectangle is painted in.
QRgb dominantColor(const QImage& image, const QRect& rect) {
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFF];
    QRgb best = 0;
    int most = -1;
    for (const auto& [color, count] : counts)
        if (count > most) {
            best = color;
            most = count;
        }
    return best;
}

// The width a line edit leaves for its text: its contents less its text margins and the two pixels
// QLineEdit keeps free on each side.
int textRoom(QLineEdit* edit) {
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.rect = edit->rect();
    frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
    frame.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &frame, edit)
                               .marginsRemoved(edit->textMargins());
    return contents.width() - 4;
}

// The label shows its whole text, inside the screen's group and over no other visible control.
void expectWholeAndClear(const QLabel* label, TfrmEvolucaoCusto* form) {
    const QFontMetrics fm(label->font());
    EXPECT_GE(label->contentsRect().width(), fm.horizontalAdvance(label->text())) << nameOf(label);
    EXPECT_GE(label->contentsRect().height(), fm.height()) << nameOf(label);
    EXPECT_TRUE(form->grbDadosRel->rect().contains(label->geometry())) << nameOf(label);
    for (QWidget* other : designedControls(form)) {
        if (!other->isVisibleTo(form))
            continue;
        EXPECT_FALSE(label->geometry().intersects(other->geometry()))
            << nameOf(label) << " covers " << nameOf(other);
    }
}

TEST_F(Appearance, EveryControlUsesTheDesignsFontAndTheCaptionsAreBold) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    const QFontInfo design(TfrmDadosGraf::screenFont());
    EXPECT_EQ(design.family(), QStringLiteral("Liberation Sans")) << "the classic dialog font's stand-in";
    const QList<QWidget*> controls = designedControls(form);
    ASSERT_GT(controls.size(), 40);
    for (QWidget* w : controls) {
        const QFontInfo info(w->font());
        EXPECT_EQ(info.family(), design.family()) << nameOf(w);
        EXPECT_EQ(info.pixelSize(), design.pixelSize()) << nameOf(w);
    }
    for (QWidget* w : {static_cast<QWidget*>(form->sbtHelp), static_cast<QWidget*>(form->sbtGrafico)})
        EXPECT_EQ(QFontInfo(w->font()).family(), design.family()) << nameOf(w);

    const struct {
        QWidget* control;
        bool bold;
    } weights[] = {
        {form->lblGraf, true},      {form->lblProdutoFin, true}, {form->grbPreco, true},
        {form->rbtCom, false},      {form->rbtSem, false},       {form->cbbTipoProduto, false},
        {form->edtNmFilial, false}, {form->depInicial, false},
    };
    for (const auto& w : weights)
        EXPECT_EQ(w.control->font().bold(), w.bold) << nameOf(w.control);
}

// Every item of every list, picked, is drawn whole in the closed list: as wide as the text is in the font it
// is drawn in, at the screen font's height; on the screen, its ink ends before the field does, and the two
// purchase comparisons read differently.
TEST_F(Appearance, ClosedListsShowEveryItemWhole) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    host::pickIndex(form->cbbTipoGrafico, 5);
    host::pickIndex(form->cbbTipoProduto, 4);
    const int designHeight = QFontInfo(TfrmDadosGraf::screenFont()).pixelSize();
    for (TComboBox* combo :
         {form->cbbTipoGrafico, form->cbbTipoReceita, form->cbbTipoProduto, form->cbbIntervalo}) {
        const QRect field = combo->closedTextRect();
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            const QFont drawn = combo->closedTextFont(text);
            EXPECT_LE(QFontMetrics(drawn).horizontalAdvance(text), field.width())
                << nameOf(combo) << ": " << text.toStdString();
            EXPECT_EQ(QFontInfo(drawn).pixelSize(), designHeight) << text.toStdString();
        }
    }
    EXPECT_EQ(form->cbbTipoGrafico->closedTextFont(QStringLiteral("Empresa")), form->cbbTipoGrafico->font())
        << "a text that fits is drawn as it is";

    TComboBox* produto = form->cbbTipoProduto;
    const QRect field = produto->closedTextRect();
    const QRgb background = host::toQColor(host::clInfoBk).rgb();
    QImage shown[2];
    for (int k = 0; k < 2; ++k) {
        produto->SetItemIndex(6 + k); // "Comparativo de Compra Líquido", "Comparativo de Compra Bruto"
        shown[k] = produto->grab().toImage();
        // A cut text has ink up to where the style clips it, one pixel past the field.
        int rightmostInk = -1;
        for (int y = field.top(); y <= field.bottom(); ++y)
            for (int x = field.left(); x <= field.right() + 1; ++x)
                if (isInk(shown[k].pixel(x, y), background))
                    rightmostInk = std::max(rightmostInk, x);
        ASSERT_GE(rightmostInk, 0) << "some text is drawn";
        EXPECT_LT(rightmostInk, field.right()) << produto->currentText().toStdString() << " is cut";
    }
    EXPECT_NE(shown[0].copy(field), shown[1].copy(field)) << "the two comparisons look alike";
}

// The date takes the whole field; its weekday sits in a label of its own just below, not cut and over no
// other control.
TEST_F(Appearance, DateEditsShowTheWholeDateWithTheWeekdayBelow) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    const struct {
        TDateEditPlus* edit;
        const char* label;
        QDate date;
        const char* weekday;
    } cases[] = {
        {form->depInicial, "lblDiaSemanaInicial", QDate(2025, 1, 5), "Domingo"},
        {form->depFinal, "lblDiaSemanaFinal", QDate(2025, 3, 31), "Segunda"},
        {form->depFinal, "lblDiaSemanaFinal", QDate(2025, 3, 1), "Sábado"},
    };
    for (const auto& c : cases) {
        c.edit->SetDate(c.date);
        ASSERT_EQ(c.edit->displayText(), c.date.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_LE(c.edit->fontMetrics().horizontalAdvance(c.edit->displayText()), textRoom(c.edit))
            << c.label;

        auto* label = form->findChild<QLabel*>(QLatin1String(c.label));
        ASSERT_NE(label, nullptr) << c.label;
        EXPECT_EQ(label, c.edit->weekdayLabel());
        EXPECT_EQ(label->parentWidget(), form->grbDadosRel);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.weekday));
        EXPECT_TRUE(label->isVisibleTo(form)) << c.label;
        EXPECT_GE(label->y(), c.edit->geometry().bottom()) << "below the field";
        expectWholeAndClear(label, form);
    }
    form->depInicial->SetDate(QDate());
    EXPECT_FALSE(form->depInicial->weekdayLabel()->isVisibleTo(form)) << "no date, no weekday";
}

TEST_F(Appearance, ListsArePaintedInTheirColoursLikeTheEdits) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    host::pickIndex(form->cbbTipoGrafico, 5);
    host::pickIndex(form->cbbTipoProduto, 4);
    const struct {
        QWidget* control;
        host::TColor color;
    } cases[] = {
        {form->cbbTipoGrafico, host::clInfoBk}, {form->cbbTipoProduto, host::clInfoBk},
        {form->cbbIntervalo, host::clInfoBk},   {form->cbbTipoReceita, host::clBtnFace},
        {form->medCdProduto, host::clInfoBk},   {form->edtSgCia, host::clBtnFace},
    };
    for (const auto& c : cases) {
        const QImage image = c.control->grab().toImage();
        QRect field = c.control->rect().adjusted(3, 3, -3, -3);
        if (auto* combo = qobject_cast<TComboBox*>(c.control))
            field = combo->closedTextRect();
        EXPECT_EQ(dominantColor(image, field), host::toQColor(c.color).rgb() & 0xFFFFFF)
            << nameOf(c.control) << " should be " << host::colorName(c.color).toStdString();
    }
}

TEST_F(Appearance, ControlsSitInAFramedGroupBox) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    auto* group = qobject_cast<QGroupBox*>(form->grbDadosRel);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->title().isEmpty());
    // Its frame runs down the left edge, where no control sits.
    const QImage image = group->grab().toImage();
    const QRgb face = image.pixel(5, 120);
    bool framed = false;
    for (int x = 0; x < 3; ++x)
        framed = framed || image.pixel(x, 120) != face;
    EXPECT_TRUE(framed);
}

// Dragging the corner leaves the screen as designed; maximized, it fills its area with the controls where
// the design put them, and restored it is as designed again.
TEST_F(Appearance, BorderIsNotSizeableAndMaximizedFillsTheArea) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(form->frame());
    ASSERT_NE(sub, nullptr);
    QMdiArea* area = sub->mdiArea();
    area->window()->resize(1024, 768);
    QApplication::processEvents();
    const QSize framed = sub->size();

    for (const QPoint corner : {QPoint(sub->width() - 2, sub->height() - 2), QPoint(sub->width() - 2, 60)}) {
        const QPoint to = corner + QPoint(80, 60);
        QTest::mouseMove(sub, corner);
        QTest::mousePress(sub, Qt::LeftButton, {}, corner);
        QTest::mouseMove(sub, to);
        QTest::mouseRelease(sub, Qt::LeftButton, {}, to);
        QApplication::processEvents();
        EXPECT_EQ(sub->size(), framed) << "dragged from " << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(form->size(), QSize(595, 352));

    form->SetWindowState(host::wsMaximized);
    QApplication::processEvents();
    EXPECT_EQ(form->geometry(), sub->contentsRect()) << "the screen fills its frame";
    EXPECT_GT(form->width(), 595);
    EXPECT_GT(form->height(), 352);
    EXPECT_EQ(form->grbDadosRel->geometry(), QRect(0, 0, 541, 352));
    EXPECT_EQ(form->panMenu->geometry(), QRect(541, 0, 54, 352));

    form->SetWindowState(host::wsNormal);
    QApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(595, 352));
    EXPECT_EQ(sub->size(), framed);
}

// On a 640 x 480 display the resolution rule maximizes the screen; all of it is then inside the main form's
// area.
TEST_F(Appearance, WholeScreenIsInsideTheAreaAt640x480) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    QMdiArea* area = qobject_cast<QMdiSubWindow*>(form->frame())->mdiArea();
    area->window()->resize(640, 480);
    host::Application().setDisplaySize(640, 480);
    activateScreen(*form);
    QApplication::processEvents();
    ASSERT_EQ(form->WindowState(), host::wsMaximized);
    const QRect designed(form->mapTo(area->viewport(), QPoint(0, 0)), QSize(595, 352));
    EXPECT_TRUE(area->viewport()->rect().contains(designed))
        << designed.x() << "," << designed.y() << " in " << area->viewport()->width() << "x"
        << area->viewport()->height();
}

// Tab goes round every stop of the screen and never stops on a tool button (the menu column's or a
// lookup's).
TEST_F(Appearance, TabNeverReachesAToolButton) {
    TfrmEvolucaoCusto* form = openFilterScreen();
    ASSERT_NE(form, nullptr);
    host::pickIndex(form->cbbTipoGrafico, 5);
    host::pickIndex(form->cbbTipoProduto, 4);
    QWidget* window = form->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    form->cbbTipoGrafico->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), form->cbbTipoGrafico);

    QList<QWidget*> reached;
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(qobject_cast<QToolButton*>(focus), nullptr) << "Tab stopped on " << nameOf(focus);
        reached << focus;
    }
    EXPECT_TRUE(reached.contains(form->edtCdFilial));
    EXPECT_TRUE(reached.contains(form->cbbTipoGrafico)) << "Tab comes round to the first stop";
    for (QToolButton* button : form->findChildren<QToolButton*>())
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << nameOf(button);
}

} // namespace
} // namespace moduletest
