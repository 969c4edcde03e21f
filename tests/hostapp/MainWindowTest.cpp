// The host application's own widgets in-process: the main window's menu item loads the module from beside
// the executable and opens the filter screen in its MDI area; the login dialog asks for both values, and
// asks again after the cost server refuses them.

#include "tests/modulesupport/ModuleSession.h"

#include "hostapp/LoginDialog.h"
#include "hostapp/MainWindow.h"
#include "hostapp/ModuleLoader.h"
#include "hostapp/Session.h"

#include "host/services/LoginValues.h"
#include "host/services/TApplication.h"
#include "support/SampleDatabase.h"
#include "support/ServerProcess.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <gmock/gmock.h>

namespace moduletest {
namespace {

using evolcusto::hostapp::HostOptions;
using evolcusto::hostapp::LoginDialog;
using evolcusto::hostapp::MainWindow;
using evolcusto::hostapp::ModuleLoader;

class HostMainWindow : public ScreenTest {};

TEST_F(HostMainWindow, MenuItemLoadsTheModuleAndOpensOneFilterScreen) {
    ASSERT_TRUE(QFileInfo::exists(ModuleLoader::modulePath())) << ModuleLoader::modulePath().toStdString();
    ModuleLoader loader;
    MainWindow window(loader);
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

TEST(HostLoginDialog, EntersOnlyWithOperatorAndPasswordAndHidesThePassword) {
    LoginDialog dialog(QStringLiteral("127.0.0.1:9"), QString());
    auto* op = dialog.findChild<QLineEdit*>(QStringLiteral("edtOperador"));
    auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edtSenha"));
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(op && password && ok);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(ok->isEnabled());
    op->setText(QStringLiteral(" DEMO "));
    EXPECT_FALSE(ok->isEnabled()) << "no password yet";
    password->setText(QStringLiteral("x"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(dialog.operatorName(), QStringLiteral("DEMO"));
}

// Plays the operator at the login dialog: each time it opens, notes what it shows, then types the next
// password of the list and enters, or cancels when the list is done.
class LoginOperator {
public:
    LoginOperator(QString operatorName, QStringList passwords)
        : m_operator(std::move(operatorName)), m_passwords(std::move(passwords)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { act(); });
        m_timer.start();
    }

    struct Showing {
        QString refusal;
        QString operatorName;
        QString password;
    };
    const std::vector<Showing>& showings() const { return m_showings; }

private:
    void act() {
        auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        auto* op = dialog->findChild<QLineEdit*>(QStringLiteral("edtOperador"));
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("edtSenha"));
        m_showings.push_back({dialog->refusal(), op->text(), password->text()});
        const std::size_t next = m_showings.size() - 1;
        if (next >= static_cast<std::size_t>(m_passwords.size())) {
            dialog->reject();
            return;
        }
        if (op->text().isEmpty())
            op->setText(m_operator);
        password->setText(m_passwords[static_cast<qsizetype>(next)]);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }

    QString m_operator;
    QStringList m_passwords;
    QTimer m_timer;
    std::vector<Showing> m_showings;
};

class HostLoginRetry : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        database = new testsupport::SampleDatabase("sqlite");
        password = new std::string(testsupport::readFirstLine(database->addOperator("ANA", "0001", false)));
        server = new testsupport::ServerProcess(database->location());
    }
    static void TearDownTestSuite() {
        delete server;
        delete password;
        delete database;
    }
    static HostOptions options() {
        HostOptions o;
        o.serverHost = QString::fromStdString(server->host());
        o.serverPort = server->port();
        return o;
    }

    static testsupport::SampleDatabase* database;
    static std::string* password;
    static testsupport::ServerProcess* server;
};
testsupport::SampleDatabase* HostLoginRetry::database = nullptr;
std::string* HostLoginRetry::password = nullptr;
testsupport::ServerProcess* HostLoginRetry::server = nullptr;

// A wrong password brings the dialog back with the server's message, the operator kept and the password
// emptied; the right one then opens the session.
TEST_F(HostLoginRetry, WrongPasswordAsksAgainThenTheRightOneLogsIn) {
    evolcusto::host::Login().Operador.clear();
    LoginOperator ana(QStringLiteral("ANA"),
                      {QStringLiteral("senha-errada"), QString::fromStdString(*password)});
    EXPECT_TRUE(evolcusto::hostapp::logInWithDialog(options(), QString()));
    ASSERT_EQ(ana.showings().size(), 2u);
    EXPECT_TRUE(ana.showings()[0].refusal.isEmpty());
    EXPECT_THAT(ana.showings()[1].refusal.toStdString(), ::testing::HasSubstr("Operador ou senha inválidos"));
    EXPECT_EQ(ana.showings()[1].operatorName, QStringLiteral("ANA"));
    EXPECT_TRUE(ana.showings()[1].password.isEmpty()) << "the refused password is not kept";
    EXPECT_EQ(evolcusto::host::Login().Operador, QStringLiteral("ANA"));
}

TEST_F(HostLoginRetry, CancellingAfterARefusalGivesUp) {
    LoginOperator ana(QStringLiteral("ANA"),
                      {QStringLiteral("senha-errada"), QStringLiteral("outra-errada")});
    EXPECT_FALSE(evolcusto::hostapp::logInWithDialog(options(), QStringLiteral("ANA")));
    ASSERT_EQ(ana.showings().size(), 3u) << "two refusals, then the operator cancels";
    EXPECT_FALSE(ana.showings()[2].refusal.isEmpty());
}

// Only a refusal is worth another try: a server that cannot be reached ends the login with its message.
TEST_F(HostLoginRetry, UnreachableServerIsNotAskedAgain) {
    HostOptions unreachable = options();
    unreachable.serverPort = closedPort();
    LoginOperator ana(QStringLiteral("ANA"),
                      {QString::fromStdString(*password), QString::fromStdString(*password)});
    EXPECT_THROW(evolcusto::hostapp::logInWithDialog(unreachable, QString()),
                 evolcusto::hostapp::SessionError);
    EXPECT_EQ(ana.showings().size(), 1u);
}

} // namespace
} // namespace moduletest
