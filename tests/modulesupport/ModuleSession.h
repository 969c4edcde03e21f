#pragma once
// What the module's widget tests share (tests/module, tests/filter, tests/hostapp): one real cost server
// over a private copy of the sample for the whole test process, the host's shared database open on the
// same copy, and two operators of branch 0001 (one free to pick a branch, one bound to it) to log in with
// through the real server.

#include "chart/TfrmGraficoCusto.h"
#include "filter/TfrmEvolucaoCusto.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"

#include "qtsupport/EventLoop.h"
#include "qtsupport/RecordingMessageSink.h"

#include <gtest/gtest.h>
#include <memory>

namespace moduletest {

class ModuleSession {
public:
    static ModuleSession& get();

    // Logs in on the real server and fills evolcusto::host::Login() as the host application does.
    void logIn(bool boundToBranch);
    testsupport::ServerProcess& server() { return *m_server; }

private:
    ModuleSession();
    std::unique_ptr<testsupport::SampleDatabase> m_database;
    std::unique_ptr<testsupport::ServerProcess> m_server;
    std::string m_freePassword;
    std::string m_boundPassword;
};

// Logs the operator in on that server and fills evolcusto::host::Login() as the host application does.
void logInOn(const testsupport::ServerProcess& server, const QString& operatorName, const QString& password);

using qtsupport::processDeferredDeletes;
// Activates a screen as the user coming back to it does (its MDI area leaves it and returns).
void activateScreen(evolcusto::host::TForm& form);
// Closes every screen still open, as the user would, and lets them go.
void closeAllScreens();
// A port on 127.0.0.1 where nothing listens.
int closedPort();

// A logged-in session (free operator), display 800 x 600, messages recorded; every screen closed after.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // IniProc, then the screen it opened (fails the test when there is none).
    Cli_vtr51400::TfrmEvolucaoCusto* openFilterScreen();

    qtsupport::RecordingMessageSink messages;
};

} // namespace moduletest
