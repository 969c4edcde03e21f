// The date edit: dd/mm/yyyy, an empty field counted valid, the weekday name beside a valid date, and the
// valid-date colour.
#include "host/controls/Colors.h"
#include "host/controls/TDateEditPlus.h"

#include <QTest>
#include <gtest/gtest.h>

using evolcusto::host::TDateEditPlus;

TEST(TDateEditPlus, ValidInvalidAndEmpty) {
    struct Case {
        const char* typed;
        bool valid;
        bool empty;
        QDate date;
        const char* weekday;
    };
    const Case cases[] = {
        {"", true, true, QDate(), ""},
        {"31012025", true, false, QDate(2025, 1, 31), "Sexta"},
        {"01/06/2025", true, false, QDate(2025, 6, 1), "Domingo"},
        {"29022024", true, false, QDate(2024, 2, 29), "Quinta"},
        {"29022025", false, false, QDate(), ""},
        {"31042025", false, false, QDate(), ""},
        {"1203", false, false, QDate(), ""},
        {"00002025", false, false, QDate(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TDateEditPlus edit;
        edit.resize(100, 21);
        edit.show();
        edit.setFocus();
        edit.home(false);
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.IsDateValid(), c.valid);
        EXPECT_EQ(edit.IsEmpty(), c.empty);
        EXPECT_EQ(edit.GetDate(), c.date);
        EXPECT_EQ(edit.weekdayText(), QString::fromUtf8(c.weekday));
        const QColor text = edit.palette().color(QPalette::Text);
        if (c.date.isValid())
            EXPECT_EQ(text, evolcusto::host::toQColor(evolcusto::host::clBlue));
        else
            EXPECT_NE(text, evolcusto::host::toQColor(evolcusto::host::clBlue));
    }
}

TEST(TDateEditPlus, SetDateShowsTheBrazilianFormatAndCanBeCleared) {
    TDateEditPlus edit;
    edit.SetDate(QDate(2025, 12, 24));
    EXPECT_EQ(edit.EditText(), "24/12/2025");
    EXPECT_EQ(edit.GetDate(), QDate(2025, 12, 24));
    EXPECT_EQ(edit.weekdayText(), "Quarta");
    edit.SetNomeSemana({"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"});
    EXPECT_EQ(edit.weekdayText(), "Qua");
    edit.SetValidDateColor(evolcusto::host::clRed);
    EXPECT_EQ(edit.palette().color(QPalette::Text), evolcusto::host::toQColor(evolcusto::host::clRed));
    edit.SetDate(QDate());
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_TRUE(edit.IsDateValid());
    EXPECT_TRUE(edit.weekdayText().isEmpty());
}

// A click anywhere in an empty date field, then typing the eight digits, gives that date: the typing starts
// at the first position, not where the click fell. A field already holding a date keeps the clicked place.
TEST(TDateEditPlus, TypingAfterAClickIntoAnEmptyFieldStartsAtItsFirstPosition) {
    struct Case {
        double clickAt; // fraction of the field's width
        const char* typed;
        QDate date;
    };
    const Case cases[] = {
        {0.5, "01012025", QDate(2025, 1, 1)},
        {0.95, "15032024", QDate(2024, 3, 15)},
        {0.3, "29022024", QDate(2024, 2, 29)},
        {0.02, "31122025", QDate(2025, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clickAt);
        TDateEditPlus edit;
        edit.resize(100, 21);
        edit.show();
        QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier,
                          QPoint(static_cast<int>(edit.width() * c.clickAt), edit.height() / 2));
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.GetDate(), c.date) << edit.EditText().toStdString();
        EXPECT_TRUE(edit.IsDateValid());
    }

    TDateEditPlus filled;
    filled.resize(100, 21);
    filled.show();
    filled.SetDate(QDate(2025, 12, 31));
    QTest::mouseClick(&filled, Qt::LeftButton, Qt::NoModifier, QPoint(filled.width() / 2, filled.height() / 2));
    EXPECT_GT(filled.cursorPosition(), 0) << "a field with a date keeps the place clicked, for a correction";
}
