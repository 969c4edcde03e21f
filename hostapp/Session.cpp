#include "hostapp/Session.h"

#include "host/data/DtmDBGeral.h"
#include "host/services/Exceptions.h"
#include "host/services/LoginValues.h"
#include "server/RdmEvolCusto.h"
#include "server/ServerError.h"

#include "db/DatabaseLocation.h"

#include <QFileInfo>

namespace evolcusto::hostapp {

namespace {

// The cost server's JSON-RPC error code for a wrong operator or password (docs/wire-protocol.md).
constexpr int kAuthErrorCode = 1002;

} // namespace

SessionError::SessionError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

void openSharedDatabase(const QString& database) {
    if (!evolcusto::db::isPostgresLocation(database.toStdString())) {
        const QFileInfo file(database);
        if (!file.exists())
            throw SessionError(QStringLiteral("Banco de dados não encontrado: %1. Informe em --database o "
                                              "arquivo existente do banco compartilhado.")
                                   .arg(database));
        if (!file.isFile() || !file.isReadable())
            throw SessionError(
                QStringLiteral(
                    "O banco de dados %1 não é um arquivo legível. Verifique o caminho e as permissões.")
                    .arg(database));
    }
    try {
        evolcusto::host::dtmDBGeral().Open(database);
    } catch (const evolcusto::host::Exception& e) {
        throw SessionError(QStringLiteral("Não foi possível abrir o banco de dados: %1").arg(e.Message()));
    }
}

void logIn(const HostOptions& options, const QString& operatorName, const QString& password) {
    using namespace evolcusto::server;
    JsonRpcClient client;
    client.setEndpoint(options.serverHost, options.serverPort,
                       endpointPath(QLatin1String(kRdmEvolCustoName)));
    client.setTls(options.serverTls);
    RdmEvolCusto server(client);
    LoginResult result;
    try {
        if (!options.serverCa.isEmpty())
            client.setCaCertificatesFile(options.serverCa);
        result = server.Login(operatorName, password);
    } catch (const ServerError& e) {
        const QString text = QStringLiteral("Falha no acesso ao servidor de custos: %1").arg(e.message());
        if (e.kind() == ServerError::Kind::Rpc && e.code() == kAuthErrorCode)
            throw LoginRefused(text);
        throw SessionError(text);
    }

    evolcusto::host::applyLogin(
        evolcusto::host::Login(), result,
        {options.serverHost, options.serverPort, options.serverTls, options.serverCa});
}

} // namespace evolcusto::hostapp
