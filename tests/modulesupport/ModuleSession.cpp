/*
 * Runs widget tests on one process-wide session: a sample database, a server process on it and two
 * operators. The first get() builds all of it, and the host's own database is opened on the same
 * location. For each test, SetUp logs in through the server and sets display and cursor,
 * openFilterScreen runs IniProc and reads the module's globals, and TearDown closes what is open.
 * Login, display size and cursor outlive a test, so SetUp sets them afresh.
 */
#include "tests/modulesupport/ModuleSession.h"

#include "module/EntryPoints.h"

#include "host/data/DtmDBGeral.h"
#include "host/services/LoginValues.h"
#include "host/services/TApplication.h"
#include "server/RdmEvolCusto.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTcpServer>

namespace moduletest {

ModuleSession& ModuleSession::get() {
    static ModuleSession session;
    return session;
}

ModuleSession::ModuleSession() {
    m_database = std::make_unique<testsupport::SampleDatabase>("sqlite");
    m_freePassword = testsupport::readFirstLine(m_database->addOperator("LIVRE", "0001", false));
    m_boundPassword = testsupport::readFirstLine(m_database->addOperator("PRESO", "0001", true));
    // Starts after both operators are added. Being declared after m_database, it is also destroyed
    // before it, so the server object goes before its data.
    m_server = std::make_unique<testsupport::ServerProcess>(m_database->location());
    evolcusto::host::dtmDBGeral().Open(QString::fromStdString(m_database->location()));
}

void ModuleSession::logIn(bool boundToBranch) {
    if (boundToBranch)
        logInOn(*m_server, QStringLiteral("PRESO"), QString::fromStdString(m_boundPassword));
    else
        logInOn(*m_server, QStringLiteral("LIVRE"), QString::fromStdString(m_freePassword));
}

void logInOn(const testsupport::ServerProcess& server, const QString& operatorName, const QString& password) {
    using namespace evolcusto::server;
    const QString host = QString::fromStdString(server.host());
    JsonRpcClient client;
    client.setEndpoint(host, server.port(), endpointPath(QLatin1String(kRdmEvolCustoName)));
    RdmEvolCusto rdm(client);
    evolcusto::host::applyLogin(evolcusto::host::Login(), rdm.Login(operatorName, password),
                                {host, server.port(), false, QString()});
}

void activateScreen(evolcusto::host::TForm& form) {
    auto* sub = qobject_cast<QMdiSubWindow*>(form.frame());
    ASSERT_NE(sub, nullptr) << "the filter screen is an MDI child";
    // Activating the window that is already active changes nothing, so the area first drops its
    // active window.
    sub->mdiArea()->setActiveSubWindow(nullptr);
    sub->mdiArea()->setActiveSubWindow(sub);
}

void closeAllScreens() {
    for (evolcusto::host::TForm* form : evolcusto::host::Application().Forms())
        if (form)
            form->Close();
    processDeferredDeletes();
}

int closedPort() {
    QTcpServer probe;
    // Port 0 lets the system choose a free port. It is read before close(), after which
    // serverPort() would return 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

void ScreenTest::SetUp() {
    ModuleSession::get().logIn(false);
    evolcusto::host::Application().setDisplaySize(800, 600);
    evolcusto::host::Application().SetCursor(evolcusto::host::crDefault);
}

void ScreenTest::TearDown() {
    closeAllScreens();
    evolcusto::host::Application().setDisplaySize(0, 0);
}

Cli_vtr51400::TfrmEvolucaoCusto* ScreenTest::openFilterScreen() {
    IniProc();
    // ASSERT cannot be used in a function returning a value, so callers must check for null
    // themselves.
    EXPECT_TRUE(Cli_vtr51400::boIDCriado) << messages.texts().join(QLatin1Char('\n')).toStdString();
    return Cli_vtr51400::boIDCriado ? Cli_vtr51400::frmEvolucaoCusto : nullptr;
}

} // namespace moduletest
