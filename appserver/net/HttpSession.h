#pragma once
// One client connection (internal to net/), over plain TCP or over TLS: the same code runs on both, the
// stream type being the template parameter. Runs entirely on the one thread that runs its context
// (HttpServer.cpp says why that needs no strand): (TLS: the handshake, under the read deadline,) read a
// request, follow its route (Routing.h: a call for the request handler, the health check, or a refusal),
// write the answer, read the next. The session itself is I/O, limits and deadlines. `m_busy` is true from
// the end of a read to the end of the write, so a shutdown closes only connections that are waiting for a
// request (or still in their handshake) and have received nothing of the next one: a request that has
// (partly) arrived gets a few seconds (kStopGrace) to arrive whole and is answered.

#include "appserver/net/Routing.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace evolcusto::appserver::net {

struct ServerShared;

/// What the shutdown sees of a connection, whatever its stream.
class Connection {
public:
    virtual ~Connection() = default;
    /// Posted by a shutdown: closes the connection unless a call is in flight.
    virtual void closeIfIdle() = 0;
};

template <class Stream>
class HttpSession : public Connection, public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    /// A TLS session takes its context from `shared`, which then must have one. `seat` is held as long as
    /// the connection lives (its place on a network thread; may be null).
    HttpSession(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<ServerShared> shared,
                std::shared_ptr<void> seat = nullptr);
    ~HttpSession() override;

    void run();
    void closeIfIdle() override;

private:
    static constexpr bool kTls = !std::is_same_v<Stream, boost::beast::tcp_stream>;
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    static Stream makeStream(boost::asio::ip::tcp::socket&& socket, const ServerShared& shared);
    boost::beast::tcp_stream& tcp() { return boost::beast::get_lowest_layer(m_stream); }

    void on_handshake(boost::beast::error_code ec);
    void do_read();
    void on_read_error(boost::beast::error_code ec);
    void on_read_header(boost::beast::error_code ec, std::size_t);
    void on_continue_written(boost::beast::error_code ec, std::size_t);
    void do_read_body();
    void on_read(boost::beast::error_code ec, std::size_t);
    void dispatch(Request req);
    void check_health(bool keepAlive, unsigned version);
    void on_answer(std::optional<std::string> body, bool keepAlive, unsigned version);
    void send_error(boost::beast::http::status status, int code, std::string_view message, bool close);
    /// Logs a refusal (its JSON-RPC code and HTTP status) and sends it.
    void send_refusal(Response res, int code, bool close);
    void send(Response res, bool close);
    void on_write(bool close, boost::beast::error_code ec, std::size_t);
    void do_close();
    void linger();
    void on_tls_shutdown(boost::beast::error_code ec);
    void drain();
    void on_linger(boost::beast::error_code ec, std::size_t);
    void fail(boost::beast::error_code ec, const char* what);
    /// True when some of a request has arrived (in our buffer or still in the socket's).
    bool requestStarted();

    Stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    std::optional<Response> m_response;
    std::optional<Route> m_route; // of the request being read, decided once its header has arrived
    boost::asio::steady_timer m_stopGrace;
    boost::beast::http::response<boost::beast::http::empty_body> m_continue;
    std::shared_ptr<ServerShared> m_shared;
    std::shared_ptr<void> m_seat;
    std::string m_address; // the peer's IP address
    std::string m_discard;
    bool m_busy = false;
    bool m_closed = false;
};

using PlainHttpSession = HttpSession<boost::beast::tcp_stream>;
using TlsHttpSession = HttpSession<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

extern template class HttpSession<boost::beast::tcp_stream>;
extern template class HttpSession<boost::beast::ssl_stream<boost::beast::tcp_stream>>;

} // namespace evolcusto::appserver::net
