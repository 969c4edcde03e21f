#pragma once
// What the transport tests share: a running evolcusto-server on a fresh copy of the small sample with two
// operators of our own (one free, one bound to branch 0002), and a raw socket for the tests that must
// misbehave at the HTTP level (half requests, huge bodies, Expect: 100-continue).

#include "tests/support/RpcClient.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {
class SampleDatabase;
class ServerProcess;
} // namespace testsupport

namespace evolcusto::transporttest {

inline constexpr const char* kFreeOperator = "OPLIVRE"; // branch 0001, not bound
inline constexpr const char* kBoundOperator = "OPFIXO"; // branch 0002, bound to it

struct Served {
    /// `backend` as testsupport::backends() names it; `extraArgs` go to the server's command line.
    explicit Served(const std::string& backend, std::vector<std::string> extraArgs = {});
    ~Served();

    std::string host() const;
    unsigned short port() const;
    std::unique_ptr<testsupport::RpcClient>
    client(std::chrono::seconds timeout = std::chrono::seconds(30)) const;
    /// The server's stderr so far (the call log).
    std::string log() const;
    /// Waits until the log holds `text` (or the timeout passes); answers whether it appeared.
    bool waitForLog(const std::string& text, std::chrono::milliseconds timeout) const;
    int pid() const;
    /// Starts another server process on the same database, with extra arguments.
    std::unique_ptr<testsupport::ServerProcess> another(std::vector<std::string> extraArgs) const;

    std::string freePassword, boundPassword;
    std::unique_ptr<testsupport::SampleDatabase> database;
    std::unique_ptr<testsupport::ServerProcess> server;
};

/// The backends to run on: "sqlite", and "postgres" when EVOLCUSTO_TEST_PG is set.
std::vector<std::string> backends();

/// A plain TCP connection driven byte by byte, every wait bounded.
class RawConnection {
public:
    RawConnection(const std::string& host, unsigned short port);
    /// Writes all of `data`; false when the peer closed or reset meanwhile.
    bool write(const std::string& data, std::chrono::seconds timeout = std::chrono::seconds(20));
    /// Reads until `marker` has arrived, the peer closed, or the timeout passed; answers what arrived.
    std::string readUntil(const std::string& marker, std::chrono::milliseconds timeout);
    /// Reads until the peer closes; true when it did within the timeout.
    bool waitClosed(std::chrono::milliseconds timeout);
    bool closedByPeer() const { return m_closed; }
    std::string received() const { return m_received; }

private:
    boost::asio::io_context m_ioc;
    boost::asio::ip::tcp::socket m_socket;
    std::string m_received;
    bool m_closed = false;
};

/// Waits for a server that was told to stop to exit on its own; answers its exit code (-1: still running
/// after the timeout, then it is killed).
int waitForExit(testsupport::ServerProcess& server, std::chrono::milliseconds timeout);

/// An HTTP/1.1 POST to the endpoint, with the given extra header lines (each ending in \r\n).
std::string httpPost(const std::string& body, const std::string& extraHeaders = "");

} // namespace evolcusto::transporttest
