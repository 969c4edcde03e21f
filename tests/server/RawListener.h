#pragma once
// A tiny TCP listener on 127.0.0.1 for the faults a real server does not make on purpose: it answers every
// request with fixed bytes (junk, or an HTTP answer of the test's choosing), or never answers at all.
// It runs on the test's thread; the client's local event loop serves it while a call waits.

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

class RawListener : public QObject {
public:
    enum class Mode { Answer, Silent };

    explicit RawListener(Mode mode, QByteArray answer = {}) : m_mode(mode), m_answer(std::move(answer)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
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
    QTcpServer m_server;
    Mode m_mode;
    QByteArray m_answer;
    QByteArray m_received;
    int m_connections = 0;
};
