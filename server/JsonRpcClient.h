#pragma once
// JSON-RPC 2.0 over HTTP/1.1 (keep-alive) to one endpoint of the cost server.
// call() is synchronous to the caller: it posts the request and waits in a local QEventLoop that excludes
// user input, so the screen keeps painting and timers run. One call at a time: a call made while another
// waits throws ServerError(Kind::Busy) and sends nothing. Every failure is a ServerError. Answers are capped
// in size, and the server's error texts are cleaned before they reach a message (cleanServerText).

#include "server/DataPacket.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <memory>

class QNetworkAccessManager;

namespace evolcusto::server {

class JsonRpcClient : public QObject {
    Q_OBJECT
public:
    explicit JsonRpcClient(QObject* parent = nullptr);
    ~JsonRpcClient() override;

    void setEndpoint(const QString& host, int port, const QString& path);
    QString host() const { return m_host; }
    int port() const { return m_port; }
    QString path() const { return m_path; }
    // "host:port", as the error messages name it.
    QString address() const;

    // Sent as "Authorization: Bearer TOKEN" when not empty; never logged or shown.
    void setToken(const QString& token) { m_token = token; }
    bool hasToken() const { return !m_token.isEmpty(); }

    // HTTPS with the peer's certificate checked against the system's CAs and any given here (PEM, for a
    // server certificate from the company's own CA). A certificate that does not verify is never accepted.
    void setTls(bool enabled) { m_tls = enabled; }
    bool tls() const { return m_tls; }
    // Throws ServerError(Kind::Tls) when the file holds no PEM certificate.
    void setCaCertificatesFile(const QString& path);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    // The largest answer body taken in; a longer one (or one announced longer) is cut off and the call
    // fails with ServerError(Kind::Protocol). The default is twice the server's own default limit.
    static constexpr qint64 kDefaultMaxAnswerBytes = qint64{64} * 1024 * 1024;
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }

    // A text from the server made fit to be shown or printed: control and formatting characters (terminal
    // escapes, CR/LF, bidirectional overrides) become spaces, runs of spaces one, and at most `maxChars`
    // characters are kept.
    static QString cleanServerText(const QString& text, int maxChars = 500);

    // The result of the call, or a ServerError.
    QJsonValue call(const QString& method, const QJsonArray& params);
    // The result of a call that answers a data packet, read from the answer straight into the packet
    // (PacketAnswer.h): within a small multiple of the answer's size, where call() builds a JSON document
    // of many times it. ServerError(Kind::Packet) when the result is no valid packet.
    DataPacket callPacket(const QString& method, const QJsonArray& params);

    // Opens a connection to host:port within the timeout (with TLS: completes the handshake and checks the
    // certificate); throws ServerError (Refused, Timeout, Tls).
    void probe();

    bool busy() const { return m_busy; }

private:
    void refuseWhileBusy() const;
    // Posts the call and waits for its whole answer, then hands the finished reply to `read`. An answer
    // that does not fit in memory is a ServerError(Kind::Memory).
    template <typename Read> auto exchange(const QString& method, const QJsonArray& params, Read read);
    // The HTTP request every call posts: the endpoint's URL, the content type, TLS and the token.
    QNetworkRequest httpRequest() const;

    QString m_host;
    int m_port = 0;
    QString m_path;
    QString m_token;
    int m_timeoutMs = 60000;
    qint64 m_maxAnswerBytes = kDefaultMaxAnswerBytes;
    bool m_tls = false;
    QList<QSslCertificate> m_caCertificates;
    bool m_busy = false;
    qint64 m_nextId = 1;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // False once the client is destroyed; a call waiting in its local loop checks it before going on.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace evolcusto::server
