// evolcusto-host: logs the operator in on the cost server, opens the shared database and shows the MDI
// main window whose menu opens the Evolução de Custo module; with --script it runs a batch of steps
// against the real screens instead (on the offscreen platform) and prints one JSON line per dump.
//
// An interactive run never ends on a session it cannot open: the connection dialog asks for what is
// missing (the first run, with nothing given or remembered) and comes back with the reason when the
// database or the server refuses; only "Cancelar" there ends the program (exit code 1).
//
// Exit codes: 0 done, 1 the session could not be opened (server, password, database, module) or the
// operator cancelled it, 2 a bad command line or script, 3 a script step that could not run. A batch run
// opens no dialog: its session failures are exit code 1, on stderr.

#include "hostapp/BatchRunner.h"
#include "hostapp/BatchScript.h"
#include "hostapp/BatchSteps.h"
#include "hostapp/HostOptions.h"
#include "hostapp/HostSettings.h"
#include "hostapp/MainWindow.h"
#include "hostapp/ModuleLoader.h"
#include "hostapp/PasswordFile.h"
#include "hostapp/QtTranslations.h"
#include "hostapp/Session.h"
#include "hostapp/Startup.h"

#include "host/services/LoginValues.h"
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

// A batch run's session failure: on stderr, never a window.
int sessionFailed(const QString& text) {
    printError(text);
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
    if (!parsed.options && !parsed.incomplete) {
        printError(parsed.error);
        std::fputs(qPrintable(hostUsage()), stderr);
        return kExitUsage;
    }
    if (parsed.options && parsed.options->help) {
        std::fputs(qPrintable(hostUsage()), stdout);
        return 0;
    }
    const bool batch = parsed.options && parsed.options->batch();

    // The batch mode runs without a display.
    if (batch && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("evolcusto-host"));
    installQtTranslations(app);

    std::optional<HostOptions> session;
    std::vector<BatchStep> steps;
    if (batch) {
        const HostOptions& options = *parsed.options;
        try {
            steps = readScript(options.script);
        } catch (const BatchError& e) {
            printError(e.message());
            return kExitUsage;
        }
        // The operator and the password file come from the command line: a refusal ends the program.
        try {
            QString password = readPasswordFile(options.passwordFile);
            openSharedDatabase(options.database);
            logIn(options, options.operatorName, password);
            password.clear();
        } catch (const std::runtime_error& e) {
            const auto* failure = dynamic_cast<const SessionError*>(&e);
            return sessionFailed(failure ? failure->message() : QString::fromStdString(e.what()));
        }
        session = options;
    } else {
        session = startInteractiveSession(parsed);
        if (!session) {
            printError(QStringLiteral("Acesso cancelado pelo operador."));
            return kExitSession;
        }
        rememberLogin(*session, evolcusto::host::Login().Operador);
    }

    ModuleLoader module;
    auto mainWindow = std::make_unique<MainWindow>(module);
    evolcusto::host::Application().setMainForm(mainWindow.get(), mainWindow->mdiArea());
    mainWindow->show();
    mainWindow->activateWindow();

    std::unique_ptr<BatchRunner> runner;
    if (batch) {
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
