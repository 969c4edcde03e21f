#include "server/JsonRpcClient.h"
#include "server/PacketAnswer.h"
#include "server/PacketCodec.h"
#include "server/ServerError.h"

#include <algorithm>

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace evolcusto::server {

namespace {

using Kind = ServerError::Kind;

// Marks the client busy for the length of one call, also when the call throws.
class BusyScope {
public:
    BusyScope(bool& flag, std::shared_ptr<bool> alive) : m_flag(flag), m_alive(std::move(alive)) {
        m_flag = true;
    }
    ~BusyScope() {
        if (*m_alive)
            m_flag = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& m_flag;
    std::shared_ptr<bool> m_alive;
};

// The errors, one builder per text.

ServerError cancelledError() {
    return {Kind::Cancelled, 0,
            QStringLiteral("A chamada ao servidor de custos foi cancelada: a conexão foi fechada.")};
}

ServerError busyError(const QString& address) {
    return {
        Kind::Busy, 0,
        QStringLiteral("Aguarde: uma chamada ao servidor de custos em %1 está em andamento.").arg(address)};
}

ServerError noCertificateError(const QString& path) {
    return {Kind::Tls, 0,
            QStringLiteral("O arquivo de certificados %1 não tem nenhum certificado PEM. Verifique a "
                           "configuração do servidor de custos.")
                .arg(path)};
}

ServerError tlsError(const QString& address, const QString& detail) {
    return {Kind::Tls, 0,
            QStringLiteral("A conexão segura com o servidor de custos em %1 falhou (%2). Verifique o "
                           "certificado do servidor.")
                .arg(address, detail)};
}

ServerError refusedError(const QString& address, const QString& detail) {
    return {Kind::Refused, 0,
            QStringLiteral("Não foi possível conectar ao servidor de custos em %1 (%2). Verifique se o "
                           "servidor está no ar.")
                .arg(address, detail)};
}

ServerError probeTimeoutError(const QString& address, int timeoutMs) {
    return {Kind::Timeout, 0,
            QStringLiteral("O servidor de custos em %1 não respondeu em %2 s. Verifique a rede e "
                           "tente novamente.")
                .arg(address)
                .arg(timeoutMs / 1000.0)};
}

ServerError callTimeoutError(const QString& address, const QString& method, int timeoutMs) {
    return {Kind::Timeout, 0,
            QStringLiteral("O servidor de custos em %1 não respondeu a %2 em %3 s. Tente novamente.")
                .arg(address, method)
                .arg(timeoutMs / 1000.0)};
}

ServerError notHttpError(const QString& address, const QString& detail) {
    return {Kind::Protocol, 0,
            QStringLiteral("O servidor de custos em %1 deu uma resposta que não é HTTP (%2).")
                .arg(address, detail)};
}

ServerError httpError(const QString& address, int status, const QString& method) {
    return {Kind::Http, status,
            QStringLiteral("O servidor de custos em %1 respondeu HTTP %2 a %3.")
                .arg(address)
                .arg(status)
                .arg(method)};
}

ServerError notJsonRpcError(const QString& address) {
    return {Kind::Protocol, 0,
            QStringLiteral("O servidor de custos em %1 deu uma resposta que não é JSON-RPC.").arg(address)};
}

ServerError otherCallError(const QString& address, const QString& method) {
    return {Kind::Protocol, 0,
            QStringLiteral("O servidor de custos em %1 respondeu a outra chamada que não %2.")
                .arg(address, method)};
}

bool isConnectFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

QSslConfiguration tlsConfiguration(const QList<QSslCertificate>& extraCas) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCas.isEmpty())
        config.addCaCertificates(extraCas);
    return config;
}

// The one wait of the client: a local event loop that leaves user input aside, so that the screen keeps
// painting and timers run, until a signal connected to quit() arrives or the time runs out. Something
// inside the loop may destroy the client: the wait then ends the call as cancelled.
class LocalWait {
public:
    LocalWait() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_loop, [this] {
            m_timedOut = true;
            m_loop.quit();
        });
    }

    // What quits the wait: connect a signal to it.
    QEventLoop* quitter() { return &m_loop; }

    // Waits unless `done()` already holds; throws the cancelled error when the client went meanwhile.
    template <typename Done> void run(int timeoutMs, Done done, const std::shared_ptr<bool>& alive) {
        m_timer.start(timeoutMs);
        if (!done())
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!*alive)
            throw cancelledError();
    }

    bool timedOut() const { return m_timedOut; }

private:
    QEventLoop m_loop;
    QTimer m_timer;
    bool m_timedOut = false;
};

// The JSON-RPC answer carried by a finished reply: its result, or the error it stands for.
QJsonValue resultOf(QNetworkReply& reply, const QString& address, const QString& method, qint64 id) {
    const QNetworkReply::NetworkError netError = reply.error();
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply.readAll();

    if (status == 0) {
        if (netError == QNetworkReply::SslHandshakeFailedError)
            throw tlsError(address, reply.errorString());
        if (isConnectFailure(netError))
            throw refusedError(address, reply.errorString());
        throw notHttpError(address, reply.errorString());
    }

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonObject answer = document.object();
    const bool isRpc = parseError.error == QJsonParseError::NoError && document.isObject() &&
                       answer.value("jsonrpc").toString() == QLatin1String("2.0");

    if (isRpc && answer.value("error").isObject()) {
        const QJsonObject error = answer.value("error").toObject();
        throw ServerError::rpc(error.value("code").toInt(),
                               JsonRpcClient::cleanServerText(error.value("message").toString()), address);
    }
    if (status != 200)
        throw httpError(address, status, method);
    if (!isRpc)
        throw notJsonRpcError(address);
    if (answer.value("id").toInteger(-1) != id || !answer.contains("result"))
        throw otherCallError(address, method);
    return answer.value("result");
}

// The data packet carried by a finished reply, read as resultOf reads any result.
DataPacket packetOf(QNetworkReply& reply, const QString& address, const QString& method, qint64 id) {
    const QNetworkReply::NetworkError netError = reply.error();
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        if (netError == QNetworkReply::SslHandshakeFailedError)
            throw tlsError(address, reply.errorString());
        if (isConnectFailure(netError))
            throw refusedError(address, reply.errorString());
        throw notHttpError(address, reply.errorString());
    }
    PacketAnswer answer = readPacketAnswer(reply.readAll());
    const bool isRpc = answer.json && answer.rpc;
    if (isRpc && answer.errorCode)
        throw ServerError::rpc(*answer.errorCode, JsonRpcClient::cleanServerText(answer.errorMessage), address);
    if (status != 200)
        throw httpError(address, status, method);
    if (!isRpc)
        throw notJsonRpcError(address);
    if (answer.hasResult && answer.packetFault)
        throw packetError(*answer.packetFault);
    if (answer.id.value_or(-1) != id || !answer.hasResult)
        throw otherCallError(address, method);
    return std::move(answer.packet);
}

} // namespace

JsonRpcClient::JsonRpcClient(QObject* parent)
    : QObject(parent), m_network(std::make_unique<QNetworkAccessManager>()) {
    // The cost server is reached directly; an HTTP proxy from the environment must not carry the token.
    m_network->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

JsonRpcClient::~JsonRpcClient() {
    *m_alive = false;
}

void JsonRpcClient::setEndpoint(const QString& host, int port, const QString& path) {
    m_host = host;
    m_port = port;
    m_path = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

void JsonRpcClient::setCaCertificatesFile(const QString& path) {
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty())
        throw noCertificateError(path);
    m_caCertificates = certificates;
}

QString JsonRpcClient::address() const {
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

void JsonRpcClient::refuseWhileBusy() const {
    // One call at a time: a second one from inside the wait (a timer, a repaint) would interleave.
    if (m_busy)
        throw busyError(address());
}

void JsonRpcClient::probe() {
    refuseWhileBusy();
    const std::shared_ptr<bool> alive = m_alive;
    BusyScope busy(m_busy, alive);
    QSslSocket socket;
    LocalWait wait;
    QString tlsProblem;
    if (m_tls) {
        socket.setSslConfiguration(tlsConfiguration(m_caCertificates));
        connect(&socket, &QSslSocket::encrypted, wait.quitter(), &QEventLoop::quit);
        connect(&socket, &QSslSocket::sslErrors, wait.quitter(), [&](const QList<QSslError>& errors) {
            tlsProblem = errors.isEmpty() ? QString() : errors.first().errorString();
        });
    } else {
        connect(&socket, &QTcpSocket::connected, wait.quitter(), &QEventLoop::quit);
    }
    connect(&socket, &QTcpSocket::errorOccurred, wait.quitter(), &QEventLoop::quit);
    socket.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    if (m_tls)
        socket.connectToHostEncrypted(m_host, static_cast<quint16>(m_port));
    else
        socket.connectToHost(m_host, static_cast<quint16>(m_port));
    const auto ready = [&] {
        return socket.state() == QAbstractSocket::ConnectedState && (!m_tls || socket.isEncrypted());
    };
    wait.run(m_timeoutMs, ready, alive);
    if (ready()) {
        socket.disconnectFromHost();
        return;
    }
    if (m_tls && (!tlsProblem.isEmpty() || socket.error() == QAbstractSocket::SslHandshakeFailedError))
        throw tlsError(address(), tlsProblem.isEmpty() ? socket.errorString() : tlsProblem);
    if (wait.timedOut())
        throw probeTimeoutError(address(), m_timeoutMs);
    throw refusedError(address(), socket.errorString());
}

QNetworkRequest JsonRpcClient::httpRequest() const {
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(m_path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (m_tls)
        request.setSslConfiguration(tlsConfiguration(m_caCertificates));
    if (!m_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    return request;
}

QString JsonRpcClient::cleanServerText(const QString& text, int maxChars) {
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), maxChars + 1));
    bool space = false;
    for (const QChar c : text) {
        const auto category = c.category();
        const bool blank = c.isSpace() || category == QChar::Other_Control || category == QChar::Other_Format ||
                           category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned ||
                           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        if (blank) {
            space = !out.isEmpty();
            continue;
        }
        if (space)
            out += QLatin1Char(' ');
        space = false;
        if (out.size() >= maxChars) {
            out += QChar(0x2026); // …
            break;
        }
        out += c;
    }
    return out;
}

template <typename Read>
auto JsonRpcClient::exchange(const QString& method, const QJsonArray& params, Read read) {
    refuseWhileBusy();
    const std::shared_ptr<bool> alive = m_alive;
    BusyScope busy(m_busy, alive);

    const qint64 id = m_nextId++;
    const QJsonObject body{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
    QPointer<QNetworkReply> reply =
        m_network->post(httpRequest(), QJsonDocument(body).toJson(QJsonDocument::Compact));
    LocalWait wait;
    connect(reply.data(), &QNetworkReply::finished, wait.quitter(), &QEventLoop::quit);
    connect(reply.data(), &QObject::destroyed, wait.quitter(), &QEventLoop::quit);
    // An endless or huge answer would otherwise be held whole in memory until it ends. An answer that
    // announces its length is read up to that length, and refused at once when the length is over the
    // limit. One that does not (chunked, or ended by closing) gets a read buffer as soon as its headers
    // arrive, so that the network thread stops reading soon past the limit: Qt's network thread only
    // takes a buffer size once it holds the request, and it queues the arriving data for this thread
    // without end, announcing it (readyRead) only once this thread has caught up. The buffer is twice the
    // limit because that thread stops at a piece boundary at or under it: at the limit itself, an answer
    // over it could stall there until the timeout instead of being refused. Answers of a known length get
    // none: a limited reply finishes a step later, and the next call would then find the connection still
    // busy and open another. Every arrival (readyRead, which unlike the progress signal is not
    // rate-limited) and an announced length over the limit abort the reply.
    bool tooLarge = false;
    const qint64 maxAnswer = m_maxAnswerBytes;
    connect(reply.data(), &QNetworkReply::metaDataChanged, wait.quitter(), [&reply, maxAnswer] {
        if (!reply->header(QNetworkRequest::ContentLengthHeader).isValid())
            reply->setReadBufferSize(2 * maxAnswer);
    });
    auto checkSize = [&tooLarge, &reply, maxAnswer] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!tooLarge && (reply->bytesAvailable() > maxAnswer || announced > maxAnswer)) {
            tooLarge = true;
            reply->abort();
        }
    };
    connect(reply.data(), &QNetworkReply::metaDataChanged, wait.quitter(), checkSize);
    connect(reply.data(), &QNetworkReply::readyRead, wait.quitter(), checkSize);
    wait.run(
        m_timeoutMs, [&] { return reply->isFinished(); }, alive);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(), [](QNetworkReply* r) {
        if (r) {
            r->abort();
            r->deleteLater();
        }
    });
    if (wait.timedOut() && !reply->isFinished())
        throw callTimeoutError(address(), method, m_timeoutMs);
    if (tooLarge)
        throw ServerError(ServerError::Kind::Protocol, 0,
                          QStringLiteral("O servidor de custos em %1 mandou uma resposta grande demais a %2 (o "
                                         "limite é de %3 bytes).")
                              .arg(address(), method)
                              .arg(m_maxAnswerBytes));
    try {
        return read(*reply, id);
    } catch (const std::bad_alloc&) {
        throw ServerError(ServerError::Kind::Memory, 0,
                          QStringLiteral("Memória insuficiente para receber a resposta de %1 do servidor de custos "
                                         "em %2. Peça um período menor ou feche outros programas e tente de novo.")
                              .arg(method, address()));
    }
}

QJsonValue JsonRpcClient::call(const QString& method, const QJsonArray& params) {
    return exchange(method, params,
                    [&](QNetworkReply& reply, qint64 id) { return resultOf(reply, address(), method, id); });
}

DataPacket JsonRpcClient::callPacket(const QString& method, const QJsonArray& params) {
    return exchange(method, params,
                    [&](QNetworkReply& reply, qint64 id) { return packetOf(reply, address(), method, id); });
}

} // namespace evolcusto::server
