/*
 * Starts a server process on a sample database with two added operators, and drives a TCP socket
 * under time limits. Served builds the database first, then the server on its location, and passes
 * most questions on to that server. RawConnection runs each asynchronous operation on its own
 * io_context, inside the calling thread, and gathers input in one buffer that successive reads
 * share.
 */
#include "tests/appserver/ServerFixture.h"

#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <thread>

namespace evolcusto::transporttest {

namespace asio = boost::asio;

Served::Served(const std::string& backend, std::vector<std::string> extraArgs)
    : database(std::make_unique<testsupport::SampleDatabase>(backend)) {
    freePassword = testsupport::readFirstLine(database->addOperator(kFreeOperator, "0001", false));
    boundPassword = testsupport::readFirstLine(database->addOperator(kBoundOperator, "0002", true));
    server = std::make_unique<testsupport::ServerProcess>(database->location(), std::move(extraArgs));
}

// Defaulted here because the header only forward-declares the two types held by unique_ptr, and
// deleting them needs their full definitions. Members go in reverse order, so the server is
// destroyed before its database.
Served::~Served() = default;

std::string Served::host() const {
    return server->host();
}
unsigned short Served::port() const {
    return static_cast<unsigned short>(server->port());
}
int Served::pid() const {
    return server->pid();
}
std::string Served::log() const {
    return server->callLog();
}

bool Served::waitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
    return server->waitForLog(text, timeout);
}

std::unique_ptr<testsupport::RpcClient> Served::client(std::chrono::seconds timeout) const {
    return std::make_unique<testsupport::RpcClient>(host(), port(), timeout);
}

std::unique_ptr<testsupport::ServerProcess> Served::another(std::vector<std::string> extraArgs) const {
    return std::make_unique<testsupport::ServerProcess>(database->location(), std::move(extraArgs));
}

std::vector<std::string> backends() {
    return testsupport::backends();
}

int waitForExit(testsupport::ServerProcess& server, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (server.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Sampled before stop(), so a process still running at the deadline gives -1 whatever code
    // stop() returns.
    const bool exited = !server.running();
    const int code = server.stop(std::chrono::milliseconds(100));
    return exited ? code : -1;
}

std::string httpPost(const std::string& body, const std::string& extraHeaders) {
    // The length counts bytes of the body alone: "{}" sends 2.
    return "POST " + std::string(testsupport::kEndpoint) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

RawConnection::RawConnection(const std::string& host, unsigned short port) : m_socket(m_ioc) {
    m_socket.connect({asio::ip::make_address(host), port});
}

bool RawConnection::write(const std::string& data, std::chrono::seconds timeout) {
    // would_block marks a write whose handler has not run yet.
    boost::system::error_code result = asio::error::would_block;
    asio::async_write(m_socket, asio::buffer(data),
                      [&](boost::system::error_code ec, std::size_t) { result = ec; });
    // A context that ran out of work stays stopped until restarted; without this, a second
    // operation would never run.
    m_ioc.restart();
    m_ioc.run_for(timeout);
    if (result == asio::error::would_block) {
        // The handler refers to locals of this call, so the cancelled write must finish before
        // returning.
        m_socket.cancel();
        m_ioc.restart();
        m_ioc.run();
        return false;
    }
    return !result;
}

// Earlier input stays in the buffer, so a marker already received returns at once without reading.
std::string RawConnection::readUntil(const std::string& marker, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char chunk[64 * 1024];
    while (!m_closed && m_received.find(marker) == std::string::npos) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        bool done = false;
        m_socket.async_read_some(asio::buffer(chunk), [&](boost::system::error_code ec, std::size_t n) {
            done = true;
            m_received.append(chunk, n);
            // An abort comes from our own cancel after a timeout, so the connection still counts
            // as open and can be read again.
            if (ec && ec != asio::error::operation_aborted)
                m_closed = true;
        });
        m_ioc.restart();
        m_ioc.run_for(left);
        if (!done) {
            m_socket.cancel();
            m_ioc.restart();
            m_ioc.run();
            break;
        }
    }
    return m_received;
}

// The explicit length keeps the leading NUL; without it the marker would be empty, match
// immediately and read nothing.
bool RawConnection::waitClosed(std::chrono::milliseconds timeout) {
    // A marker that never arrives: read until the peer closes or the time is up.
    readUntil(std::string("\0never\0", 7), timeout);
    return m_closed;
}

} // namespace evolcusto::transporttest
