#pragma once
// A bare Beast HTTP/1.1 server that answers every request with its own body, used as the ceiling that the
// cost server's throughput is compared with: same machine, same load client, same keep-alive connections,
// but no JSON-RPC, no worker pool and no database.
//
// A caller may rely on: it listens on 127.0.0.1 on a free port from construction until destruction,
// answers any verb with 200 and `application/json`, and keeps connections alive as HTTP/1.1 does. The
// answer's body is the request's own body, except on the target /echo/N: then it is a packet-shaped JSON
// document of exactly N bytes (made once per connection and size), so that a request of a real call's
// size gets an answer of the real answer's size. Its I/O shape (one I/O context per thread with the
// connections dealt among them, 64 KiB read buffer, body limit and deadline before each read) is the one
// the cost server's transport uses, so the gap between the two is the cost of the server's own work.

#include <cstddef>
#include <memory>
#include <string>

namespace evolcusto::bench {

/// A JSON document of exactly `bytes` bytes (at least a small minimum) shaped like a packet: a fields array
/// and rows of a date and four figures.
std::string packetLikeBody(std::size_t bytes);

class EchoServer {
public:
    /// Starts listening and serving on `threads` I/O threads.
    explicit EchoServer(int threads);
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    unsigned short port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace evolcusto::bench
