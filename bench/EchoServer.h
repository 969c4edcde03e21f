#pragma once
// A bare Beast HTTP/1.1 server that answers every request with its own body, used as the ceiling that the
// cost server's throughput is compared with: same machine, same load client, same keep-alive connections,
// but no JSON-RPC, no worker pool and no database.
//
// A caller may rely on: it listens on 127.0.0.1 on a free port from construction until destruction,
// answers any verb and path with 200 and the request body as `application/json`, and keeps connections
// alive as HTTP/1.1 does. Its I/O shape (strand per connection, 64 KiB read buffer, body limit and
// deadline before each read) is the one the cost server's transport uses, so the gap between the two is
// the cost of the server's own work.

#include <memory>

namespace evolcusto::bench {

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
