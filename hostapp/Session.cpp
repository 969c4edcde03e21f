/*
 * Opens the two halves of a session: the shared database, checked table by table, and the login on
 * the cost server. Failures the two layers raise are turned into SessionError with a text for the
 * operator, so callers need no knowledge of database or wire errors. The two halves do not depend
 * on each other here; the caller picks the order. The login values are filled last, from a login
 * that has already succeeded.
 */
#include "hostapp/Session.h"

#include "host/data/DtmDBGeral.h"
#include "host/services/Exceptions.h"
#include "host/services/LoginValues.h"
#include "server/RdmEvolCusto.h"
#include "server/ServerError.h"

#include "db/DatabaseLocation.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace evolcusto::hostapp {

namespace {

// The cost server's JSON-RPC error code for a wrong operator or password (docs/wire-protocol.md).
constexpr int kAuthErrorCode = 1002;

// The shared tables the screens' lookups and checks read.
constexpr const char* kSharedTables[] = {"FILIAL", "COMPANHIA", "CIAFILI", "MANUALCIA", "PRODUTO"};

// PostgreSQL's SQLSTATEs and SQLite's result code that name a cause a user can act on.
const QString kPgInsufficientPrivilege = QStringLiteral("42501");
const QString kPgUndefinedTable = QStringLiteral("42P01");
const QString kSqliteNotADatabase = QStringLiteral("26");

// Why the table cannot be read, in words; empty when it can. The table name is one of the constants
// above, never the user's text.
QString unreadableTable(const QSqlDatabase& db, const char* table) {
    // The condition is false for every row, so no data is fetched, yet the database must still
    // find the table and check the right to read it.
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT 1 FROM %1 WHERE 1 = 0").arg(QLatin1String(table))))
        return {};
    const QSqlError error = query.lastError();
    const QString code = error.nativeErrorCode();
    if (code == kPgInsufficientPrivilege)
        return QStringLiteral("Permissão negada para ler a tabela %1 do banco de dados: peça ao administrador "
                              "acesso de leitura (SELECT) para o seu usuário do banco.")
            .arg(QLatin1String(table));
    // SQLite reads a file's contents only when first needed, so a file of another kind can pass
    // the open and fail at this query.
    if (code == kSqliteNotADatabase)
        return QStringLiteral("O arquivo %1 não é um banco de dados SQLite.").arg(db.databaseName());
    // SQLite reports a missing table under its general error code, so only its message text tells
    // this case apart; PostgreSQL has a code for it.
    if (code == kPgUndefinedTable || error.databaseText().contains(QLatin1String("no such table")))
        return QStringLiteral("O banco de dados não tem a tabela %1: não é o banco compartilhado do controle "
                              "de custos. Verifique o banco informado.")
            .arg(QLatin1String(table));
    // Both values go into one arg call, which replaces in a single pass: a "%1" inside the
    // driver's text stays as it is.
    return QStringLiteral("Não foi possível ler a tabela %1 do banco de dados: %2")
        .arg(QLatin1String(table), error.text().trimmed());
}

// The reason a login failed, in the words of what failed, then the wire client's own text (which names
// the address).
QString loginFailureText(const evolcusto::server::ServerError& e) {
    using Kind = evolcusto::server::ServerError::Kind;
    QString what;
    switch (e.kind()) {
    case Kind::Refused:
        what = QStringLiteral("sem conexão (recusada, ou endereço não encontrado)");
        break;
    case Kind::Timeout:
        what = QStringLiteral("sem resposta");
        break;
    case Kind::Tls:
        what = QStringLiteral("a conexão segura (TLS) falhou");
        break;
    // The server did answer here, so its error code decides: 1002 blames the operator or password,
    // another code gives the general refusal.
    case Kind::Rpc:
        what = e.code() == kAuthErrorCode ? QStringLiteral("operador ou senha inválidos")
                                          : QStringLiteral("o servidor recusou o acesso");
        break;
    default:
        what = QStringLiteral("a resposta não é do servidor de custos");
        break;
    }
    return QStringLiteral("Falha no acesso ao servidor de custos — %1. %2").arg(what, e.message());
}

} // namespace

// The base class keeps the text as UTF-8 for what(), while m_message keeps the QString, so
// message() needs no conversion back.
SessionError::SessionError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

void openDatabaseChecked(evolcusto::host::TDtmDBGeral& module, const QString& database) {
    // A PostgreSQL location is no path on disk, so the file checks apply only to the other kind.
    if (!evolcusto::db::isPostgresLocation(database.toStdString())) {
        const QFileInfo file(database);
        // Must come before the open, because SQLite by default creates a file that is missing.
        if (!file.exists())
            throw SessionError(QStringLiteral("Banco de dados não encontrado: %1. Informe o arquivo existente "
                                              "do banco compartilhado.")
                                   .arg(database));
        // A directory passes the check above and is stopped here.
        if (!file.isFile() || !file.isReadable())
            throw SessionError(
                QStringLiteral(
                    "O banco de dados %1 não é um arquivo legível. Verifique o caminho e as permissões.")
                    .arg(database));
    }
    try {
        module.Open(database);
    } catch (const evolcusto::host::Exception& e) {
        throw SessionError(QStringLiteral("Não foi possível abrir o banco de dados: %1").arg(e.Message()));
    }
    for (const char* table : kSharedTables) {
        const QString reason = unreadableTable(module.Database(), table);
        if (!reason.isEmpty()) {
            // The probing query ended with unreadableTable and the reason is already plain text,
            // so nothing still needs the connection. The first unreadable table ends the loop;
            // later ones are not tried.
            module.Close();
            throw SessionError(reason);
        }
    }
}

void openSharedDatabase(const QString& database) {
    openDatabaseChecked(evolcusto::host::dtmDBGeral(), database);
}

evolcusto::server::LoginResult logInOnServer(const HostOptions& options, const QString& operatorName,
                                             const QString& password, int timeoutMs) {
    using namespace evolcusto::server;
    JsonRpcClient client;
    client.setEndpoint(options.serverHost, options.serverPort,
                       endpointPath(QLatin1String(kRdmEvolCustoName)));
    client.setTls(options.serverTls);
    // Zero and negative values both leave the client's timeout alone.
    if (timeoutMs > 0)
        client.setTimeoutMs(timeoutMs);
    RdmEvolCusto server(client);
    // The certificate file is set inside the try as well, so a ServerError from that step is
    // reworded like one from the login itself.
    try {
        if (!options.serverCa.isEmpty())
            client.setCaCertificatesFile(options.serverCa);
        return server.Login(operatorName, password);
    } catch (const ServerError& e) {
        const QString text = loginFailureText(e);
        // The kind is tested along with the code, so 1002 counts as a refused password only in an
        // answer from the server.
        if (e.kind() == ServerError::Kind::Rpc && e.code() == kAuthErrorCode)
            throw LoginRefused(text);
        throw SessionError(text);
    }
}

// logInOnServer runs before applyLogin is entered, so a login that throws leaves the login values
// as they were.
void logIn(const HostOptions& options, const QString& operatorName, const QString& password) {
    evolcusto::host::applyLogin(
        evolcusto::host::Login(), logInOnServer(options, operatorName, password),
        {options.serverHost, options.serverPort, options.serverTls, options.serverCa});
}

} // namespace evolcusto::hostapp
