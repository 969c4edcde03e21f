// evolcusto-host: logs the operator in on the cost server, opens the shared database and shows the MDI
// main window whose menu opens the Evolução de Custo module; with --script it runs a batch of steps
// against the real screens instead (on the offscreen platform) and prints one JSON line per dump.
//
// Exit codes: 0 done, 1 the session could not be opened (server, password, database, module), 2 a bad
// command line or script, 3 a script step that could not run.

#include "hostapp/BatchRunner.h"
#include "hostapp/BatchScript.h"
#include "hostapp/BatchSteps.h"
#include "hostapp/HostOptions.h"
#include "hostapp/HostSettings.h"
#include "hostapp/LoginDialog.h"
#include "hostapp/MainWindow.h"
#include "hostapp/ModuleLoader.h"
#include "hostapp/PasswordFile.h"
#include "hostapp/QtTranslations.h"
#include "hostapp/Session.h"

#include "host/services/LoginValues.h"
#include "host/services/MessageSink.h"
#include "host/services/TApplication.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <memory>

using namespace evolcusto::hostapp;

namespace {

constexpr int kExitSession = 1;
constexpr int kExitUsage = 2;

void printError(const QString& text) {
    std::fprintf(stderr, "evolcusto-host: %s\n", qPrintable(text));
    std::fflush(stderr);
}

std::vector<BatchStep> readScript(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BatchError(
            QStringLiteral("Não foi possível ler o roteiro %1: %2.").arg(path, file.errorString()));
    return parseBatchScript(file.readAll(), stepNames());
}

// A session failure: on stderr always, and in a box when someone is looking at the screen.
int sessionFailed(const HostOptions& options, const QString& text) {
    printError(text);
    if (!options.batch())
        evolcusto::host::messageSink().showMessage(evolcusto::host::MessageKind::Error, text, nullptr);
    return kExitSession;
}

} // namespace

int main(int argc, char** argv) {
    // The command line is checked before any window system is needed, so --help and usage errors work
    // on a machine without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedOptions parsed = parseHostOptions(arguments, rememberedLogin());
    if (!parsed.options) {
        printError(parsed.error);
        std::fputs(qPrintable(hostUsage()), stderr);
        return kExitUsage;
    }
    const HostOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(qPrintable(hostUsage()), stdout);
        return 0;
    }

    // The batch mode runs without a display.
    if (options.batch() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("evolcusto-host"));
    installQtTranslations(app);

    std::vector<BatchStep> steps;
    if (options.batch()) {
        try {
            steps = readScript(options.script);
        } catch (const BatchError& e) {
            printError(e.message());
            return kExitUsage;
        }
    }

    // With the operator and the password file on the command line a refused login ends the program
    // (exit code 1); in the login dialog the operator may try again or cancel.
    QString password;
    if (options.credentialsGiven()) {
        try {
            password = readPasswordFile(options.passwordFile);
        } catch (const std::runtime_error& e) {
            return sessionFailed(options, QString::fromStdString(e.what()));
        }
    }

    try {
        openSharedDatabase(options.database);
        if (options.credentialsGiven()) {
            logIn(options, options.operatorName, password);
        } else if (!logInWithDialog(options, options.operatorName)) {
            printError(QStringLiteral("Acesso cancelado pelo operador."));
            return kExitSession;
        }
    } catch (const SessionError& e) {
        return sessionFailed(options, e.message());
    }
    password.clear();
    if (!options.batch())
        rememberLogin(options, evolcusto::host::Login().Operador);

    ModuleLoader module;
    auto mainWindow = std::make_unique<MainWindow>(module);
    evolcusto::host::Application().setMainForm(mainWindow.get(), mainWindow->mdiArea());
    mainWindow->show();
    mainWindow->activateWindow();

    std::unique_ptr<BatchRunner> runner;
    if (options.batch()) {
        runner = std::make_unique<BatchRunner>(std::move(steps), module);
        runner->start();
    }
    const int code = app.exec();

    runner.reset();
    // The screens go before the main window they live in.
    evolcusto::host::Application().destroyForms();
    mainWindow.reset();
    return code;
}
