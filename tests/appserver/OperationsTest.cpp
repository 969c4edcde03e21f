// What an operator and a load balancer see of a running server: GET /health while the database answers
// and once it is gone, and `evolcusto-server --check-config` naming every bad setting on a line of its own.

#include "tests/appserver/ServerFixture.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/PostgresTrouble.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include "db/Database.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <filesystem>
#include <sstream>

namespace evolcusto::transporttest {
namespace {

using namespace std::chrono_literals;

struct HttpAnswer {
    std::string status; // "200 OK"
    std::string headers;
    std::string body;
};

HttpAnswer get(const Served& served, const std::string& request) {
    RawConnection raw(served.host(), served.port());
    EXPECT_TRUE(raw.write(request));
    const std::string text = raw.readUntil("}", 20s);
    HttpAnswer a;
    const auto firstLine = text.find("\r\n");
    const auto headersEnd = text.find("\r\n\r\n");
    if (firstLine == std::string::npos || headersEnd == std::string::npos)
        return a;
    a.status = text.substr(9, firstLine - 9);
    a.headers = text.substr(firstLine + 2, headersEnd - firstLine - 2);
    a.body = text.substr(headersEnd + 4);
    return a;
}

const std::string kHealth = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Takes the database away from a running server: the SQLite file is deleted; the PostgreSQL database
// refuses new connections and its open ones are cut by the database server (a connection cut alone is
// replaced at once).
void takeDatabaseAway(const Served& served) {
    const std::string& location = served.database->location();
    if (served.database->backend() == "sqlite") {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(location + suffix);
        return;
    }
    const std::string name = testsupport::postgresDatabaseName(location);
    testsupport::allowConnections(name, false);
    testsupport::terminateBackends(name);
}

class Health : public ::testing::TestWithParam<std::string> {};

TEST_P(Health, AnswersOkWithoutATokenThen503OnceTheDatabaseIsGone) {
    Served served(GetParam());
    const HttpAnswer up = get(served, kHealth);
    EXPECT_EQ(up.status, "200 OK") << up.headers;
    EXPECT_EQ(up.body, R"({"status":"ok"})");
    EXPECT_NE(up.headers.find("Content-Type: application/json"), std::string::npos) << up.headers;

    // The check is only GET, and only on /health; the RPC endpoint still wants POST.
    const HttpAnswer post = get(served, "POST /health HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}");
    EXPECT_EQ(post.status, "405 Method Not Allowed");
    EXPECT_NE(post.headers.find("Allow: GET"), std::string::npos) << post.headers;
    EXPECT_EQ(get(served, "GET /rpc/Vtr51400.rdmEvolCusto HTTP/1.1\r\nHost: x\r\n\r\n").status,
              "405 Method Not Allowed");

    takeDatabaseAway(served);
    const HttpAnswer down = get(served, kHealth);
    EXPECT_EQ(down.status, "503 Service Unavailable") << down.body;
    EXPECT_EQ(down.body, R"({"status":"unavailable"})");
    // The log says it once, however often the balancer asks.
    get(served, kHealth);
    EXPECT_TRUE(served.waitForLog("health: o banco de dados não responde", 10s)) << served.log();
    const std::string log = served.log();
    EXPECT_EQ(log.find("health: o banco de dados não responde"),
              log.rfind("health: o banco de dados não responde"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Health, ::testing::ValuesIn(backends()));

// ---- systemd's readiness protocol ----

// The socket systemd gives a Type=notify service, played by the test: datagrams of KEY=VALUE lines.
class NotifySocket {
public:
    explicit NotifySocket(const std::string& path) : m_fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            throw std::runtime_error("notify socket: " + std::string(std::strerror(errno)));
    }
    ~NotifySocket() { ::close(m_fd); }
    /// Everything received until a datagram holds `text` or the timeout passes.
    std::string receiveUntil(const std::string& text, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_received.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n > 0)
                m_received.append(buf, static_cast<std::size_t>(n)).push_back('\n');
        }
        return m_received;
    }

private:
    int m_fd;
    std::string m_received;
};

TEST(SystemdNotify, ReadyOnceListeningAndStoppingOnSigterm) {
    testsupport::SampleDatabase database("sqlite");
    testsupport::TempDir dir;
    NotifySocket notify(dir.file("notify"));
    ::setenv("NOTIFY_SOCKET", dir.file("notify").c_str(), 1);
    testsupport::ServerProcess server(database.location());
    ::unsetenv("NOTIFY_SOCKET");

    const std::string ready = notify.receiveUntil("READY=1", 10s);
    EXPECT_NE(ready.find("READY=1"), std::string::npos) << ready;
    EXPECT_NE(ready.find("STATUS=HTTP em " + server.address()), std::string::npos) << ready;
    EXPECT_EQ(ready.find("STOPPING=1"), std::string::npos) << ready;

    ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
    const std::string stopping = notify.receiveUntil("STOPPING=1", 10s);
    EXPECT_NE(stopping.find("STOPPING=1"), std::string::npos) << stopping;
    EXPECT_EQ(server.stop(), 0) << server.callLog();
}

// ---- --check-config ----

struct CheckRun {
    int exitCode;
    std::vector<std::string> lines; // stderr, one problem each
    std::string out;
};

CheckRun checkConfig(std::vector<std::string> args) {
    args.insert(args.begin(), "--check-config");
    testsupport::ProcessOptions options;
    options.timeout = 60s;
    const auto r = testsupport::runProcess(testsupport::serverPath(), args, options);
    CheckRun run{r.exitCode, {}, r.out};
    std::istringstream in(r.err);
    for (std::string line; std::getline(in, line);)
        run.lines.push_back(line);
    return run;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    return all;
}

class CheckConfig : public ::testing::TestWithParam<std::string> {};

TEST_P(CheckConfig, AGoodConfigurationSaysSoAndStartsNothing) {
    testsupport::SampleDatabase database(GetParam());
    testsupport::TempDir files;
    const std::string key = files.write("token.key", testsupport::randomHex(32));
    const std::string conf =
        files.write("server.conf", "database = " + database.location() + "\ntoken_key_file = " + key +
                                       "\nlisten = 127.0.0.1:0\n");
    const CheckRun run = checkConfig({"--config", conf});
    EXPECT_EQ(run.exitCode, 0) << joined(run.lines);
    EXPECT_TRUE(run.lines.empty()) << joined(run.lines);
    EXPECT_NE(run.out.find("configuração em ordem"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("listening on"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, CheckConfig, ::testing::ValuesIn(backends()));

TEST(CheckConfigProblems, EveryBadSettingIsNamedOnALineOfItsOwn) {
    testsupport::SampleDatabase database("sqlite");
    testsupport::TempDir files;
    const std::string key = files.write("token.key", testsupport::randomHex(32));
    const std::string shortKey = files.write("short.key", "sixteen bytes...");
    const std::string openKey = files.write("open.key", testsupport::randomHex(32));
    ::chmod(openKey.c_str(), 0644);
    const std::string notPem = files.write("cert.pem", "not a certificate");
    const std::string emptyDb = files.write("empty.db", "");
    const std::string& db = database.location();
    // A port another program listens on (this test, for the while).
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t boundSize = sizeof bound;
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&bound), &boundSize), 0);
    const std::string takenPort = std::to_string(ntohs(bound.sin_port));
    const std::string base = "database = " + db + "\ntoken_key_file = " + key + "\n";
    const std::string inUse = "listen: 127.0.0.1:" + takenPort + " já está em uso";

    struct Case {
        const char* what;
        std::string config;
        std::vector<const char*> says; // one line each, in this order
    } cases[] = {
        {"several bad lines at once",
         "database = " + db + "\ntoken_key_file = " + key +
             "\nthreads = 4\nworker_threads = 0\nsession_seconds = 12h\nlisten\n",
         {"\"threads\"", "worker_threads", "session_seconds", "server.conf:6"}},
        {"repeated key",
         "database = " + db + "\ntoken_key_file = " + key + "\ndatabase = " + db + "\n",
         {"database repetida"}},
        {"no database, no key", "listen = 127.0.0.1:0\n", {"database", "token_key_file"}},
        {"missing key file",
         "database = " + db + "\ntoken_key_file = " + files.file("none.key") + "\n",
         {"token_key_file: não foi possível ler"}},
        {"short key", "database = " + db + "\ntoken_key_file = " + shortKey + "\n", {"token_key_file: "}},
        {"key readable by others",
         "database = " + db + "\ntoken_key_file = " + openKey + "\n",
         {"chmod 600"}},
        {"listen not an address",
         "database = " + db + "\ntoken_key_file = " + key + "\nlisten = servidor:51400\n",
         {"listen: \"servidor\""}},
        // The service holds no capability: a low port fails there even for root.
        {"listen on a port below 1024", base + "listen = 127.0.0.1:443\n", {"listen: a porta 443 é menor que 1024"}},
        // 192.0.2.0/24 is kept for documentation: no machine has it.
        {"listen on an address of another machine", base + "listen = 192.0.2.7:51400\n",
         {"listen: o endereço 192.0.2.7 não é desta máquina"}},
        {"both at once", base + "listen = 192.0.2.7:80\n", {"menor que 1024", "não é desta máquina"}},
        {"listen on a port in use", base + "listen = 127.0.0.1:" + takenPort + "\n",
         {inUse.c_str()}},
        {"certificate without its key",
         "database = " + db + "\ntoken_key_file = " + key + "\ntls_cert_file = " + notPem + "\n",
         {"tls_key_file"}},
        {"certificate that is not PEM",
         "database = " + db + "\ntoken_key_file = " + key + "\ntls_cert_file = " + notPem +
             "\ntls_key_file = " + shortKey + "\n",
         {"tls_cert_file"}},
        {"missing database",
         "database = " + files.file("none.db") + "\ntoken_key_file = " + key + "\n",
         {"database: não foi possível abrir"}},
        {"not a database",
         "database = " + key + "\ntoken_key_file = " + key + "\n",
         {"database: não foi possível abrir"}},
        {"database without the schema",
         "database = " + emptyDb + "\ntoken_key_file = " + key + "\n",
         {"evolcusto-db create --sample none"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A free port where a case names none: the check binds the listen address, and the default port
        // may be taken on a machine that runs tests side by side.
        const std::string config =
            c.config.find("listen =") == std::string::npos ? c.config + "listen = 127.0.0.1:0\n" : c.config;
        const CheckRun run = checkConfig({"--config", files.write("server.conf", config)});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        const std::string all = joined(run.lines);
        ASSERT_EQ(run.lines.size(), c.says.size()) << all;
        for (std::size_t i = 0; i < c.says.size(); ++i)
            EXPECT_NE(run.lines[i].find(c.says[i]), std::string::npos) << all;
    }
    ::close(taken);
}

TEST(CheckConfigProblems, AnUnwritableSqliteDatabaseIsNamed) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes any file: the check cannot fail here";
    testsupport::SampleDatabase database("sqlite");
    testsupport::TempDir files;
    const std::string key = files.write("token.key", testsupport::randomHex(32));
    ::chmod(database.location().c_str(), 0400);
    const CheckRun run =
        checkConfig({"--database", database.location(), "--token-key-file", key, "--listen", "127.0.0.1:0"});
    ::chmod(database.location().c_str(), 0600);
    EXPECT_EQ(run.exitCode, 2);
    ASSERT_EQ(run.lines.size(), 1u) << joined(run.lines);
    EXPECT_NE(run.lines[0].find("não pode ser gravado"), std::string::npos) << run.lines[0];
}

TEST(CheckConfigProblems, APostgresPasswordIsNeverRepeated) {
    testsupport::TempDir files;
    const std::string key = files.write("token.key", testsupport::randomHex(32));
    const CheckRun run =
        checkConfig({"--database", "postgresql://ninguem:segredo-da-conexao@127.0.0.1:1/nenhum",
                     "--token-key-file", key, "--listen", "127.0.0.1:0"});
    EXPECT_EQ(run.exitCode, 2);
    ASSERT_EQ(run.lines.size(), 1u) << joined(run.lines);
    EXPECT_NE(run.lines[0].find("database: não foi possível abrir o banco PostgreSQL"), std::string::npos)
        << run.lines[0];
    EXPECT_EQ(run.lines[0].find("segredo-da-conexao"), std::string::npos) << run.lines[0];
}

} // namespace
} // namespace evolcusto::transporttest
