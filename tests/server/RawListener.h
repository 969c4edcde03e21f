#pragma once
// A tiny TCP listener on 127.0.0.1 for the faults a real server does not make on purpose: it answers every
// request with fixed bytes (junk, or an HTTP answer of the test's choosing), or never answers at all.
// In KeepAlive mode it is a minimal JSON-RPC peer that answers every request on the same connection
// with {"result":"ok"} and its id, so a test can count the connections a client opens.
// It runs on the test's thread; the client's local event loop serves it while a call waits.

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

class RawListener : public QObject {
public:
    enum class Mode { Answer, Silent, KeepAlive };

    explicit RawListener(Mode mode, QByteArray answer = {}) : RawListener(mode, QList<QByteArray>{std::move(answer)}) {}
    // Answer mode with one answer per request in turn (the last one for every request after it); an empty
    // answer closes the connection without a byte, and "{{id}}" in an answer becomes the request's id.
    explicit RawListener(QList<QByteArray> answers) : RawListener(Mode::Answer, std::move(answers)) {}

    RawListener(Mode mode, QList<QByteArray> answers) : m_mode(mode), m_answers(std::move(answers)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (m_mode == Mode::KeepAlive) {
                        serveKeepAlive(socket);
                        return;
                    }
                    const QByteArray data = socket->readAll();
                    m_received += data;
                    QByteArray& request = m_pending[socket];
                    request += data;
                    if (m_mode == Mode::Answer && complete(request) && !m_answered.contains(socket)) {
                        m_answered.insert(socket);
                        QByteArray answer = m_answers.at(std::min<qsizetype>(m_requests, m_answers.size() - 1));
                        if (answer.contains("{{id}}"))
                            answer = withContentLength(answer.replace("{{id}}", requestId(request)));
                        socket->write(answer);
                        ++m_requests;
                        socket->flush();
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    const QByteArray& received() const { return m_received; }
    int connections() const { return m_connections; }
    // The requests answered in Answer mode.
    int requests() const { return m_requests; }

private:
    // The head and as much of the body as it announces have arrived.
    static bool complete(const QByteArray& request) {
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = request.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        if (at < 0)
            return true;
        const qsizetype lineEnd = head.indexOf("\r\n", at);
        const qsizetype length = head.mid(at + 15, (lineEnd < 0 ? head.size() : lineEnd) - at - 15).trimmed().toLongLong();
        return request.size() >= end + 4 + length;
    }
    // The request's JSON-RPC id as it was written ("null" when none is seen).
    static QByteArray requestId(const QByteArray& request) {
        const qsizetype at = request.indexOf("\"id\":");
        if (at < 0)
            return "null";
        qsizetype end = at + 5;
        while (end < request.size() && request[end] != ',' && request[end] != '}')
            ++end;
        return request.mid(at + 5, end - at - 5);
    }
    // An answer whose body changed length gets its Content-Length set again.
    static QByteArray withContentLength(const QByteArray& answer) {
        const qsizetype bodyAt = answer.indexOf("\r\n\r\n") + 4;
        const qsizetype at = answer.indexOf("Content-Length: ") + 16;
        const qsizetype end = answer.indexOf("\r\n", at);
        return answer.left(at) + QByteArray::number(answer.size() - bodyAt) + answer.mid(end);
    }

    void serveKeepAlive(QTcpSocket* socket) {
        QByteArray& buffer = m_pending[socket];
        const QByteArray data = socket->readAll();
        m_received += data;
        buffer += data;
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length)
                return;
            const QJsonObject request = QJsonDocument::fromJson(buffer.mid(end + 4, length)).object();
            buffer.remove(0, end + 4 + length);
            const QByteArray body =
                QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", "ok"}})
                    .toJson(QJsonDocument::Compact);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    QHash<QTcpSocket*, QByteArray> m_pending;
    QTcpServer m_server;
    Mode m_mode;
    QList<QByteArray> m_answers;
    QSet<QTcpSocket*> m_answered;
    int m_requests = 0;
    QByteArray m_received;
    int m_connections = 0;
};
