// The events the host's controls add to Qt's: change on every text change, exit on focus loss, a combo's
// change only on the user's pick; upper-case edits; colours by name.
#include "host/controls/Colors.h"
#include "host/controls/TComboBox.h"
#include "host/controls/TEdit.h"
#include "host/controls/TMessages.h"
#include "host/controls/TRadioButton.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace evolcusto::host;

TEST(TEdit, ChangeFiresForCodeAndTypingExitOnFocusLoss) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new TEdit(&window);
    auto* other = new TEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->SetCharCase(ecUpperCase);
    edit->SetMaxLength(5);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    int changes = 0, exits = 0;
    QObject::connect(edit, &TEdit::OnChange, [&] { ++changes; });
    QObject::connect(edit, &TEdit::OnExit, [&] { ++exits; });

    edit->SetText("gru");
    EXPECT_EQ(edit->Text(), "GRU");
    EXPECT_EQ(changes, 1);
    edit->SetText("GRU"); // the same text: no change
    EXPECT_EQ(changes, 1);

    edit->setFocus();
    edit->clear();
    changes = 0;
    QTest::keyClicks(edit, "asu123");
    EXPECT_EQ(edit->Text(), "ASU12"); // upper case, at most five
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(exits, 0);

    // Another window taking the focus (a message box shown by an exit check) is no exit.
    QWidget box;
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(exits, 0);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    other->setFocus();
    EXPECT_EQ(exits, 1);
    // Disabled and written by code: the change still runs (the screens clear disabled fields).
    edit->setEnabled(false);
    edit->SetText("x");
    EXPECT_EQ(edit->Text(), "X");
    EXPECT_EQ(changes, 6);
}

TEST(TEdit, ControlCharactersAreDroppedAndAFocusMovingToAnotherScreenIsNoExit) {
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* first = new QWidget;
    auto* edit = new TEdit(first);
    auto* neighbour = new TEdit(first);
    neighbour->move(0, 30);
    auto* second = new QWidget;
    auto* elsewhere = new TEdit(second);
    area->addSubWindow(first)->show();
    area->addSubWindow(second)->show();
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

    // Pasted or written text keeps no tabs, line breaks or other control characters.
    edit->SetText(QString::fromUtf8("12\t34\n5\x01\x7f"));
    EXPECT_EQ(edit->Text(), "12345");

    int exits = 0;
    QObject::connect(edit, &TEdit::OnExit, [&] { ++exits; });
    area->setActiveSubWindow(area->subWindowList().first());
    edit->setFocus();
    // The focus going to another MDI screen leaves this screen's field without an exit.
    area->setActiveSubWindow(area->subWindowList().last());
    elsewhere->setFocus();
    EXPECT_EQ(exits, 0);
    // Within its screen it is an exit.
    area->setActiveSubWindow(area->subWindowList().first());
    edit->setFocus();
    neighbour->setFocus();
    EXPECT_EQ(exits, 1);
}

TEST(TComboBox, ChangeOnlyWhenTheUserPicks) {
    QWidget window;
    auto* combo = new TComboBox(&window);
    combo->addItems({"Empresa", "Companhia", "Vôo"});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int changes = 0;
    QObject::connect(combo, &TComboBox::OnChange, [&] { ++changes; });

    combo->SetItemIndex(2);
    combo->setCurrentIndex(1);
    EXPECT_EQ(changes, 0);

    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down); // the user moves the selection with the keyboard
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(changes, 1);

    combo->pick(0);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(changes, 2);
}

TEST(TRadioButton, ClickChecksAndFiresOnClick) {
    QWidget group;
    auto* com = new TRadioButton(&group);
    auto* sem = new TRadioButton(&group);
    com->SetChecked(true);
    int clicks = 0;
    QObject::connect(sem, &TRadioButton::OnClick, [&] { ++clicks; });
    sem->Click();
    EXPECT_TRUE(sem->Checked());
    EXPECT_FALSE(com->Checked());
    EXPECT_EQ(clicks, 1);
}

TEST(Colors, SetColorPaintsAndRecordsTheNameDesignColoursApplyFromTheProperty) {
    QWidget root;
    auto* edit = new TEdit(&root);
    auto* panel = new QWidget(&root);
    edit->setProperty("color", "clInfoBk");
    panel->setProperty("color", "clBtnFace");
    applyDesignColors(&root);
    EXPECT_EQ(colorName(edit), "clInfoBk");
    EXPECT_EQ(edit->palette().color(QPalette::Base), toQColor(clInfoBk));
    EXPECT_EQ(colorName(panel), "clBtnFace");
    EXPECT_EQ(panel->palette().color(QPalette::Window), toQColor(clBtnFace));

    setColor(edit, clBtnFace);
    EXPECT_EQ(colorName(edit), "clBtnFace");
    // A disabled field shows the colour too, not the style's grey.
    edit->setEnabled(false);
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Base), toQColor(clBtnFace));

    EXPECT_EQ(colorFromName("clinfobk"), clInfoBk);
    EXPECT_FALSE(colorFromName("clNada").has_value());
}

TEST(TMessages, MsgByKeyFirstLineWinsUnknownKeyNamed) {
    TMessages messages;
    messages.SetLines({"Filial_Inf|Informe a filial.", "CDSERVICO_nc|Serviço não cadastrado|ou inativo.",
                       "Filial_Inf|segunda", "sem barra"});
    EXPECT_EQ(messages.Msg("Filial_Inf"), "Informe a filial.");
    EXPECT_EQ(messages.Msg("CDSERVICO_nc"), "Serviço não cadastrado|ou inativo.");
    EXPECT_TRUE(messages.Msg("Nada_ni").contains("Nada_ni"));
    EXPECT_FALSE(messages.HasKey("sem barra"));
}
