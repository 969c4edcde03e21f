// The application object and the base screens on real widgets: forms owned and found by name, a failed
// creation leaving nothing behind, help by context from the button and from F1, closing that disposes,
// window state, the modal chart base, and driving a control by name.
#include "qtsupport/EventLoop.h"
#include "qtsupport/RecordingMessageSink.h"

#include "host/controls/Colors.h"
#include "host/controls/ControlAccess.h"
#include "host/controls/TComboBox.h"
#include "host/controls/TEdit.h"
#include "host/controls/TMaskEdit.h"
#include "host/controls/TRadioButton.h"
#include "host/screens/HelpDialog.h"
#include "host/screens/TfrmDadosGraf.h"
#include "host/screens/TfrmPadrGraf.h"
#include "host/services/Exceptions.h"
#include "host/services/TApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace evolcusto::host;
using qtsupport::RecordingMessageSink;

namespace {

// Shared by every TfrmTeste in the process, so a test that checks the count sets it to zero first;
// closes from earlier tests would otherwise be added in.
int g_closes = 0;
// Read inside FormCreate, so it must be set before CreateForm and put back to false afterwards, or
// each later TfrmTeste in this process would fail to open.
bool g_failCreate = false;

// A small concrete screen on the data screen base. It supplies what the tests look for from
// outside, namely an object name, a help context and one edit with a designed colour, and hooks
// creation and closing so that a test can make the first fail and count the second.
class TfrmTeste : public TfrmDadosGraf {
public:
    TEdit* edtCdFilial;
    TfrmTeste() {
        // The object name is the key that findForm looks up, so the tests' "frmTeste" has to match
        // it exactly.
        setObjectName("frmTeste");
        SetCaption("Teste");
        SetHelpContext(10051400);
        lblCodTela->setText("VTR51400");
        edtCdFilial = new TEdit(grbDadosRel);
        edtCdFilial->setObjectName("edtCdFilial");
        edtCdFilial->setGeometry(101, 80, 40, 21);
        // The colour is given as a property here, not painted. The base FormCreate is expected to
        // apply it, which is why the override below has to call the base.
        edtCdFilial->setProperty("color", "clInfoBk");
    }
    void FormCreate(QObject* Sender) override {
        TfrmDadosGraf::FormCreate(Sender);
        // Thrown after the base step has run, so CreateForm has to clean up a form that is already
        // partly set up, not an untouched one.
        if (g_failCreate)
            throw Exception("Não foi possível conectar ao servidor de custos em 127.0.0.1:1.");
    }
    void FormClose(QObject* Sender, TCloseAction& Action) override {
        // Counted before the base handler runs, so the count grows whatever that handler decides
        // through Action.
        ++g_closes;
        TfrmDadosGraf::FormClose(Sender, Action);
    }
};

// Adds a name and nothing else, so what the chart tests see is the behaviour of TfrmPadrGraf
// itself.
class TfrmGraf : public TfrmPadrGraf {
public:
    TfrmGraf() { setObjectName("frmGraf"); }
};

using qtsupport::processDeferredDeletes;

} // namespace

TEST(TApplication, CreateFormOwnsAndRegistersByNameFailedCreationLeavesNothing) {
    TfrmTeste* form = nullptr;
    Application().CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Application().findForm("frmTeste"), form);
    EXPECT_TRUE(Application().Forms().contains(form));
    // The base creation step applied the designed colours.
    EXPECT_EQ(colorName(form->edtCdFilial), "clInfoBk");
    // A QPointer turns null when its object is destroyed, so the check does not touch the dead
    // form. No event processing follows destroyForms, which means the form has to be gone by the
    // time that call returns.
    QPointer<TfrmTeste> alive(form);
    Application().destroyForms();
    EXPECT_TRUE(alive.isNull());

    // The first form has just been destroyed, so its name is free again. If findForm still
    // returned something at the end, it could only be a leftover of the failed creation.
    g_failCreate = true;
    TfrmTeste* failed = nullptr;
    EXPECT_THROW(Application().CreateForm(failed), Exception);
    // EXPECT_THROW does not leave the test when it fails, so the flag is reset in either case.
    g_failCreate = false;
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(Application().findForm("frmTeste"), nullptr);
}

TEST(TApplication, CursorAndDisplaySize) {
    Application().SetCursor(crHourGlass);
    EXPECT_EQ(Application().Cursor(), crHourGlass);
    // An assertion, because the next statement reads the shape through this pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Application().SetCursor(crDefault);
    // Qt keeps override cursors on a stack, so null means that the hourglass was really taken off
    // and not covered by an arrow.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    Application().setDisplaySize(640, 480);
    EXPECT_EQ(Application().screenWidth(), 640);
    EXPECT_EQ(Application().screenHeight(), 480);
    // A size of 0 by 0 lifts the fixed one, and a positive width is read again. It also keeps 640
    // by 480 from reaching later tests, as the application object is shared.
    Application().setDisplaySize(0, 0);
    EXPECT_GT(Application().screenWidth(), 0);
}

TEST(TfrmDadosGraf, MdiChildWithHelpCloseAndWindowState) {
    RecordingMessageSink sink;
    TfrmTeste* form = nullptr;
    Application().CreateForm(form);
    form->Show();
    ASSERT_NE(form->frame(), form); // framed by an MDI sub-window
    EXPECT_EQ(Application().mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(form->grbDadosRel->size(), QSize(541, 352));
    EXPECT_EQ(form->panMenu->width(), 54);
    // The panel's x equals the width of the data group, 541, so it begins where a group placed at
    // 0 ends; with its own 54 the two take 595 pixels.
    EXPECT_EQ(form->panMenu->x(), 541);

    // Help: the button and F1 from a control both open the page of the screen's context.
    form->sbtHelp->click();
    ASSERT_NE(currentHelpDialog(), nullptr);
    EXPECT_EQ(currentHelpDialog()->context(), 10051400);
    EXPECT_TRUE(currentHelpDialog()->pageText().contains("Evolução de Custo"));
    const QList<QAbstractButton*> helpButtons =
        currentHelpDialog()->findChild<QDialogButtonBox*>()->buttons();
    // Has to stop the test on a mismatch, since first() may not be called on an empty list.
    ASSERT_EQ(helpButtons.size(), 1);
    EXPECT_EQ(helpButtons.first()->text(), QStringLiteral("Fechar")) << "the dialog's button in Portuguese";
    currentHelpDialog()->close();
    // The closed dialog goes by deferred deletion, so the pending deletes are run before it is
    // expected to be gone. This also ensures that the dialog found after F1 is a new one.
    processDeferredDeletes();
    EXPECT_EQ(currentHelpDialog(), nullptr);
    // Qt gives a widget keyboard focus only while its window is the active one, so the main window
    // is activated before setFocus.
    QApplication::setActiveWindow(Application().MainForm());
    form->edtCdFilial->setFocus();
    // The key goes to the edit, which has no help context of its own here; the 10051400 has to
    // come from the screen around it.
    QTest::keyClick(form->edtCdFilial, Qt::Key_F1);
    ASSERT_NE(currentHelpDialog(), nullptr);
    EXPECT_EQ(currentHelpDialog()->context(), 10051400);
    currentHelpDialog()->close();

    form->SetWindowState(wsMaximized);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    form->SetWindowState(wsNormal);
    EXPECT_EQ(form->WindowState(), wsNormal);

    // Cancel runs the close handler once and disposes of the screen and its frame.
    g_closes = 0;
    QPointer<TfrmTeste> alive(form);
    // Clicks the real button, so the whole path from the button through Close to FormClose is run,
    // not just the handler.
    form->sbtCancel->click();
    // Without this the screen would still be waiting for its deferred deletion, and the pointer,
    // sub-window and name checks below would find it.
    processDeferredDeletes();
    EXPECT_EQ(g_closes, 1);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(Application().mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(Application().findForm("frmTeste"), nullptr);
    // The sink has been listening since before the form was created, so this covers opening, help,
    // window state and closing: none of them showed a message.
    EXPECT_TRUE(sink.texts().isEmpty());
}

TEST(TfrmPadrGraf, ModalMaximizedNormalPointerWhileOpenHourglassAfter) {
    TfrmGraf* chart = nullptr;
    Application().CreateForm(chart);
    QPointer<TfrmGraf> alive(chart);
    Application().SetCursor(crHourGlass);
    bool wasModal = false, wasMaximized = false;
    // A blank cursor stands for "nothing seen". It differs from both the arrow and the hourglass,
    // so the check fails if the timer did not run or no override was set.
    Qt::CursorShape pointer = Qt::BlankCursor;
    // ShowModal blocks until the screen closes, so the probe is queued beforehand and runs inside
    // the modal loop. The locals it captures by reference outlive it, because its own Close is
    // what lets ShowModal return.
    QTimer::singleShot(50, [&] {
        wasModal = chart->IsModal() && chart->isModal();
        wasMaximized = chart->WindowState() == wsMaximized;
        pointer = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BlankCursor;
        chart->Close();
    });
    chart->ShowModal();
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(wasMaximized);
    EXPECT_EQ(pointer, Qt::ArrowCursor);
    // The hourglass was set before ShowModal and has to be back after it, as the caller may still
    // be busy once the chart closes.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Application().SetCursor(crDefault);
    processDeferredDeletes();
    EXPECT_TRUE(alive.isNull()); // released once the close was handled
}

// Opened maximized, the chart screen covers the screen's available area by itself (a display without a
// window manager maximizes nothing); Esc closes it as the close box does.
TEST(TfrmPadrGraf, MaximizedCoversTheAvailableAreaAndEscCloses) {
    TfrmGraf* chart = nullptr;
    Application().CreateForm(chart);
    QPointer<TfrmGraf> alive(chart);
    // Filled in while the screen is open, because the chart may no longer be used after ShowModal
    // has returned.
    QSize shown;
    QRect available;
    QTimer::singleShot(50, [&] {
        shown = chart->frameGeometry().size();
        available = chart->screen()->availableGeometry();
        // Sent to the chart control and not to the screen, so Esc has to work from the child that
        // a user would be pointing at.
        QTest::keyClick(chart->dchPadrao, Qt::Key_Escape);
    });
    QTimer::singleShot(2000, [&] {
        if (alive)
            chart->Close(); // Esc did not close it: end the loop anyway
    });
    chart->ShowModal();
    // Nine tenths leaves some room for frames and rounding. Multiplying first keeps the integer
    // division exact to a pixel: 1024 gives 9216 / 10 = 921.
    EXPECT_GE(shown.width(), available.width() * 9 / 10) << shown.width() << " of " << available.width();
    EXPECT_GE(shown.height(), available.height() * 9 / 10) << shown.height() << " of " << available.height();
    processDeferredDeletes();
    EXPECT_TRUE(alive.isNull()) << "Esc closed the screen";
}

// The save dialog starts in the documents folder with the chart's title as the file name (characters a
// file name cannot hold replaced); saving says where the file went, the type's extension added.
TEST(TfrmPadrGraf, SaveOffersTheTitleInTheDocumentsFolderAndSaysWhereTheFileWent) {
    RecordingMessageSink sink;
    // Built directly and never shown, since the save path and the writing need only the chart and
    // its title.
    TfrmGraf chart;
    chart.dchPadrao->Title().SetLines({"Filé Mignon", "(01/01/2025 - 31/03/2025)"});
    const QString suggested = chart.SuggestedSavePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The two title lines are joined by a space and each slash becomes a hyphen, so 01/01/2025
    // turns into 01-01-2025; the default type adds .png.
    EXPECT_EQ(QFileInfo(suggested).fileName(), "Filé Mignon (01-01-2025 - 31-03-2025).png");
    // Where the documents folder does not exist, as on a bare test machine, the home folder is
    // offered instead.
    EXPECT_EQ(QFileInfo(suggested).absolutePath(),
              QDir(documents).exists() ? QFileInfo(documents).absoluteFilePath() : QDir::homePath());
    chart.dchPadrao->Title().SetLines({QString()});
    EXPECT_EQ(QFileInfo(chart.SuggestedSavePath()).fileName(), "Gráfico.png");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The name carries no extension; the .csv comes from the chosen filter text, which also
    // selects the format.
    const QString written = chart.SaveChartTo(dir.filePath("custo"), "Dados CSV (*.csv)");
    EXPECT_EQ(QFileInfo(written).fileName(), "custo.csv");
    EXPECT_TRUE(QFileInfo::exists(written));
    // Exactly one message also shows that the two SuggestedSavePath calls above said nothing.
    ASSERT_EQ(sink.count(), 1);
    EXPECT_EQ(sink.messages()[0].kind, MessageKind::Information);
    EXPECT_EQ(sink.last(), "Arquivo salvo em " + QDir::toNativeSeparators(written) + ".");
}

TEST(ControlAccess, DrivesControlsByNameThroughTheirHandlers) {
    QWidget root;
    auto* edit = new TEdit(&root);
    edit->setObjectName("edtSgCia");
    edit->setEnabled(false);
    auto* combo = new TComboBox(&root);
    combo->setObjectName("cbbTipoGrafico");
    combo->addItems({"Empresa", "Companhia"});
    auto* radio = new TRadioButton(&root);
    radio->setObjectName("rbtSem");

    int changes = 0, exits = 0, picks = 0;
    // Connected after the combo was filled, so selecting its first item during addItems is not
    // counted as a pick.
    QObject::connect(edit, &TEdit::OnChange, [&] { ++changes; });
    QObject::connect(edit, &TEdit::OnExit, [&] { ++exits; });
    QObject::connect(combo, &TComboBox::OnChange, [&] { ++picks; });

    EXPECT_EQ(findControl(&root, "edtSgCia"), edit);
    EXPECT_EQ(findControl(&root, "nenhum"), nullptr);
    setControlText(findControl(&root, "edtSgCia"), "vbr");
    // A disabled edit cannot hold the focus, so the exit has to be raised without a real focus
    // change.
    exitControl(edit);
    pickIndex(combo, 1);
    checkControl(radio);
    // The three letters arrive as one change, not as one per typed character.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(picks, 1);
    // Only 0 and 1 exist. The refused pick must also leave the selection alone, which the
    // currentIndex check below confirms.
    EXPECT_THROW(pickIndex(combo, 5), Exception);
    EXPECT_THROW(pickIndex(edit, 0), Exception);

    EXPECT_EQ(edit->Text(), "vbr") << "written also into a disabled edit";
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(radio->isChecked());

    auto* med = new TMaskEdit(&root);
    med->setObjectName("medCdProduto");
    med->SetEditMask("9.99.999.9999;0;_");
    // The ten digits fill the mask groups of 1, 2, 3 and 4, giving 1.01.001.0001. Text leaves the
    // dots out and EditText keeps them.
    setControlText(med, "1010010001");
    EXPECT_EQ(med->Text(), "1010010001");
    EXPECT_EQ(med->EditText(), "1.01.001.0001");
}
