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
#include <QTcpServer>
#include <QTcpSocket>

class RawListener : public QObject {
public:
    enum class Mode { Answer, Silent, KeepAlive };

    explicit RawListener(Mode mode, QByteArray answer = {}) : m_mode(mode), m_answer(std::move(answer)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (m_mode == Mode::KeepAlive) {
                        serveKeepAlive(socket);
                        return;
                    }
                    m_received += socket->readAll();
                    if (m_mode == Mode::Answer && m_received.contains("\r\n\r\n")) {
                        socket->write(m_answer);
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

private:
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
    QByteArray m_answer;
    QByteArray m_received;
    int m_connections = 0;
};
