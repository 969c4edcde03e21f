// The host application's own widgets in-process: the main window's menu item loads the module from beside
// the executable and opens the filter screen in its MDI area; the login dialog asks for both values, and
// asks again after the cost server refuses them.

#include "tests/modulesupport/ModuleSession.h"

#include "hostapp/ConnectionDialog.h"
#include "hostapp/HostOptions.h"
#include "hostapp/Startup.h"
#include "hostapp/MainWindow.h"
#include "hostapp/QtTranslations.h"
#include "hostapp/ModuleLoader.h"
#include "hostapp/Session.h"

#include "host/data/DtmDBGeral.h"
#include "host/services/LoginValues.h"
#include "host/controls/TBtnPesquisa.h"
#include "host/services/TApplication.h"
#include "support/SampleDatabase.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <gmock/gmock.h>

namespace moduletest {
namespace {

using evolcusto::hostapp::HostOptions;
using evolcusto::hostapp::ConnectionDialog;
using evolcusto::hostapp::ConnectionFields;
using evolcusto::hostapp::connectWithDialog;
using evolcusto::hostapp::MainWindow;
using evolcusto::hostapp::ModuleLoader;

// Drives the host's own windows inside the test process, against the real module, cost server and
// sample database. The main window tests register the window with the application object, trigger
// its menu action and then inspect the module's global form and creation flag; the module's
// screens must be closed before the window that holds them is destroyed. The connection tests run
// calls that block in a modal dialog, so a timer-driven ConnectionOperator has to be set up
// beforehand to answer it. Those tests share one server, database and operator for the whole
// suite, and also the process-wide login record, which is emptied before each test.
class HostMainWindow : public ScreenTest {};

TEST_F(HostMainWindow, MenuItemLoadsTheModuleAndOpensOneFilterScreen) {
    // Checked first so that a module missing from the build shows up as its path, not as a menu
    // item that seems to do nothing.
    ASSERT_TRUE(QFileInfo::exists(ModuleLoader::modulePath())) << ModuleLoader::modulePath().toStdString();
    // Declared before the window built on it, so it is destroyed after the window.
    ModuleLoader loader;
    MainWindow window(loader);
    // The module's screens open in the MDI area registered here, so this has to come before the
    // menu item is triggered.
    evolcusto::host::Application().setMainForm(&window, window.mdiArea());
    window.show();

    auto* item = window.findChild<QAction*>(QStringLiteral("mnuEvolucaoCusto"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Evolução de Custo"));
    item->trigger();
    item->trigger();

    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Cli_vtr51400::boIDCriado);
    ASSERT_EQ(window.mdiArea()->subWindowList().size(), 1)
        << "the second click brings the same screen forward";
    EXPECT_EQ(window.mdiArea()->subWindowList().first()->widget(), Cli_vtr51400::frmEvolucaoCusto);

    closeAllScreens(); // before the window they live in goes
}

// After a rejected code, the buttons that take no focus are no exit of the field: a lookup button opens its
// list, "Fechar" and the screen's close box close the screen; none runs the field's check again. The
// clicks are real mouse events, so the focus goes where a click gives it.
TEST_F(HostMainWindow, AfterARejectedCodeTheLookupFecharAndTheCloseBoxAreNoExitOfTheField) {
    enum class Click { Lookup, Fechar, CloseBox };
    // Each way out gets its own window and a newly opened screen, because two of the three close
    // the screen they act on.
    for (const Click click : {Click::Lookup, Click::Fechar, Click::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(click));
        ModuleLoader loader;
        MainWindow window(loader);
        evolcusto::host::Application().setMainForm(&window, window.mdiArea());
        window.show();
        // Qt gives the keyboard focus only to widgets of the active window; without this, the
        // setFocus below would merely be remembered and focusWidget() would not return the field.
        QApplication::setActiveWindow(&window);
        window.findChild<QAction*>(QStringLiteral("mnuEvolucaoCusto"))->trigger();
        ASSERT_TRUE(Cli_vtr51400::boIDCriado);
        Cli_vtr51400::TfrmEvolucaoCusto* form = Cli_vtr51400::frmEvolucaoCusto;

        form->edtCdFilial->setFocus(Qt::MouseFocusReason);
        // With the content selected, the typed code replaces whatever the field holds instead of
        // being added to it.
        form->edtCdFilial->selectAll();
        QTest::keyClicks(form->edtCdFilial, QStringLiteral("9999"));
        // Tab is the real exit of the field: it runs the check, which reports the code and leaves
        // the focus in the field. The clicks below start from that state.
        QTest::keyClick(form->edtCdFilial, Qt::Key_Tab);
        ASSERT_EQ(messages.texts(), QStringList({QStringLiteral("Filial não cadastrada.")}));
        ASSERT_EQ(QApplication::focusWidget(), form->edtCdFilial);
        // Emptied so that the check after the switch sees only messages caused by the click.
        messages.clear();

        int listsOpened = 0;
        // Stands in for the list the lookup button would show, and counts the calls. The chooser
        // outlives this iteration but holds a reference to the local counter, so it has to be
        // reset before the iteration ends.
        evolcusto::host::setLookupChooser([&](evolcusto::host::TBtnPesquisa&) {
            ++listsOpened;
            return 0;
        });
        auto* sub = qobject_cast<QMdiSubWindow*>(form->frame());
        ASSERT_NE(sub, nullptr);
        switch (click) {
        case Click::Lookup:
            QTest::mouseClick(form->btpFilial, Qt::LeftButton);
            EXPECT_EQ(listsOpened, 1) << "the list opened";
            break;
        case Click::Fechar:
            QTest::mouseClick(form->sbtCancel, Qt::LeftButton);
            break;
        case Click::CloseBox:
            // A press on the frame's title bar, as the close box gets, then the close it asks for.
            QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, QPoint(sub->width() / 2, 8));
            // If the press had moved the focus to the frame, the field would have been left and
            // its check would have run again.
            EXPECT_EQ(QApplication::focusWidget(), form->edtCdFilial) << "the frame took the focus";
            sub->close();
            break;
        }
        // Lets deletions that a close has put off happen now, before the messages and the creation
        // flag are read.
        processDeferredDeletes();
        evolcusto::host::setLookupChooser({});
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Cli_vtr51400::boIDCriado, click == Click::Lookup) << "the screen is open only after the lookup";
        // After the lookup case the screen is still open, and the window it lives in goes at the
        // end of this iteration.
        closeAllScreens();
    }
}

// Qt's own dialogs speak Portuguese: the standard buttons and the file dialog, from the machine's Qt
// translations (Debian's qt6-translations-l10n).
TEST(HostQtTranslations, QtsOwnButtonsAndFileDialogSpeakPortuguese) {
    ASSERT_TRUE(evolcusto::hostapp::installQtTranslations(*QCoreApplication::instance()))
        << "qt6-translations-l10n is installed (scripts/install-deps)";
    QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    // The ampersand marks the shortcut letter and may stand anywhere in a translated text, so it
    // is removed before comparing.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')), QStringLiteral("Salvar"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')), QStringLiteral("Fechar"));
    // The file dialog's wording belongs to Qt's translation files, so the test asks only that the
    // text is no longer the English one.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("Save As"));
    // The installed translators are children of the application object and would stay active for
    // later tests in this process; removing them brings the untranslated texts back.
    for (auto* translator : QCoreApplication::instance()->findChildren<QTranslator*>())
        QCoreApplication::removeTranslator(translator);
}

TEST(HostConnectionDialog, EntersOnlyWithEveryFieldAndHidesThePassword) {
    ConnectionDialog dialog(ConnectionFields{});
    auto* server = dialog.findChild<QLineEdit*>(QStringLiteral("edtServidor"));
    auto* database = dialog.findChild<QLineEdit*>(QStringLiteral("edtBanco"));
    auto* op = dialog.findChild<QLineEdit*>(QStringLiteral("edtOperador"));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha"));
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    auto* test = dialog.findChild<QPushButton*>(QStringLiteral("btnTestar"));
    // The widgets are looked up by object name, so a renamed one stops the test here instead of
    // being used as a null pointer below.
    ASSERT_TRUE(server && database && op && password && ok && test);
    EXPECT_EQ(test->text(), QStringLiteral("Testar conexão"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(test->isEnabled()) << "nothing to test yet";
    // The server address alone is enough to enable the test button, while entering stays disabled
    // until all four fields are filled.
    server->setText(QStringLiteral("127.0.0.1:9"));
    EXPECT_TRUE(test->isEnabled());
    database->setText(QStringLiteral("/tmp/x.db"));
    op->setText(QStringLiteral(" DEMO "));
    EXPECT_FALSE(ok->isEnabled()) << "no password yet";
    password->setText(QStringLiteral("x"));
    EXPECT_TRUE(ok->isEnabled());
    // fields() trims what was typed: " DEMO " comes back as "DEMO".
    EXPECT_EQ(dialog.fields().operatorName, QStringLiteral("DEMO"));
}

// Plays the operator at the connection dialog: each time it opens, notes what it shows, then applies the
// next of its turns (fields to change, a password, and whether to test first) and enters, or cancels when
// the turns are done.
class ConnectionOperator {
public:
    // Turns are matched to showings by index: the first turn answers the first time the dialog
    // appears, and so on.
    struct Turn {
        ConnectionFields fields; // an empty member keeps the field as shown
        // Empty also means keep what the dialog shows, so a turn can replace a password but not
        // clear it.
        QString password;
        bool testFirst = false;
    };
    // The call under test blocks in the dialog's own event loop, where timers still fire; polling
    // every 10 ms finds the dialog from there. The object must therefore exist before that call.
    // The callback uses this, which is sound because the timer is a member and dies with the
    // object.
    explicit ConnectionOperator(std::vector<Turn> turns) : m_turns(std::move(turns)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { act(); });
        m_timer.start();
    }

    // The dialog as it appeared, recorded before the turn changes anything. testReport is filled
    // afterwards, and only for a turn that tests first.
    struct Showing {
        QString reason;
        ConnectionFields fields;
        QString password;
        QString testReport;
    };
    const std::vector<Showing>& showings() const { return m_showings; }

private:
    // Handles one appearance of the dialog: records it, takes the turn with the same index, types
    // its values, tests if asked, and presses OK. With two turns, a third appearance is still
    // recorded and then cancelled, so showings() has three entries.
    void act() {
        auto* dialog = qobject_cast<ConnectionDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || m_busy)
            return;
        // Should the work below run an event loop, the timer can fire again with the same dialog
        // still open; the flag keeps that tick from recording it as a new showing.
        m_busy = true;
        m_showings.push_back({dialog->reason(), dialog->fields(), dialog->password(), {}});
        const std::size_t next = m_showings.size() - 1;
        if (next >= m_turns.size()) {
            m_busy = false;
            dialog->reject();
            return;
        }
        const Turn& turn = m_turns[next];
        const auto set = [dialog](const char* name, const QString& value) {
            if (!value.isEmpty())
                dialog->findChild<QLineEdit*>(QLatin1String(name))->setText(value);
        };
        set("edtServidor", turn.fields.server);
        set("edtBanco", turn.fields.database);
        set("edtOperador", turn.fields.operatorName);
        set("edtSenha", turn.password);
        if (turn.testFirst) {
            dialog->findChild<QPushButton*>(QStringLiteral("btnTestar"))->click();
            // back() is still this showing, since the flag has kept further ticks from adding one.
            m_showings.back().testReport = dialog->testReport();
        }
        // Cleared before the click, so a dialog that opens again before click() returns is still
        // answered. A disabled button ignores click(): if a turn left a field empty, the same
        // dialog would stay open and the next tick would count it as a new showing.
        m_busy = false;
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }

    std::vector<Turn> m_turns;
    QTimer m_timer;
    std::vector<Showing> m_showings;
    bool m_busy = false;
};

// The expensive parts (database, operator ANA, server) are made once for the suite; the settings
// folder and the login name start fresh for each test.
class HostConnection : public ::testing::Test {
protected:
    // The order matters: the operator and the server both need the database, and the password is
    // read from the file that addOperator names.
    static void SetUpTestSuite() {
        database = new testsupport::SampleDatabase("sqlite");
        passwordFile = new std::string(database->addOperator("ANA", "0001", false));
        password = new QString(QString::fromStdString(testsupport::readFirstLine(*passwordFile)));
        server = new testsupport::ServerProcess(database->location());
    }
    static void TearDownTestSuite() {
        // The server goes first, as it works on the database that is deleted last.
        delete server;
        delete password;
        delete passwordFile;
        delete database;
    }
    void SetUp() override {
        ASSERT_TRUE(m_settings.isValid());
        // Points the user's settings at this test's empty folder, so no connection remembered by
        // an earlier test or by the person running the tests fills the fields, and nothing is
        // written to their own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // The login record is shared by the whole process; a name left by an earlier test would
        // satisfy the checks that a session was opened.
        evolcusto::host::Login().Operador.clear();
    }
    static QString serverAddress() { return QString::fromStdString(server->address()); }
    static QString databasePath() { return QString::fromStdString(database->location()); }
    // Fields that do connect; tests replace single members to break one part at a time. The
    // password is not among them and is passed separately.
    static ConnectionFields good() {
        return {serverAddress(), QString(), databasePath(), QStringLiteral("ANA")};
    }
    static QString closedAddress() { return QStringLiteral("127.0.0.1:%1").arg(closedPort()); }

    static testsupport::SampleDatabase* database;
    static std::string* passwordFile;
    static QString* password;
    static testsupport::ServerProcess* server;
    QTemporaryDir m_settings;
};
testsupport::SampleDatabase* HostConnection::database = nullptr;
std::string* HostConnection::passwordFile = nullptr;
QString* HostConnection::password = nullptr;
testsupport::ServerProcess* HostConnection::server = nullptr;

// The first run (nothing given, nothing remembered) opens the dialog with empty fields and says what to
// fill in; what the operator types there opens the session.
TEST_F(HostConnection, TheFirstRunOpensTheDialogAndWhatIsTypedThereOpensTheSession) {
    // With only the program name there are no usable options, yet parsing marks the result as
    // incomplete, which the interactive start completes through the dialog.
    const evolcusto::hostapp::ParsedOptions parsed =
        evolcusto::hostapp::parseHostOptions({QStringLiteral("evolcusto-host")}, {});
    ASSERT_FALSE(parsed.options);
    ASSERT_TRUE(parsed.incomplete) << parsed.error.toStdString();
    // A single turn: if the dialog came back after it, the operator would cancel and no session
    // would result.
    ConnectionOperator ana({{good(), *password, true}});
    const std::optional<HostOptions> session = evolcusto::hostapp::startInteractiveSession(parsed);
    ASSERT_TRUE(session);
    ASSERT_EQ(ana.showings().size(), 1u);
    EXPECT_EQ(ana.showings()[0].reason, evolcusto::hostapp::firstRunText());
    EXPECT_TRUE(ana.showings()[0].fields.server.isEmpty() && ana.showings()[0].fields.database.isEmpty());
    EXPECT_THAT(ana.showings()[0].testReport.toStdString(),
                ::testing::AllOf(::testing::HasSubstr("Banco de dados: ok"),
                                 ::testing::HasSubstr("Servidor de custos: ok, operador ANA da filial 0001")));
    EXPECT_EQ(session->serverPort, server->port());
    EXPECT_EQ(session->database, databasePath());
    // Starting a session also fills the process-wide login record and opens the shared database,
    // beyond the options it returns.
    EXPECT_EQ(evolcusto::host::Login().Operador, QStringLiteral("ANA"));
    EXPECT_TRUE(evolcusto::host::dtmDBGeral().IsOpen());
}

// A start the server or the database refuses brings the dialog back with the reason and the fields kept;
// the operator mends what is wrong and enters. Only "Cancelar" gives up.
TEST_F(HostConnection, ARefusedStartComesBackWithTheReasonAndTheFieldsKept) {
    // One refused start: the values given on the command line, the reason the dialog must show,
    // and the single turn that puts it right.
    struct RetryCase {
        const char* name;
        ConnectionFields start;
        // The start reads its password from a file in every case; true writes the right password
        // there, false a wrong one.
        bool passwordFromFile;
        const char* reason; // in the dialog's first showing
        ConnectionOperator::Turn mend;
        bool passwordKept; // the dialog still holds the password of the start
    };
    const QString missingDb = QString::fromStdString(database->dir().file("nao-existe.db"));
    // Each mend changes only what is wrong. For "server down" the turn carries the live address
    // alone, so the database, the operator and the password kept from the start are used again;
    // for "wrong password" it carries only the password.
    const RetryCase cases[] = {
        {"server down", {closedAddress(), {}, databasePath(), QStringLiteral("ANA")}, true, "sem conexão",
         {{serverAddress(), {}, {}, {}}, {}, false}, true},
        {"database missing", {serverAddress(), {}, missingDb, QStringLiteral("ANA")}, true,
         "Banco de dados não encontrado", {{{}, {}, databasePath(), {}}, {}, false}, true},
        {"wrong password", {serverAddress(), {}, databasePath(), QStringLiteral("ANA")}, false,
         "operador ou senha inválidos", {{}, *password, false}, false},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("senha.txt"));
        {
            // The inner block closes the file, and so flushes it, before the start reads it.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write((c.passwordFromFile ? *password : QStringLiteral("senha-errada")).toUtf8() + "\n");
        }
        const evolcusto::hostapp::ParsedOptions parsed = evolcusto::hostapp::parseHostOptions(
            {QStringLiteral("evolcusto-host"), QStringLiteral("--server"), c.start.server, QStringLiteral("--database"),
             c.start.database, QStringLiteral("--operator"), c.start.operatorName, QStringLiteral("--password-file"),
             file},
            {});
        // Parsing must succeed here: all the values are present, so the refusal comes from the
        // connection attempt and not from the command line.
        ASSERT_TRUE(parsed.options) << parsed.error.toStdString();
        ConnectionOperator ana({c.mend});
        const std::optional<HostOptions> session = evolcusto::hostapp::startInteractiveSession(parsed);
        // The first attempt uses the command line's values without a dialog, so one showing means
        // one failure and then a successful entry.
        ASSERT_EQ(ana.showings().size(), 1u);
        const auto& shown = ana.showings()[0];
        EXPECT_THAT(shown.reason.toStdString(), ::testing::HasSubstr(c.reason));
        EXPECT_EQ(shown.fields.server, c.start.server);
        EXPECT_EQ(shown.fields.database, c.start.database);
        EXPECT_EQ(shown.fields.operatorName, QStringLiteral("ANA"));
        // A password is kept when the fault lies elsewhere and emptied when the server refused it.
        EXPECT_EQ(shown.password.isEmpty(), !c.passwordKept);
        ASSERT_TRUE(session) << "the mended fields open the session";
        EXPECT_EQ(evolcusto::host::Login().Operador, QStringLiteral("ANA"));
    }
}

// In the dialog itself: each failed try comes back with its reason, the operator kept and a refused
// password emptied; cancelling gives up.
TEST_F(HostConnection, EachFailedTryInTheDialogComesBackUntilTheOperatorCancels) {
    const QString closed = closedAddress();
    // The first turn swaps the good address for a closed port, which gives the second showing its
    // reason. The second turn restores the address but types a wrong password, which gives the
    // third. No turn is left for that one, so it is cancelled and no session comes back.
    ConnectionOperator ana({{{closed, {}, {}, {}}, *password, false},
                            {{serverAddress(), {}, {}, {}}, QStringLiteral("senha-errada"), false}});
    const std::optional<HostOptions> session = connectWithDialog(good(), {});
    EXPECT_FALSE(session);
    ASSERT_EQ(ana.showings().size(), 3u) << "two failures, then the operator cancels";
    EXPECT_TRUE(ana.showings()[0].reason.isEmpty());
    EXPECT_THAT(ana.showings()[1].reason.toStdString(), ::testing::HasSubstr(closed.toStdString()));
    EXPECT_FALSE(ana.showings()[1].password.isEmpty()) << "an unreachable server keeps the password typed";
    EXPECT_THAT(ana.showings()[2].reason.toStdString(), ::testing::HasSubstr("Operador ou senha inválidos"));
    EXPECT_TRUE(ana.showings()[2].password.isEmpty()) << "the refused password is not kept";
    EXPECT_EQ(ana.showings()[2].fields.operatorName, QStringLiteral("ANA"));
}

// "Testar conexão" says in words what failed, part by part, for each way a connection goes wrong.
TEST_F(HostConnection, TheTestSaysInWordsWhatFailed) {
    // The system completes connections to a listening socket even when the program never picks
    // them up, so the client gets through and then waits in vain for a reply.
    QTcpServer silent; // accepts and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString silentAddress = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    const QString notADatabase = QString::fromStdString(database->dir().write("texto.db", "isto não é um banco\n"));
    // SQLite opens an empty file as a database without tables, so this case passes the opening and
    // fails at the table check, unlike the text file above.
    const QString noTables = QString::fromStdString(database->dir().write("vazio.db", ""));
    const QString missing = QString::fromStdString(database->dir().file("nao-existe.db"));
    struct TestCase {
        const char* name;
        ConnectionFields fields;
        QString password;
        bool ok;
        // Pieces that must all appear in the report, in any order.
        std::vector<std::string> says;
    };
    // Most cases break one part and leave the other good. "refused" still expects the database to
    // be ok, and "database missing" still expects the server to be ok, so one failure must not
    // hide the other part's result.
    const TestCase cases[] = {
        {"all good", good(), *password, true,
         {"Banco de dados: ok", "Servidor de custos: ok, operador ANA da filial 0001"}},
        {"refused", {closedAddress(), {}, databasePath(), "ANA"}, *password, false,
         {"Banco de dados: ok", "Servidor de custos: Falha no acesso ao servidor de custos — sem conexão"}},
        {"no answer", {silentAddress, {}, databasePath(), "ANA"}, *password, false, {"— sem resposta."}},
        {"TLS to a plain server", {"https://" + serverAddress(), {}, databasePath(), "ANA"}, *password, false,
         {"a conexão segura (TLS) falhou"}},
        {"wrong password", good(), "senha-errada", false, {"operador ou senha inválidos"}},
        {"no password", good(), {}, false, {"informe a senha"}},
        {"database missing", {serverAddress(), {}, missing, "ANA"}, *password, false,
         {"Banco de dados: Banco de dados não encontrado", "Servidor de custos: ok"}},
        {"not a database", {serverAddress(), {}, notADatabase, "ANA"}, *password, false,
         {"não é um banco de dados SQLite"}},
        {"no shared tables", {serverAddress(), {}, noTables, "ANA"}, *password, false,
         {"não tem a tabela FILIAL"}},
        {"bad address", {"servidor-sem-porta", {}, databasePath(), "ANA"}, *password, false,
         {"Servidor de custos: Endereço do servidor inválido"}},
    };
    for (const TestCase& c : cases) {
        SCOPED_TRACE(c.name);
        const evolcusto::hostapp::ConnectionTest result =
            evolcusto::hostapp::testConnection(c.fields, c.password, 1500);
        EXPECT_EQ(result.ok, c.ok) << result.report.toStdString();
        for (const std::string& words : c.says)
            EXPECT_THAT(result.report.toStdString(), ::testing::HasSubstr(words));
        EXPECT_EQ(result.report.indexOf(*password), -1) << "the password never shows";
    }
    // SetUp emptied the name, so anything found here would have been put there by one of the tests
    // above.
    EXPECT_TRUE(evolcusto::host::Login().Operador.isEmpty()) << "a test opens no session";
}

// A role that may not read one shared table is told so, with the table's name (PostgreSQL).
TEST_F(HostConnection, APermissionDeniedOnATableIsNamed) {
    if (qEnvironmentVariableIsEmpty("EVOLCUSTO_TEST_PG"))
        GTEST_SKIP() << "needs EVOLCUSTO_TEST_PG";
    testsupport::SampleDatabase pg("postgres", "none");
    const QString location = QString::fromStdString(pg.location());
    // PostgreSQL roles belong to the whole server and not to one database, so the process number
    // keeps simultaneous runs from creating the same role.
    const QString role = QStringLiteral("leitor_%1").arg(QCoreApplication::applicationPid());
    {
        evolcusto::host::TDtmDBGeral admin;
        admin.Open(location);
        QSqlQuery q(admin.Database());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'leitor-senha'").arg(role)))
            << q.lastError().text().toStdString();
        // A new role can read only what it is granted. PRODUTO is not in this list, so it is the
        // table the report must name.
        for (const char* table : {"FILIAL", "COMPANHIA", "CIAFILI", "MANUALCIA"})
            ASSERT_TRUE(q.exec(QStringLiteral("GRANT SELECT ON %1 TO %2").arg(QLatin1String(table), role)))
                << q.lastError().text().toStdString();
    }
    // The same database as that role: its keywords given last take the place of the admin's.
    QString asReader = location + QStringLiteral(" user=%1 password=leitor-senha").arg(role);
    // A location in URL form carries the user and password inside the address, so they are set
    // there; appended keywords would only suit the other form.
    if (location.contains(QLatin1String("://"))) {
        QUrl url(location);
        url.setUserName(role);
        url.setPassword(QStringLiteral("leitor-senha"));
        asReader = url.toString();
    }
    // The cost server and its operator are the working ones of the suite, so the result can only
    // fail on the database side.
    const evolcusto::hostapp::ConnectionTest result =
        evolcusto::hostapp::testConnection({serverAddress(), {}, asReader, "ANA"}, *password, 1500);
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.report.toStdString(), ::testing::HasSubstr("Permissão negada para ler a tabela PRODUTO"));
    EXPECT_EQ(result.report.indexOf(QStringLiteral("leitor-senha")), -1);
    evolcusto::host::TDtmDBGeral admin;
    admin.Open(location);
    QSqlQuery q(admin.Database());
    // PostgreSQL refuses to drop a role that still holds privileges, so its grants go first. The
    // checks on the result are EXPECTs, so this clean-up is reached even when they fail.
    q.exec(QStringLiteral("DROP OWNED BY %1").arg(role));
    q.exec(QStringLiteral("DROP ROLE %1").arg(role));
}

} // namespace
} // namespace moduletest
