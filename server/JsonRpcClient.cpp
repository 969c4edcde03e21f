#include "server/JsonRpcClient.h"
#include "server/ServerError.h"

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

private:
    bool& m_flag;
    std::shared_ptr<bool> m_alive;
};

[[noreturn]] void cancelled() {
    throw ServerError(
        ServerError::Kind::Cancelled, 0,
        QStringLiteral("A chamada ao servidor de custos foi cancelada: a conexão foi fechada."));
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

bool isTlsFailure(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::SslHandshakeFailedError;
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
        throw ServerError(
            Kind::Tls, 0,
            QStringLiteral("O arquivo de certificados %1 não tem nenhum certificado PEM. Verifique a "
                           "configuração do servidor de custos.")
                .arg(path));
    m_caCertificates = certificates;
}

QString JsonRpcClient::address() const {
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

void JsonRpcClient::refuseWhileBusy() const {
    // One call at a time: a second one from inside the wait (a timer, a repaint) would interleave.
    if (m_busy)
        throw ServerError(
            Kind::Busy, 0,
            QStringLiteral("Aguarde: uma chamada ao servidor de custos em %1 está em andamento.")
                .arg(address()));
}

void JsonRpcClient::probe() {
    refuseWhileBusy();
    const std::shared_ptr<bool> alive = m_alive;
    BusyScope busy(m_busy, alive);
    QSslSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QString tlsProblem;
    if (m_tls) {
        socket.setSslConfiguration(tlsConfiguration(m_caCertificates));
        connect(&socket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
        connect(&socket, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError>& errors) {
            tlsProblem = errors.isEmpty() ? QString() : errors.first().errorString();
        });
    } else {
        connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    }
    connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    socket.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    if (m_tls)
        socket.connectToHostEncrypted(m_host, static_cast<quint16>(m_port));
    else
        socket.connectToHost(m_host, static_cast<quint16>(m_port));
    timer.start(m_timeoutMs);
    const auto ready = [&] {
        return socket.state() == QAbstractSocket::ConnectedState && (!m_tls || socket.isEncrypted());
    };
    if (!ready())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!*alive)
        cancelled();
    if (ready()) {
        socket.disconnectFromHost();
        return;
    }
    if (m_tls && (!tlsProblem.isEmpty() || socket.error() == QAbstractSocket::SslHandshakeFailedError))
        throw ServerError(
            Kind::Tls, 0,
            QStringLiteral("A conexão segura com o servidor de custos em %1 falhou (%2). Verifique o "
                           "certificado do servidor.")
                .arg(address(), tlsProblem.isEmpty() ? socket.errorString() : tlsProblem));
    if (timedOut)
        throw ServerError(
            Kind::Timeout, 0,
            QStringLiteral("O servidor de custos em %1 não respondeu em %2 s. Verifique a rede e "
                           "tente novamente.")
                .arg(address())
                .arg(m_timeoutMs / 1000.0));
    throw ServerError(
        Kind::Refused, 0,
        QStringLiteral("Não foi possível conectar ao servidor de custos em %1 (%2). Verifique se o "
                       "servidor está no ar.")
            .arg(address(), socket.errorString()));
}

QJsonValue JsonRpcClient::call(const QString& method, const QJsonArray& params) {
    refuseWhileBusy();
    const std::shared_ptr<bool> alive = m_alive;
    BusyScope busy(m_busy, alive);

    const qint64 id = m_nextId++;
    const QJsonObject request{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};

    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(m_path);
    QNetworkRequest httpRequest(url);
    httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    httpRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (m_tls)
        httpRequest.setSslConfiguration(tlsConfiguration(m_caCertificates));
    if (!m_token.isEmpty())
        httpRequest.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());

    QPointer<QNetworkReply> reply =
        m_network->post(httpRequest, QJsonDocument(request).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Something inside the loop (a timer, a batch step) destroyed this client and its replies with it.
    if (!*alive)
        cancelled();

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(), [](QNetworkReply* r) {
        if (r) {
            r->abort();
            r->deleteLater();
        }
    });
    if (timedOut && !reply->isFinished())
        throw ServerError(
            Kind::Timeout, 0,
            QStringLiteral("O servidor de custos em %1 não respondeu a %2 em %3 s. Tente novamente.")
                .arg(address(), method)
                .arg(m_timeoutMs / 1000.0));

    const QNetworkReply::NetworkError netError = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();

    if (status == 0) {
        if (isTlsFailure(netError))
            throw ServerError(
                Kind::Tls, 0,
                QStringLiteral("A conexão segura com o servidor de custos em %1 falhou (%2). Verifique "
                               "o certificado do servidor.")
                    .arg(address(), reply->errorString()));
        if (isConnectFailure(netError))
            throw ServerError(
                Kind::Refused, 0,
                QStringLiteral("Não foi possível conectar ao servidor de custos em %1 (%2). Verifique "
                               "se o servidor está no ar.")
                    .arg(address(), reply->errorString()));
        throw ServerError(Kind::Protocol, 0,
                          QStringLiteral("O servidor de custos em %1 deu uma resposta que não é HTTP (%2).")
                              .arg(address(), reply->errorString()));
    }

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonObject answer = document.object();
    const bool isRpc = parseError.error == QJsonParseError::NoError && document.isObject() &&
                       answer.value("jsonrpc").toString() == QLatin1String("2.0");

    if (isRpc && answer.value("error").isObject()) {
        const QJsonObject error = answer.value("error").toObject();
        const QString text = error.value("message").toString();
        throw ServerError(Kind::Rpc, error.value("code").toInt(),
                          QStringLiteral("%1 (servidor de custos em %2)")
                              .arg(text.isEmpty() ? QStringLiteral("Erro sem descrição.") : text, address()));
    }
    if (status != 200)
        throw ServerError(Kind::Http, status,
                          QStringLiteral("O servidor de custos em %1 respondeu HTTP %2 a %3.")
                              .arg(address())
                              .arg(status)
                              .arg(method));
    if (!isRpc)
        throw ServerError(
            Kind::Protocol, 0,
            QStringLiteral("O servidor de custos em %1 deu uma resposta que não é JSON-RPC.").arg(address()));
    if (answer.value("id").toInteger(-1) != id || !answer.contains("result"))
        throw ServerError(Kind::Protocol, 0,
                          QStringLiteral("O servidor de custos em %1 respondeu a outra chamada que não %2.")
                              .arg(address(), method));
    return answer.value("result");
}

} // namespace evolcusto::server
