// The shipped HAProxy configuration (packaging/haproxy/haproxy.cfg) run by Debian's haproxy in front of two
// real cost servers on one database and one token key: one server is killed (SIGKILL) while the client
// keeps calling, and no error reaches the client; once the second one is killed too, a read-only call
// fails with the text saying it was repeated. Only the addresses and the process-wide section (chroot,
// system user, daemon) of the shipped file are replaced; its defaults, frontend and backend run as shipped.
#include "server/JsonRpcClient.h"
#include "server/RdmEvolCusto.h"
#include "server/ServerError.h"

#include "tests/support/Process.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/Spawn.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

using namespace evolcusto::server;

namespace {

constexpr const char* kHaproxy = "/usr/sbin/haproxy";

// A port nobody listens on now, for the balancer's frontend (haproxy cannot report a port it chose).
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The shipped configuration for this test's processes: a global section of its own (no chroot, no
// system user, the log on stderr, which a failure shows), the frontend on `port` and the backend's servers at `servers`.
std::string balancerConfig(int port, const std::vector<std::string>& servers) {
    const std::string shipped = testsupport::readFile(EVOLCUSTO_HAPROXY_CONFIG);
    const auto defaults = shipped.find("\ndefaults");
    if (defaults == std::string::npos)
        throw std::runtime_error("the shipped haproxy.cfg has no defaults section");
    std::string config = "global\n    maxconn 256\n    log stderr format short local0 info\n" + shipped.substr(defaults);
    config = std::regex_replace(config, std::regex(R"(\n    bind :51400\n)"),
                                "\n    bind 127.0.0.1:" + std::to_string(port) + "\n");
    std::size_t next = 0;
    for (const char* name : {"costs1", "costs2"}) {
        const std::regex line(std::string(R"(\n    server )") + name + R"( \S+\n)");
        config = std::regex_replace(config, line, "\n    server " + std::string(name) + " " + servers.at(next++) + "\n",
                                    std::regex_constants::format_first_only);
    }
    if (config.find("bind 127.0.0.1:") == std::string::npos || config.find(servers.back()) == std::string::npos)
        throw std::runtime_error("the shipped haproxy.cfg no longer has the bind and server lines this test edits");
    return config;
}

// Debian's haproxy in the foreground on a configuration file; its messages go to a file of the test.
class Balancer {
public:
    Balancer(const testsupport::TempDir& dir, const std::string& config) {
        const std::string path = dir.write("haproxy.cfg", config);
        m_log = dir.file("haproxy.log");
        const testsupport::ProcessResult check = testsupport::runProcess(kHaproxy, {"-c", "-f", path});
        if (check.exitCode != 0)
            throw std::runtime_error("haproxy -c: " + check.out + check.err);
        testsupport::Child child = testsupport::spawn(kHaproxy, {"-db", "-f", path}, {}, false, m_log);
        ::close(child.in);
        ::close(child.out);
        m_pid = child.pid;
    }
    ~Balancer() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    Balancer(const Balancer&) = delete;
    Balancer& operator=(const Balancer&) = delete;

    std::string log() const { return testsupport::readFile(m_log); }

private:
    pid_t m_pid = -1;
    std::string m_log;
};

// What a process has read so far (rchar of /proc/PID/io), or -1 once it is gone.
long long bytesRead(pid_t pid) {
    const std::string io = testsupport::readFile("/proc/" + std::to_string(pid) + "/io");
    const auto at = io.find("rchar: ");
    return at == std::string::npos ? -1 : std::stoll(io.substr(at + 7));
}

// True once GET /health through the balancer answers 200, i.e. it listens and a server is in rotation.
bool healthAnswers(int port, std::chrono::seconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (socket.waitForConnected(500)) {
            socket.write("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
            QByteArray answer;
            while (socket.waitForReadyRead(1000))
                answer += socket.readAll();
            if (answer.startsWith("HTTP/1.1 200"))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

TEST(Failover, OneOfTwoServersKilledMidRunNoErrorReachesTheClient) {
    ASSERT_EQ(::access(kHaproxy, X_OK), 0) << kHaproxy << " is missing: scripts/install-deps installs haproxy";
    testsupport::SampleDatabase database("sqlite");
    const QString password = QString::fromStdString(testsupport::readFirstLine(database.addOperator("BALANCEADO", "0001", false)));
    auto first = std::make_unique<testsupport::ServerProcess>(database.location());
    auto second = std::make_unique<testsupport::ServerProcess>(
        database.location(), std::vector<std::string>{"--token-key-file", first->tokenKeyPath()});

    testsupport::TempDir dir("evolcusto-haproxy");
    const int port = freePort();
    Balancer balancer(dir, balancerConfig(port, {first->address(), second->address()}));
    ASSERT_TRUE(healthAnswers(port, std::chrono::seconds(20))) << balancer.log();

    JsonRpcClient client;
    client.setEndpoint("127.0.0.1", port, endpointPath(kRdmEvolCustoName));
    client.setTimeoutMs(30000);
    RdmEvolCusto rdm(client);
    const QString token = rdm.Login("BALANCEADO", password).token;
    client.setToken(token);

    const QDate start(2025, 1, 1), end(2025, 1, 31);
    const auto rowsNow = [&] { return rdm.GetEmpresa("0001", start, end).value<DataPacket>().rows.size(); };
    const auto expectedRows = rowsNow();
    ASSERT_GT(expectedRows, 0U);

    // The kill lands while the first server computes a call: a timer inside the client's wait watches
    // how much that server has read (/proc/PID/io), and kills it (SIGKILL) as soon as it has read a
    // request, a long one (two years of the kitchen's cost) so that it is still at work. The balancer
    // deals the calls out in turn, so one of the next two is the first server's. The balancer drops that
    // call's connection (HAProxy 2.6 does, where an older one answered 502) and the call is sent once
    // more, which the balancer gives to the second server; the calls after it wait at most the balancer's
    // one second before it tries the second server. The user sees answers only.
    constexpr int kCalls = 40, kKillAt = 10;
    const QDate longStart(2025, 1, 1), longEnd(2026, 12, 31);
    int failures = 0;
    for (int i = 0; i < kCalls; ++i) {
        try {
            if (i == kKillAt) {
                const pid_t victim = first->pid();
                const long long before = bytesRead(victim);
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, [&watch, victim, before] {
                    if (bytesRead(victim) != before) {
                        ::kill(victim, SIGKILL);
                        watch.stop();
                    }
                });
                watch.start(1);
                // A client of its own, so its first call opens a connection of its own to the balancer
                // and the balancer one of its own to the server.
                JsonRpcClient newcomer;
                newcomer.setEndpoint("127.0.0.1", port, endpointPath(kRdmEvolCustoName));
                newcomer.setTimeoutMs(30000);
                newcomer.setToken(token);
                RdmEvolCusto newcomerRdm(newcomer);
                for (int call = 0; call < 2 && watch.isActive(); ++call)
                    newcomerRdm.GetEmpresa("0001", longStart, longEnd);
                ::kill(victim, SIGKILL); // a health check read first: then it dies between calls
            }
            EXPECT_EQ(rowsNow(), expectedRows) << "call " << i;
            rdm.GetVoo("T", "0001", "0001");
        } catch (const ServerError& e) {
            ++failures;
            ADD_FAILURE() << "call " << i << ": " << e.what();
        }
    }
    EXPECT_EQ(failures, 0) << balancer.log();
    EXPECT_FALSE(first->running());
    EXPECT_TRUE(second->running());

    // With no server left, the balancer's 503 comes twice and the user reads that the call was repeated.
    ::kill(second->pid(), SIGKILL);
    try {
        rowsNow();
        ADD_FAILURE() << "a call succeeded with no server behind the balancer";
    } catch (const ServerError& e) {
        EXPECT_TRUE(e.message().contains("repetida uma vez")) << e.what();
        EXPECT_TRUE(e.message().contains(QString("127.0.0.1:%1").arg(port))) << e.what();
        EXPECT_FALSE(e.message().contains("<html")) << e.what();
    }
}
