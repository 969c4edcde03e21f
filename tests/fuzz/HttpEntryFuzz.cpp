// libFuzzer target: bytes in as one client's whole side of a connection to the cost server, the answer
// out. The real HTTP layer, dispatcher, login and cost methods run in this process over loopback, on a
// small sample database made for the run in a temporary folder. The text `TOKEN` in the
// input is replaced by a valid session token, so inputs reach the methods behind the login as well.
// A crash, a hang past the deadline, a sanitizer report or the server no longer answering is a finding.

#include "appserver/jsonrpc/Dispatcher.h"
#include "appserver/logging/CallLog.h"
#include "appserver/methods/CostMethods.h"
#include "appserver/net/HttpServer.h"
#include "appserver/seam/MethodTable.h"
#include "appserver/session/Login.h"
#include "appserver/session/TokenSigner.h"
#include "appserver/workers/WorkerPool.h"

#include "db/Database.h"
#include "db/Passwords.h"
#include "db/sample/Sample.h"
#include "db/Schema.h"

#include <boost/asio/io_context.hpp>
#include <boost/json.hpp>

#include <sodium.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace evolcusto;
using namespace evolcusto::appserver;

struct Harness {
    std::string dir, database, token;
    std::unique_ptr<session::TokenSigner> signer;
    std::unique_ptr<logging::CallLog> log;
    std::unique_ptr<workers::WorkerPool> pool;
    seam::MethodTable table;
    std::unique_ptr<session::LoginService> login;
    std::unique_ptr<jsonrpc::Dispatcher> dispatcher;
    boost::asio::io_context ioc;
    std::unique_ptr<net::HttpServer> server;
    std::thread io;
    unsigned short port = 0;

    Harness() {
        if (sodium_init() < 0)
            std::abort();
        char pattern[] = "/tmp/evolcusto-fuzz.XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        dir = pattern;
        database = dir + "/sample.db";
        {
            auto db = db::Database::create(database);
            db::createSchema(*db);
            db::sample::generate(*db, *db::sample::parseScale("small"));
            db->execute("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDFILIAL, IDMODUFILI, DSSENHAHASH) "
                        "VALUES ('FUZZ', 'Fuzz', '0001', 'N', ?)",
                        {db::hashPassword("fuzz-password")});
        }
        std::array<unsigned char, session::TokenSigner::kKeyBytes> key{};
        randombytes_buf(key.data(), key.size());
        signer = std::make_unique<session::TokenSigner>(key);
        // The call log would drown libFuzzer's own output.
        log = std::make_unique<logging::CallLog>(std::fopen("/dev/null", "w"));
        pool = std::make_unique<workers::WorkerPool>(2, database, *log);
        methods::registerCostMethods(table);
        login = std::make_unique<session::LoginService>(*signer, std::chrono::hours(24), *log);
        dispatcher = std::make_unique<jsonrpc::Dispatcher>(table, *login, *signer, *log);
        {
            auto db = db::Database::open(database);
            const auto answer = dispatcher->handle(
                R"({"jsonrpc":"2.0","id":1,"method":"Login","params":["FUZZ","fuzz-password"]})", "", *db);
            token = std::string(boost::json::parse(*answer).at("result").at("token").as_string());
        }
        net::HttpLimits limits;
        limits.maxBodyBytes = 1024 * 1024;
        limits.readTimeout = std::chrono::seconds(2);
        limits.writeTimeout = std::chrono::seconds(2);
        // As the server process does it: each call on a worker with that worker's connection.
        net::RequestHandler handler = [this](net::RpcRequest request, net::ReplyFn reply) {
            pool->post([this, request = std::move(request), reply = std::move(reply)](db::Database& db) {
                reply(dispatcher->handle(request.body, request.authorization, db, request.clientAddress));
            });
        };
        server = std::make_unique<net::HttpServer>(
            ioc, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0), limits,
            std::move(handler), *log);
        server->start();
        port = server->localEndpoint().port();
        io = std::thread([this] { ioc.run(); });
    }
};

Harness& harness() {
    static Harness* h = new Harness(); // lives until the process ends, like a server
    return *h;
}

// Connects `fd`. libFuzzer's timeout alarm interrupts a blocking call (its handler does not restart it): an
// interrupted connect goes on in the background and is waited for (up to 5 s). False, with errno set,
// when the connection could not be made.
bool connectTo(int fd, const sockaddr_in& addr) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
        return true;
    if (errno != EINTR)
        return false;
    pollfd p{fd, POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, 5000);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        errno = ready == 0 ? ETIMEDOUT : errno;
        return false;
    }
    int failure = 0;
    socklen_t size = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0)
        return false;
    errno = failure;
    return failure == 0;
}

// Sends `request`, half-closes, reads the answer until the server closes (or 5 s pass).
std::string exchange(const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        std::abort();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(harness().port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (!connectTo(fd, addr)) {
        std::fprintf(stderr, "the server stopped accepting connections: %s\n", std::strerror(errno));
        std::abort();
    }
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the server may refuse early (a 413 closes the connection)
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string request(reinterpret_cast<const char*>(data), size);
    const std::string& token = harness().token;
    for (auto at = request.find("TOKEN"); at != std::string::npos; at = request.find("TOKEN", at + token.size()))
        request.replace(at, 5, token);
    const std::string answer = exchange(request);
    // Whatever came back is HTTP from us, or nothing (a connection dropped after a fault or a timeout).
    if (!answer.empty() && answer.rfind("HTTP/1.", 0) != 0) {
        std::fprintf(stderr, "not an HTTP answer: %.200s\n", answer.c_str());
        std::abort();
    }
    return 0;
}
