#pragma once
// The HTTP/1.1 side of the server, on Boost.Beast: accepts connections, reads one request at a time per
// connection (keep-alive) under a body limit and a read deadline, honours `Expect: 100-continue`, hands the
// call (body and authorization) to the request handler and writes its answer back on the connection's
// thread under a write deadline. Only POST to /rpc/Vtr51400.rdmEvolCusto reaches the handler; other paths
// get 404, other verbs 405,
// bodies over the limit 413 (then the connection is closed), all with a JSON-RPC error body.
// GET /health (no token, no body) asks the health handler: 200 {"status":"ok"} when it answers true, 503
// {"status":"unavailable"} when false; without a handler the path is unknown like any other.
// With a TLS context the listener speaks HTTPS only: the handshake runs under the read deadline, and a
// client that fails it (plain HTTP, TLS below 1.2, silence) is disconnected without touching the others.
// stop(): no new connections, idle ones closed, calls in flight still answered (then closed), and a request
// that had begun to arrive given a few seconds to arrive whole and be answered.
// Bounds: the connections open at once (HttpLimits::maxConnections); when the process runs out of file
// descriptors the listener pauses before accepting again instead of spinning. What one connection buffers
// (headers, chunk trailers) is capped at kMaxBufferedBytes: a longer header or trailer is a 400.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace evolcusto::appserver::logging {
class CallLog;
}

namespace evolcusto::appserver::net {

/// One call as the transport received it.
struct RpcRequest {
    std::string body;
    std::string authorization;       // the Authorization header as sent, empty when absent
    std::string clientAddress = "-"; // the peer's IP address (for the login throttle and its log lines)
};

/// The answer body; nullopt when there is nothing to answer (only notifications: HTTP 204).
using RpcAnswer = std::optional<std::string>;
/// Hands the answer back to the connection. Callable from any thread, once; called on the connection's
/// thread (inside the handler) it writes the answer at once, from elsewhere it queues it to that thread.
using ReplyFn = std::function<void(RpcAnswer)>;
/// Called on the connection's thread for every call. It either answers there and then (calling `reply`
/// before it returns: the call holds this network thread meanwhile, so the handler must leave others for
/// the network) or runs the call elsewhere and calls `reply` when done. The connection reads nothing more
/// until then.
using RequestHandler = std::function<void(RpcRequest, ReplyFn)>;
/// Hands the health answer back to the connection. Callable from any thread, once.
using HealthReplyFn = std::function<void(bool healthy)>;
/// Called on the connection's thread for GET /health; like a RequestHandler it must not block.
using HealthHandler = std::function<void(HealthReplyFn)>;

inline constexpr const char* kHealthEndpoint = "/health";

struct HttpLimits {
    std::size_t maxBodyBytes = std::size_t{16} * 1024 * 1024;
    std::chrono::seconds readTimeout{30};
    std::chrono::seconds writeTimeout{30};
    /// Open connections; while this many are open, new ones wait in the listen queue.
    std::size_t maxConnections = 512;
};

inline constexpr const char* kRpcEndpoint = "/rpc/Vtr51400.rdmEvolCusto";
inline constexpr std::size_t kMaxBufferedBytes = std::size_t{64} * 1024;

struct ServerShared;
class NetworkThreads;

class HttpServer {
public:
    /// Binds and listens; throws boost::system::system_error when the address cannot be used. `tls` null:
    /// plain HTTP; otherwise HTTPS only, with that context (see appserver/net/TlsContext.h). The listener
    /// and every connection run on `ioc`, which one thread runs: the connections have no strand, that
    /// thread alone keeps each one's handlers apart.
    HttpServer(boost::asio::io_context& ioc, const boost::asio::ip::tcp::endpoint& endpoint,
               HttpLimits limits, RequestHandler handler, logging::CallLog& log,
               std::shared_ptr<boost::asio::ssl::context> tls = nullptr, HealthHandler health = {});
    /// The same with the listener on the first network thread and each connection on the thread
    /// `threads` seats it on, for its whole life (appserver/net/NetworkThreads.h).
    HttpServer(NetworkThreads& threads, const boost::asio::ip::tcp::endpoint& endpoint, HttpLimits limits,
               RequestHandler handler, logging::CallLog& log,
               std::shared_ptr<boost::asio::ssl::context> tls = nullptr, HealthHandler health = {});
    ~HttpServer();

    boost::asio::ip::tcp::endpoint localEndpoint() const;
    void start();
    /// Safe from any thread.
    void stop();

private:
    class Listener;
    std::shared_ptr<ServerShared> m_shared;
    std::shared_ptr<Listener> m_listener;
};

} // namespace evolcusto::appserver::net
