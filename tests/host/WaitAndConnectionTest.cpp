// The wait animation keeps moving while a server call waits in its local loop; the connection really
// reaches the server, says which address it could not reach, and refuses calls while closed.
#include "tests/server/RawListener.h"

#include "host/services/Exceptions.h"
#include "host/services/LoginValues.h"
#include "host/services/ShowAvi.h"
#include "host/services/TApplication.h"
#include "host/services/TNetConnection.h"

#include "server/JsonRpcClient.h"
#include "server/ServerError.h"

#include <QJsonArray>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace evolcusto::host;

TEST(WaitOverlay, AnimatesWhileACallWaits) {
    QMainWindow* main = Application().MainForm();
    main->show();
    // The silent listener never answers, so the call below can end only by its timeout, which
    // leaves the animation a known time to run.
    RawListener silent(RawListener::Mode::Silent);
    evolcusto::server::JsonRpcClient client;
    client.setEndpoint("127.0.0.1", silent.port(), "/rpc/Vtr51400.rdmEvolCusto");
    // Long enough for the three frames expected below: over 600 ms that asks for one about every
    // 200 ms at the slowest.
    client.setTimeoutMs(600);

    ActiveShowAvi(main, 6);
    WaitOverlay* overlay = currentWaitOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parentWidget(), main);
    EXPECT_EQ(overlay->geometry(), main->rect());
    // Taken just before the call, so that frames drawn while the overlay was being set up do not
    // count.
    const int before = overlay->frameCount();
    // Blocks here until the timeout raises the error; the overlay can advance only through the
    // loop that runs inside the call.
    EXPECT_THROW(client.call("GetVoo", QJsonArray{"T", "0001", "0001"}), evolcusto::server::ServerError);
    // Its timer ran inside the call's local loop: several frames were drawn while nothing else ran.
    EXPECT_GE(overlay->frameCount() - before, 3);
    DeactiveShowAvi();
    EXPECT_EQ(currentWaitOverlay(), nullptr);
    DeactiveShowAvi(); // harmless when none is shown, as on a failure path
}

TEST(WaitAnimationScope, ShowsForItsLifetimeAndGoesOnEveryWayOut) {
    QMainWindow* main = Application().MainForm();
    main->show();
    {
        // The scope is a named object on purpose: its destructor removes the animation, so a
        // nameless temporary would end before the checks.
        const WaitAnimationScope wait(0);
        ASSERT_NE(currentWaitOverlay(), nullptr);
        EXPECT_EQ(currentWaitOverlay()->parentWidget(), main);
        EXPECT_EQ(currentWaitOverlay()->kind(), 0);
        {
            // While scopes are nested the innermost kind is the one shown, and its end brings back
            // the one before: 0, then 6, then 0 again.
            const WaitAnimationScope inner(6);
            EXPECT_EQ(currentWaitOverlay()->kind(), 6);
        }
        ASSERT_NE(currentWaitOverlay(), nullptr) << "the outer scope still waits";
        EXPECT_EQ(currentWaitOverlay()->kind(), 0);
    }
    EXPECT_EQ(currentWaitOverlay(), nullptr);

    // The throw leaves the lambda while the scope is alive, so only stack unwinding can remove the
    // overlay before the check that follows.
    const auto failingCall = [] {
        const WaitAnimationScope wait(6);
        throw Exception("Servidor de custos fora do ar.");
    };
    EXPECT_THROW(failingCall(), Exception);
    EXPECT_EQ(currentWaitOverlay(), nullptr) << "removed when the call fails";
}

TEST(TNetConnection, OpenRunsBeforeConnectThenReallyReachesTheServer) {
    RawListener server(RawListener::Mode::Silent);
    TNetConnection net;
    net.SetServerName("Vtr51400.rdmEvolCusto");
    // Neither host nor port is set outside this handler. Open can therefore reach the listener
    // only if it runs the handler first and reads the address afterwards.
    net.BeforeConnect = [&] {
        net.SetPort(server.port());
        net.SetHost("127.0.0.1");
    };
    EXPECT_THROW(net.AppServer(), Exception);
    net.Open();
    EXPECT_TRUE(net.Connected());
    // Runs the event loop briefly so that the listener has time to register the connection before
    // it is counted.
    QTest::qWait(20);
    EXPECT_GE(server.connections(), 1);
    EXPECT_NO_THROW(net.AppServer());
    net.Close();
    EXPECT_FALSE(net.Connected());
    // Closing brings back the state from before Open, in which asking for the server is an error.
    EXPECT_THROW(net.AppServer(), Exception);
}

TEST(TNetConnection, AFailingBeforeConnectStopsTheOpenBeforeAnyConnection) {
    RawListener server(RawListener::Mode::Silent);
    TNetConnection net;
    net.SetServerName("Vtr51400.rdmEvolCusto");
    // The address is valid and has a listener behind it, so the handler's exception is the only
    // thing that can stop this Open.
    net.SetHost("127.0.0.1");
    net.SetPort(server.port());
    net.BeforeConnect = [] { throw Exception("Login sem servidor de custos."); };
    int connected = 0;
    QObject::connect(&net, &TNetConnection::AfterConnect, [&] { ++connected; });
    try {
        net.Open();
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        // The handler's own text has to arrive unchanged, not wrapped in a connection error.
        EXPECT_EQ(e.Message(), "Login sem servidor de custos.");
    }
    // The same wait as in the successful case, so a connection made in spite of the exception
    // would have time to show up.
    QTest::qWait(20);
    EXPECT_FALSE(net.Connected());
    EXPECT_EQ(connected, 0);
    EXPECT_EQ(server.connections(), 0) << "no connection attempted";
}

TEST(TNetConnection, UnreachableServerIsAClearErrorNamingTheAddress) {
    quint16 port;
    {
        // Listening on port 0 lets the system choose a free port. The probe closes at the end of
        // the block, which leaves a port number on which nothing is expected to listen.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    struct Case {
        QString host;
        int port;
        QString mentions;
        bool fromWire; // refused by the wire client (nothing listens), else by the host (no address)
    };
    const Case cases[] = {
        {"127.0.0.1", port, QString("127.0.0.1:%1").arg(port), true},
        {"", 3000, ":3000", false},
        {"127.0.0.1", 0, "127.0.0.1:0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentions.toStdString());
        TNetConnection net;
        net.SetServerName("Vtr51400.rdmEvolCusto");
        net.SetHost(c.host);
        net.SetPort(c.port);
        // The handler that catches the error tells which layer refused: the wire client raises
        // ServerError after trying, the host raises Exception for an incomplete address. Each
        // handler checks that the case expected it.
        try {
            net.Open();
            ADD_FAILURE() << "opened";
        } catch (const evolcusto::server::ServerError& e) {
            EXPECT_TRUE(c.fromWire) << e.what();
            EXPECT_EQ(e.kind(), evolcusto::server::ServerError::Kind::Refused);
            EXPECT_TRUE(e.message().contains(c.mentions)) << e.what();
        } catch (const Exception& e) {
            EXPECT_FALSE(c.fromWire) << e.what();
            EXPECT_TRUE(e.Message().contains(c.mentions)) << e.what();
        }
        // Holds for both kinds of refusal: a failed Open leaves the connection closed.
        EXPECT_FALSE(net.Connected());
    }
}
