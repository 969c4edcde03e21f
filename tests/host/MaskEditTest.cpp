// Delphi edit masks on the masked edit: how a mask converts, what typing and code writes are accepted,
// and what Text() stores (without literals and blanks when the mask says so).
#include "host/controls/TMaskEdit.h"

#include <QTest>
#include <gtest/gtest.h>

using evolcusto::host::convertDelphiMask;
using evolcusto::host::TMaskEdit;

TEST(DelphiMask, ConvertsToQtInputMasks) {
    struct Case {
        const char* delphi;
        const char* qt;
        bool saveLiterals;
        QList<bool> literal;
    };
    const Case cases[] = {
        {">aaaa;0; ", ">nnnn; ", false, {false, false, false, false}},
        {"9.99.999.9999;0;_",
         "0.00.000.0000;_",
         false,
         {false, true, false, false, true, false, false, false, true, false, false, false, false}},
        {"!00/00/0000;1;_",
         "99/99/9999;_",
         true,
         {false, false, true, false, false, true, false, false, false, false}},
        {"LLl-cC", "AAa-xX;_", true, {false, false, false, true, false, false}},
        {"\\A\\9#;0;*", "\\A\\9#;*", false, {true, true, false}},
        {"<>AA", "!NN;_", true, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delphi);
        const auto m = convertDelphiMask(QString::fromUtf8(c.delphi));
        EXPECT_EQ(m.inputMask, QString::fromUtf8(c.qt));
        EXPECT_EQ(m.saveLiterals, c.saveLiterals);
        EXPECT_EQ(m.isLiteral, c.literal);
    }
    EXPECT_TRUE(convertDelphiMask("").inputMask.isEmpty());
}

TEST(TMaskEdit, WhatIsAcceptedAndWhatTextGives) {
    struct Case {
        const char* mask;
        const char* typed;   // keys the user types (empty: none)
        const char* written; // SetText from code (empty: none)
        const char* text;    // Text()
        const char* shown;   // the displayed text
    };
    const Case cases[] = {
        // Branch code: up to four letters or digits, upper case, blanks as spaces, literals not stored.
        {">aaaa;0; ", "ab1", "", "AB1", "AB1 "},
        {">aaaa;0; ", "a-b!c", "", "ABC", "ABC "},
        {">aaaa;0; ", "", "x9", "X9", "X9  "},
        {">aaaa;0; ", "", "abcdef", "ABCD", "ABCD"},
        // Product code picture: digits only; the separators show but are not stored.
        {"9.99.999.9999;0;_", "", "1010010001", "1010010001", "1.01.001.0001"},
        {"9.99.999.9999;0;_", "", "1.01.001.0001", "1010010001", "1.01.001.0001"},
        {"9.99.999.9999;0;_", "1a01", "", "101", "1.01.___.____"},
        {"9.99.999.9999;0;_", "", "", "", "_.__.___.____"},
        // The same picture storing its literals.
        {"9.99.999.9999;1;_", "", "1010010001", "1.01.001.0001", "1.01.001.0001"},
        // No mask: a plain edit.
        {"", "a.b", "", "a.b", "a.b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " typed '" + c.typed + "' written '" + c.written + "'");
        TMaskEdit edit;
        edit.SetEditMask(QString::fromUtf8(c.mask));
        edit.show();
        if (*c.typed) {
            edit.setFocus();
            edit.home(false);
            QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        }
        if (*c.written)
            edit.SetText(QString::fromUtf8(c.written));
        EXPECT_EQ(edit.Text(), QString::fromUtf8(c.text));
        EXPECT_EQ(edit.EditText(), QString::fromUtf8(c.shown));
    }
}

TEST(TMaskEdit, WritingFromCodeFiresOnChangeAndKeepsTheValueAcrossANewMask) {
    TMaskEdit edit;
    int changes = 0;
    QObject::connect(&edit, &evolcusto::host::TEdit::OnChange, [&] { ++changes; });
    edit.SetText("1010010001");
    EXPECT_GE(changes, 1);
    // The form sets the mask at creation, possibly after a value was written.
    edit.SetEditMask("9.99.999.9999;0;_");
    EXPECT_EQ(edit.Text(), "1010010001");
    EXPECT_EQ(edit.EditText(), "1.01.001.0001");
    changes = 0;
    edit.SetText("");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(edit.Text(), "");
}
