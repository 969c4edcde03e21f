// The lookup list on real widgets: its title and columns come from the button and the dataset, the filter
// narrows the rows case- and accent-insensitively, the keys move, pick and cancel as in a desktop list,
// and a pick leaves the dataset on the picked record before OnAfterPesq runs.
#include "qtsupport/RecordingMessageSink.h"

#include "host/controls/LookupDialog.h"
#include "host/controls/TBtnPesquisa.h"
#include "host/data/TClientDataSet.h"
#include "host/services/Guard.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace evolcusto::host;
using evolcusto::server::DataPacket;
using evolcusto::server::FieldType;
using qtsupport::RecordingMessageSink;

namespace {

// A service list as the server sends it: a hidden key, a masked code of display width 20, a name.
struct ServiceList {
    TClientDataSet cds;
    TDataSource source{nullptr, &cds};
    TBtnPesquisa button;
    ServiceList() {
        cds.setObjectName("cdsServico");
        cds.AddField("CDINTERNO", FieldType::String, 4, {}, false);
        TField* code = cds.AddField("CDPRODUTO", FieldType::String, 20, "Código");
        code->SetDisplayWidth(20);
        code->SetEditMask("9.99.999.9999;0;_");
        cds.AddField("NMPRODUTO", FieldType::String, 50, "Descrição");
        DataPacket p;
        p.fields = {{"CDINTERNO", FieldType::String, 4},
                    {"CDPRODUTO", FieldType::String, 20},
                    {"NMPRODUTO", FieldType::String, 50}};
        p.rows = {{QString("A"), QString("5010010001"), QString("Refeição Quente Econômica")},
                  {QString("B"), QString("5010010002"), QString("Café da Manhã")},
                  {QString("C"), QString("5010020001"), QString("LANCHE FRIO")},
                  {QString("D"), QString("5010020002"), QString("Refeição Fria Executiva")}};
        cds.SetData(QVariant::fromValue(p));
        button.setObjectName("sbtServico");
        button.SetTitle("Serviço");
        button.SetEmptyError("Não há serviço cadastrado.");
        button.SetDataSource(&source);
    }
};

QStringList column(const LookupDialog& dialog, int c) {
    QStringList texts;
    for (int r = 0; r < dialog.rowCount(); ++r)
        texts << dialog.rowTexts(r).value(c);
    return texts;
}

// Runs `answer` on the dialog once it is shown modally (by the button's default chooser). A list still
// open after the answer is a failure, and is closed so that the test goes on.
void whenListOpens(std::function<void(LookupDialog&)> answer) {
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto* dialog = qobject_cast<LookupDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "no lookup list open";
        answer(*dialog);
        QTimer::singleShot(0, dialog, [dialog] {
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the list is still open";
                dialog->reject();
            }
        });
    });
}

TEST(LookupDialog, ShowsTheShownFieldsUnderTheButtonsTitleInDatasetOrder) {
    ServiceList list;
    LookupDialog dialog(list.button);
    EXPECT_EQ(dialog.windowTitle(), "Serviço");
    EXPECT_EQ(dialog.columns(), QStringList({"Código", "Descrição"}));
    EXPECT_EQ(dialog.rowCount(), 4);
    // The code through its mask, as the list shows it; the hidden key is nowhere.
    EXPECT_EQ(dialog.rowTexts(0), QStringList({"5.01.001.0001", "Refeição Quente Econômica"}));
    EXPECT_EQ(dialog.storedText(0, 0), "5010010001");
    // The code column is as wide as its display width in characters, wider than a 4-character one.
    const int charWidth = dialog.list()->fontMetrics().averageCharWidth();
    EXPECT_GE(dialog.list()->columnWidth(0), 20 * charWidth);
    // It opens on the dataset's current record.
    list.cds.SetRecNo(3);
    LookupDialog again(list.button);
    EXPECT_EQ(again.currentRecNo(), 3);
}

TEST(LookupDialog, TheFilterNarrowsByAnyShownColumnIgnoringCaseAndAccents) {
    ServiceList list;
    LookupDialog dialog(list.button);
    struct Case {
        const char* typed;
        QStringList codes;
    };
    const Case cases[] = {
        {"refeicao", {"5.01.001.0001", "5.01.002.0002"}},
        {"CAFÉ", {"5.01.001.0002"}},
        {"cafe da", {"5.01.001.0002"}},
        {"lanche frio", {"5.01.002.0001"}},
        {"5.01.002", {"5.01.002.0001", "5.01.002.0002"}},
        {"5010020001", {"5.01.002.0001"}}, // a code typed without its separators
        {"A", {"5.01.001.0001", "5.01.001.0002", "5.01.002.0001", "5.01.002.0002"}}, // not the hidden key
        {"nada disso", {}},
        {"", {"5.01.001.0001", "5.01.001.0002", "5.01.002.0001", "5.01.002.0002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.setFilterText(QString::fromUtf8(c.typed));
        EXPECT_EQ(column(dialog, 0), c.codes);
        // A row is current whenever the list has one.
        EXPECT_EQ(dialog.currentRow() >= 0, !c.codes.isEmpty());
    }
}

TEST(LookupDialog, TypingFiltersArrowsMoveAndEnterPicksTheCurrentRow) {
    RecordingMessageSink sink;
    ServiceList list;
    QString picked;
    int pickedRecNo = 0;
    QObject::connect(&list.button, &TBtnPesquisa::OnAfterPesq, [&] {
        picked = list.cds.FieldByName("NMPRODUTO")->AsString();
        pickedRecNo = list.cds.RecNo();
    });
    whenListOpens([](LookupDialog& dialog) {
        // The filter box has the focus: typed text narrows the list.
        QTest::keyClicks(dialog.filterBox(), "refei");
        EXPECT_EQ(dialog.rowCount(), 2);
        EXPECT_EQ(dialog.currentRow(), 0);
        // Down moves the list while the focus stays in the filter box.
        QTest::keyClick(dialog.filterBox(), Qt::Key_Down);
        EXPECT_EQ(dialog.currentRow(), 1);
        EXPECT_EQ(dialog.filterBox()->text(), "refei");
        QTest::keyClick(dialog.filterBox(), Qt::Key_Enter);
    });
    list.button.click();
    EXPECT_EQ(picked, "Refeição Fria Executiva");
    EXPECT_EQ(pickedRecNo, 4);
    EXPECT_TRUE(sink.texts().isEmpty()) << sink.texts().join('\n').toStdString();
}

TEST(LookupDialog, TypingInTheListGoesOnInTheFilterBoxAndPageKeysMove) {
    ServiceList list;
    LookupDialog dialog(list.button);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.list()->setFocus();
    QTest::keyClick(dialog.list(), Qt::Key_PageDown);
    EXPECT_EQ(dialog.currentRow(), 3);
    QTest::keyClick(dialog.filterBox(), Qt::Key_PageUp);
    EXPECT_EQ(dialog.currentRow(), 0);
    QTest::keyClicks(dialog.list(), "lan");
    EXPECT_EQ(dialog.filterBox()->text(), "lan");
    EXPECT_EQ(dialog.rowCount(), 1);
    EXPECT_EQ(dialog.currentRecNo(), 3);
}

TEST(LookupDialog, EscapeCancelsAndLeavesTheDatasetWhereItWas) {
    RecordingMessageSink sink;
    ServiceList list;
    list.cds.SetRecNo(2);
    bool after = false;
    QObject::connect(&list.button, &TBtnPesquisa::OnAfterPesq, [&] { after = true; });
    whenListOpens([](LookupDialog& dialog) {
        QTest::keyClick(dialog.filterBox(), Qt::Key_Down);
        QTest::keyClick(dialog.filterBox(), Qt::Key_Escape);
    });
    list.button.click();
    EXPECT_FALSE(after);
    EXPECT_EQ(list.cds.RecNo(), 2);
}

TEST(LookupDialog, EnterOnANarrowedEmptyListPicksNothingAndADoubleClickPicks) {
    RecordingMessageSink sink;
    ServiceList list;
    QString picked;
    QObject::connect(&list.button, &TBtnPesquisa::OnAfterPesq,
                     [&] { picked = list.cds.FieldByName("CDPRODUTO")->AsString(); });
    whenListOpens([](LookupDialog& dialog) {
        dialog.setFilterText("zzz");
        QTest::keyClick(dialog.filterBox(), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Enter with no row closed the list";
        dialog.setFilterText("");
        QTableView* view = dialog.list();
        const QRect cell = view->visualRect(view->model()->index(2, 1));
        // A double click is a click and then the second press.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    });
    list.button.click();
    EXPECT_EQ(picked, "5010020001");
}

} // namespace
