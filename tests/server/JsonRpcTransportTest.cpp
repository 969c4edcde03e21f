// The wire client against transports that fail: nobody listening, junk instead of HTTP, an HTTP error,
// no answer in time, a JSON-RPC error, and a second call while the first waits. Each failure is one
// ServerError whose text names the address.
#include "tests/server/RawListener.h"

#include "server/JsonRpcClient.h"
#include "server/ServerError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <optional>

using namespace evolcusto::server;

namespace {

QByteArray http(int status, const QByteArray& body, const char* type = "application/json") {
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

ServerError callFails(JsonRpcClient& client, const char* method = "GetEmpresa") {
    try {
        client.call(method, QJsonArray{"0001"});
    } catch (const ServerError& e) {
        return e;
    }
    ADD_FAILURE() << "the call did not fail";
    return ServerError(ServerError::Kind::Protocol, 0, {});
}

std::unique_ptr<JsonRpcClient> clientOn(quint16 port, int timeoutMs = 5000) {
    auto client = std::make_unique<JsonRpcClient>();
    client->setEndpoint("127.0.0.1", port, "/rpc/Vtr51400.rdmEvolCusto");
    client->setTimeoutMs(timeoutMs);
    return client;
}

} // namespace

TEST(JsonRpcTransport, RefusedConnectionNamesTheAddress) {
    quint16 port;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    } // closed: nobody listens there now
    JsonRpcClient client;
    client.setEndpoint("127.0.0.1", port, "/rpc/Vtr51400.rdmEvolCusto");
    const ServerError e = callFails(client);
    EXPECT_EQ(e.kind(), ServerError::Kind::Refused);
    EXPECT_TRUE(e.message().contains(QString("127.0.0.1:%1").arg(port))) << e.what();
    EXPECT_THROW(client.probe(), ServerError);
    EXPECT_FALSE(client.busy());
}

TEST(JsonRpcTransport, AnswersThatAreNotJsonRpcBecomeClearErrors) {
    struct Case {
        const char* name;
        QByteArray answer;
        ServerError::Kind kind;
        int code;
        const char* mentions;
    };
    const Case cases[] = {
        {"junk instead of HTTP", QByteArray("\x01\x02 garbage garbage\r\n\r\n", 22),
         ServerError::Kind::Protocol, 0, "sem dar uma resposta HTTP válida"},
        {"HTTP 500 with a plain body", http(500, "boom", "text/plain"), ServerError::Kind::Http, 500,
         "HTTP 500"},
        {"HTTP 200 with HTML", http(200, "<html>hi</html>", "text/html"), ServerError::Kind::Protocol, 0,
         "JSON-RPC"},
        {"an answer to another call", http(200, R"({"jsonrpc":"2.0","id":999,"result":1})"),
         ServerError::Kind::Protocol, 0, "outra chamada"},
        {"a JSON-RPC error",
         http(200,
              R"({"jsonrpc":"2.0","id":1,"error":{"code":1003,"message":"Filial 0002 não permitida."}})"),
         ServerError::Kind::Rpc, 1003, "Filial 0002 não permitida."},
        {"a JSON-RPC error under HTTP 404",
         http(404, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32601,"message":"Objeto desconhecido."}})"),
         ServerError::Kind::Rpc, -32601, "Objeto desconhecido."},
        // The database's own troubles are told in the client's words first, whatever the server sent.
        {"the database unavailable",
         http(200, R"({"jsonrpc":"2.0","id":1,"error":{"code":1007,"message":"x"}})"), ServerError::Kind::Rpc,
         1007, "O banco de dados do servidor de custos está indisponível no momento. x"},
        {"the database busy", http(200, R"({"jsonrpc":"2.0","id":1,"error":{"code":1008,"message":""}})"),
         ServerError::Kind::Rpc, 1008, "está ocupado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawListener listener(RawListener::Mode::Answer, c.answer);
        auto client = clientOn(listener.port());
        const ServerError e = callFails(*client);
        EXPECT_EQ(e.kind(), c.kind) << e.what();
        EXPECT_EQ(e.code(), c.code);
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mentions))) << e.what();
        EXPECT_TRUE(e.message().contains(QString("127.0.0.1:%1").arg(listener.port()))) << e.what();
    }
}

TEST(JsonRpcTransport, SendsOnePostWithTheTokenAndPositionalParams) {
    RawListener listener(RawListener::Mode::Answer,
                         http(200, R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"));
    auto client = clientOn(listener.port());
    client->setToken("abc.def");
    const QJsonValue result = client->call("GetVoo", QJsonArray{"T", "0001", "0002"});
    EXPECT_TRUE(result.toObject()["ok"].toBool());
    const QByteArray& request = listener.received();
    EXPECT_TRUE(request.startsWith("POST /rpc/Vtr51400.rdmEvolCusto HTTP/1.1\r\n")) << request.constData();
    EXPECT_TRUE(request.contains("Authorization: Bearer abc.def\r\n"));
    EXPECT_TRUE(request.contains("application/json"));
    EXPECT_TRUE(request.contains(R"("method":"GetVoo")"));
    EXPECT_TRUE(request.contains(R"("params":["T","0001","0002"])"));
}

TEST(JsonRpcTransport, CallsInARowShareOneKeepAliveConnection) {
    RawListener listener(RawListener::Mode::KeepAlive);
    auto client = clientOn(listener.port());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(client->call("GetVoo", QJsonArray{"T"}).toString(), "ok");
    EXPECT_EQ(listener.connections(), 1);
    EXPECT_EQ(listener.received().count("POST "), 4);
}

// A balancer whose server went away answers 502/503/504 or drops the connection: a read-only call is
// sent once more, a call that writes never is, and a second failure says the call was repeated.
TEST(JsonRpcTransport, ReadOnlyCallsAreSentOnceMoreAfterAGatewayFailureOrAClosedConnection) {
    using Effect = JsonRpcClient::Effect;
    const QByteArray ok = http(200, R"({"jsonrpc":"2.0","id":{{id}},"result":"ok"})");
    const QByteArray html503 = http(503, "<html><body><h1>503 Service Unavailable</h1></body></html>", "text/html");
    const QByteArray closed; // the connection closes without a byte
    struct Case {
        const char* name;
        Effect effect;
        QList<QByteArray> answers;
        int requests;           // what the listener saw; -1: two or more (Qt itself sends a request again
                                // once when its connection closes before any answer)
        int status;             // 0: the call succeeds; otherwise the error's code (HTTP status or 0)
        ServerError::Kind kind; // of the error
        bool repeatedText;      // the error says the call was repeated
    };
    const Case cases[] = {
        {"503 then an answer", Effect::ReadOnly, {html503, ok}, 2, 0, {}, false},
        {"502 then an answer", Effect::ReadOnly, {http(502, "bad gateway", "text/plain"), ok}, 2, 0, {}, false},
        {"504 then an answer", Effect::ReadOnly, {http(504, "timeout", "text/plain"), ok}, 2, 0, {}, false},
        {"closed until Qt gave up, then an answer", Effect::ReadOnly, {closed, closed, ok}, 3, 0, {}, false},
        {"503 twice", Effect::ReadOnly, {html503, html503}, 2, 503, ServerError::Kind::Http, true},
        {"closed every time", Effect::ReadOnly, {closed}, -1, 0, ServerError::Kind::Protocol, true},
        {"a call that writes is not repeated", Effect::Writes, {html503, ok}, 1, 503, ServerError::Kind::Http,
         false},
        {"HTTP 500 is the server's own failure", Effect::ReadOnly, {http(500, "boom", "text/plain"), ok}, 1, 500,
         ServerError::Kind::Http, false},
        {"a JSON-RPC error under 503 is the server's answer", Effect::ReadOnly,
         {http(503, R"({"jsonrpc":"2.0","id":1,"error":{"code":1004,"message":"Falha interna."}})"), ok}, 1,
         1004, ServerError::Kind::Rpc, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawListener listener(c.answers);
        auto client = clientOn(listener.port());
        try {
            EXPECT_EQ(client->call("GetEmpresa", QJsonArray{"0001"}, c.effect).toString(), "ok");
            EXPECT_FALSE(c.repeatedText) << "the call succeeded";
        } catch (const ServerError& e) {
            EXPECT_TRUE(c.repeatedText || c.status != 0) << e.what();
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_EQ(e.code(), c.status) << e.what();
            EXPECT_EQ(e.message().contains("repetida uma vez"), c.repeatedText) << e.what();
            EXPECT_TRUE(e.message().contains(QString("127.0.0.1:%1").arg(listener.port()))) << e.what();
            EXPECT_FALSE(e.message().contains("<html>")) << e.what();
        }
        if (c.requests < 0)
            EXPECT_GE(listener.requests(), 2);
        else
            EXPECT_EQ(listener.requests(), c.requests);
        EXPECT_FALSE(client->busy());
    }
}

TEST(JsonRpcTransport, SilentServerTimesOutAndTheClientIsFreeAgain) {
    RawListener listener(RawListener::Mode::Silent);
    auto client = clientOn(listener.port(), 300);
    const ServerError e = callFails(*client);
    EXPECT_EQ(e.kind(), ServerError::Kind::Timeout);
    EXPECT_TRUE(e.message().contains(QString("127.0.0.1:%1").arg(listener.port()))) << e.what();
    EXPECT_FALSE(client->busy());
    // The next call is a new request, not stuck behind the abandoned one.
    const ServerError again = callFails(*client);
    EXPECT_EQ(again.kind(), ServerError::Kind::Timeout);
}

TEST(JsonRpcTransport, OneCallAtATimeASecondCallWhileWaitingIsRefused) {
    RawListener listener(RawListener::Mode::Silent);
    auto owned = clientOn(listener.port(), 400);
    JsonRpcClient& client = *owned;
    // A timer runs inside the first call's local loop, as a screen's timer would.
    std::optional<ServerError> nested;
    bool nestedSawBusy = false;
    QTimer::singleShot(50, [&] {
        nestedSawBusy = client.busy();
        try {
            client.call("GetVoo", QJsonArray{});
        } catch (const ServerError& e) {
            nested = e;
        }
    });
    const ServerError outer = callFails(client);
    EXPECT_EQ(outer.kind(), ServerError::Kind::Timeout);
    EXPECT_TRUE(nestedSawBusy);
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(nested->kind(), ServerError::Kind::Busy);
    EXPECT_TRUE(nested->message().contains("em andamento")) << nested->what();
    // Only the first call reached the wire.
    EXPECT_EQ(listener.received().count("POST "), 1);
}

TEST(JsonRpcTransport, ClientDestroyedWhileItsCallWaitsEndsTheCallCleanly) {
    RawListener listener(RawListener::Mode::Silent);
    auto client = clientOn(listener.port(), 5000);
    JsonRpcClient* raw = client.get();
    // A screen closed under a call takes its connection with it.
    QTimer::singleShot(50, [&] { client.reset(); });
    try {
        raw->call("GetVoo", QJsonArray{"T", "0001", "0001"});
        ADD_FAILURE() << "the call went on";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.kind(), ServerError::Kind::Cancelled);
    }
    EXPECT_EQ(client, nullptr);
}

namespace {

// Answers every request with an HTTP 200 whose chunked body never ends (bounded here at 256 MiB), written
// a chunk at a time as the client reads. It runs in a thread of its own, as a real server would, so the
// client's loop sees the answer arrive as fast as the network carries it.
class EndlessAnswer {
public:
    EndlessAnswer() {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_server = new QTcpServer(&m_context);
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
                QObject::connect(m_server, &QTcpServer::newConnection, &m_context, [this] {
                    QTcpSocket* socket = m_server->nextPendingConnection();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                        socket->readAll();
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                      "Transfer-Encoding: chunked\r\n\r\n");
                        more(socket);
                    });
                    // At a network's pace rather than loopback's: a chunk every 0.5 ms (128 MiB/s). The client
                    // takes its read limit once its own thread has seen the headers; meanwhile Qt's network
                    // thread reads whatever arrives, so at loopback's pace a loaded machine let the whole
                    // answer in before the client's thread caught up, and the check below measured the
                    // scheduler rather than the cut-off.
                    auto* pace = new QTimer(socket);
                    QObject::connect(pace, &QTimer::timeout, socket, [this, socket] { more(socket); });
                    pace->start(std::chrono::milliseconds(5));
                });
            },
            Qt::BlockingQueuedConnection);
    }
    ~EndlessAnswer() {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    qint64 sent() const { return m_sent.load(); }

private:
    void more(QTcpSocket* socket) {
        static const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
        for (int i = 0; i < 10; ++i) { // 10 chunks of 64 KiB every 5 ms
            if (socket->bytesToWrite() > 4 * chunk.size() || m_sent.load() > 256ll * 1024 * 1024)
                return;
            socket->write(chunk);
            m_sent += chunk.size();
        }
    }
    QThread m_thread;
    QObject m_context; // lives in m_thread
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
};

} // namespace

TEST(JsonRpcTransport, AnswersAreCappedInSize) {
    EndlessAnswer endless;
    auto client = clientOn(endless.port(), 30000);
    client->setMaxAnswerBytes(qint64{1024} * 1024);
    ServerError e = callFails(*client);
    EXPECT_EQ(e.kind(), ServerError::Kind::Protocol);
    EXPECT_TRUE(e.message().contains("grande demais")) << e.what();
    // Cut off, not read to the end (the endless answer stops at 256 MiB). Qt's network thread reads ahead of
    // the thread that sees the size, by as much as that thread lags behind: on a loaded machine tens of MiB.
    EXPECT_LT(endless.sent(), 192ll * 1024 * 1024);
    EXPECT_FALSE(client->busy());

    // An answer that announces more than the limit is refused as well.
    RawListener announced(RawListener::Mode::Answer,
                          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2000000000\r\n\r\n{");
    auto second = clientOn(announced.port());
    e = callFails(*second);
    EXPECT_EQ(e.kind(), ServerError::Kind::Protocol);
    EXPECT_TRUE(e.message().contains("grande demais")) << e.what();
}

TEST(JsonRpcTransport, ServerTextsAreCleanedBeforeTheyAreShown) {
    const QString hostile = QString::fromUtf8("Falha\r\n\x1b[31mvermelho\x1b[0m\x07 \xe2\x80\xae" "abc\t") +
                            QString(1000000, QChar('x'));
    const QByteArray body = QJsonDocument(QJsonObject{{"jsonrpc", "2.0"},
                                                      {"id", 1},
                                                      {"error", QJsonObject{{"code", 1004}, {"message", hostile}}}})
                                .toJson(QJsonDocument::Compact);
    RawListener listener(RawListener::Mode::Answer, http(200, body));
    auto client = clientOn(listener.port());
    const ServerError e = callFails(*client);
    ASSERT_EQ(e.kind(), ServerError::Kind::Rpc);
    EXPECT_EQ(e.code(), 1004);
    const QString m = e.message();
    EXPECT_TRUE(m.startsWith("Falha [31mvermelho [0m abc x")) << e.what();
    EXPECT_LT(m.size(), 700);
    for (const QChar c : m)
        EXPECT_FALSE(c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            << "U+" << std::hex << static_cast<int>(c.unicode());
    EXPECT_TRUE(m.contains(QString("127.0.0.1:%1").arg(listener.port()))); // the address is still named
}

TEST(JsonRpcTransport, ALimitAndBadDataAreToldApartFromWhatTheCallerGotWrong) {
    struct Case {
        int code;
        const char* server;
        QString shown; // before " (servidor de custos em ADDRESS)"
    };
    const Case cases[] = {
        {1001, "Argumento 2 (data inicial): data inválida.", "Argumento 2 (data inicial): data inválida."},
        {1005, "Resposta grande demais: passaria do limite de 65536 bytes. Reduza o período ou divida o pedido.",
         "O pedido passa de um limite do servidor de custos. Resposta grande demais: passaria do limite de "
         "65536 bytes. Reduza o período ou divida o pedido."},
        {1006, "A composição da receita 2010010004 contém a própria receita; corrija a composição no cadastro.",
         "Há um erro nos dados cadastrados que impede o cálculo. A composição da receita 2010010004 contém a "
         "própria receita; corrija a composição no cadastro."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QByteArray body =
            QJsonDocument(QJsonObject{{"jsonrpc", "2.0"},
                                      {"id", 1},
                                      {"error", QJsonObject{{"code", c.code},
                                                            {"message", QString::fromUtf8(c.server)}}}})
                .toJson(QJsonDocument::Compact);
        RawListener listener(RawListener::Mode::Answer, http(200, body));
        auto client = clientOn(listener.port());
        const ServerError e = callFails(*client);
        EXPECT_EQ(e.kind(), ServerError::Kind::Rpc);
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.message(), c.shown + QString(" (servidor de custos em 127.0.0.1:%1)").arg(listener.port()));
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message()) << "what() is the same text, in UTF-8";
    }
}
