#include "host/services/TNetConnection.h"
#include "host/services/Exceptions.h"
#include "host/services/LoginValues.h"

namespace evolcusto::host {

using evolcusto::server::JsonRpcClient;
using evolcusto::server::RdmEvolCusto;

// m_server is built on a reference to the client, so m_client must stay declared before it.
TNetConnection::TNetConnection(QObject* parent)
    : QObject(parent), m_client(std::make_unique<JsonRpcClient>()),
      m_server(std::make_unique<RdmEvolCusto>(*m_client)) {}

TNetConnection::~TNetConnection() = default;

void TNetConnection::setTimeoutMs(int ms) {
    m_client->setTimeoutMs(ms);
}

void TNetConnection::Open() {
    if (m_connected)
        return;
    if (BeforeConnect)
        BeforeConnect();
    const QString address = QStringLiteral("%1:%2").arg(m_host).arg(m_port);
    if (m_host.isEmpty() || m_port <= 0 || m_port > 65535)
        throw Exception(
            QStringLiteral("Endereço do servidor de custos inválido (\"%1\"). Verifique o servidor e a "
                           "porta do login.")
                .arg(address));
    m_client->setEndpoint(m_host, m_port, evolcusto::server::endpointPath(m_serverName));
    m_client->setToken(Login().SessionToken());
    m_client->setTls(Login().WebTls);
    if (Login().WebTls && !Login().WebCaFile.isEmpty())
        m_client->setCaCertificatesFile(Login().WebCaFile);
    m_client->probe();
    m_connected = true;
    emit AfterConnect();
}

void TNetConnection::Close() {
    if (!m_connected)
        return;
    m_connected = false;
    // Drops the session token; the next Open takes it afresh from the login values.
    m_client->setToken(QString());
}

RdmEvolCusto& TNetConnection::AppServer() {
    if (!m_connected)
        throw Exception(
            QStringLiteral("A conexão com o servidor de custos (%1) não está aberta. Feche a tela e "
                           "abra de novo.")
                .arg(m_serverName));
    return *m_server;
}

} // namespace evolcusto::host
