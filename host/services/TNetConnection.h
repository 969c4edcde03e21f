#pragma once
// The connection to a cost server object. Open() runs BeforeConnect (the form sets Host and Port there;
// its exception leaves Open unconnected), refuses an address that is no address (evolcusto::host::Exception),
// then really reaches host:port and, when it cannot, lets the wire client's evolcusto::server::ServerError
// through naming the address, as the server object's calls do: one error type comes from the wire.
// Calls go through AppServer(), which carries the session token of the login values; HTTPS and its CA file
// come from the login values too (WebTls, WebCaFile).

#include "server/JsonRpcClient.h"
#include "server/RdmEvolCusto.h"

#include <QObject>
#include <functional>
#include <memory>

namespace evolcusto::host {

class TNetConnection : public QObject {
    Q_OBJECT
public:
    explicit TNetConnection(QObject* parent = nullptr);
    ~TNetConnection() override;

    QString ServerName() const { return m_serverName; }
    void SetServerName(const QString& name) { m_serverName = name; }
    QString Host() const { return m_host; }
    void SetHost(const QString& host) { m_host = host; }
    int Port() const { return m_port; }
    void SetPort(int port) { m_port = port; }
    // A design property of the connection (the filter screen's design sets it false), kept and without
    // effect: Open and the server calls always throw on failure, because the screens rely on a failure
    // stopping the handler that met it.
    bool ThrowException() const { return m_throwException; }
    void SetThrowException(bool value) { m_throwException = value; }
    // Wait for one answer, in milliseconds.
    void setTimeoutMs(int ms);

    void Open();
    void Close();
    bool Connected() const { return m_connected; }

    // The server object; throws evolcusto::host::Exception when the connection is not open. Its calls throw
    // evolcusto::server::ServerError, whose message the handler boundary shows like any other.
    evolcusto::server::RdmEvolCusto& AppServer();

    // Called directly by Open, so its exception stops the connection (bound with bindCallback).
    std::function<void()> BeforeConnect;

signals:
    void AfterConnect();

private:
    QString m_serverName;
    QString m_host;
    int m_port = 0;
    bool m_throwException = true;
    bool m_connected = false;
    std::unique_ptr<evolcusto::server::JsonRpcClient> m_client;
    std::unique_ptr<evolcusto::server::RdmEvolCusto> m_server;
};

} // namespace evolcusto::host
