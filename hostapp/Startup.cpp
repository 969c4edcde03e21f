/*
 * Tries to open the session without asking, and falls back to the connection dialog when values
 * are missing or an attempt fails. The failure's reason and, where still useful, the password are
 * carried into the dialog.
 */
#include "hostapp/Startup.h"
#include "hostapp/ConnectionDialog.h"
#include "hostapp/PasswordFile.h"
#include "hostapp/Session.h"

#include <cstdio>

namespace evolcusto::hostapp {

QString firstRunText() {
    return QStringLiteral("Primeiro acesso: informe o servidor de custos, o banco de dados, o operador e a senha.");
}

std::optional<HostOptions> startInteractiveSession(const ParsedOptions& parsed, QWidget* parent) {
    if (!parsed.options) {
        // Nothing (or not enough) given or remembered.
        const ConnectionFields known = parsed.incomplete.value_or(ConnectionFields{});
        // One known value, such as a server without a database, is enough to show the parser's
        // error instead of the welcome text.
        const bool firstRun = known.server.isEmpty() && known.database.isEmpty();
        return connectWithDialog(known, firstRun ? firstRunText() : parsed.error, QString(), parent);
    }
    const HostOptions& options = *parsed.options;
    QString reason;
    QString password;
    if (options.credentialsGiven()) {
        try {
            password = readPasswordFile(options.passwordFile);
            openSharedDatabase(options.database);
            logIn(options, options.operatorName, password);
            password.clear();
            return options;
        } catch (const LoginRefused& e) {
            // LoginRefused is a SessionError, so this handler must stay ahead of the next one, or
            // a refused password would be offered again.
            reason = e.message();
            password.clear(); // refused: the dialog asks for it again
        } catch (const SessionError& e) {
            // The password is kept: this failure does not speak against it, so the dialog receives
            // it.
            reason = e.message();
        } catch (const std::runtime_error& e) { // the password file
            reason = QString::fromStdString(e.what());
        }
        // Also on stderr, for whoever started the program from a terminal.
        std::fprintf(stderr, "evolcusto-host: %s\n", qPrintable(reason));
        std::fflush(stderr);
    }
    std::optional<HostOptions> chosen = connectWithDialog(fieldsOf(options), reason, password, parent);
    password.clear();
    return chosen;
}

} // namespace evolcusto::hostapp
