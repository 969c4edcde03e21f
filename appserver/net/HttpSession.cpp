#include "appserver/net/HttpSession.h"

#include "appserver/logging/CallLog.h"
#include "appserver/net/Routing.h"
#include "appserver/net/ServerShared.h"
#include "appserver/seam/Errors.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>

namespace evolcusto::appserver::net {

namespace errc = seam::errc;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {
// Reads of 64 KiB instead of Beast's small default: a large body otherwise arrives in 512-byte steps.
constexpr std::size_t kReadBufferBytes = std::size_t{64} * 1024;
// How long a connection being closed after an error keeps draining what the client still sends, so that
// the client reads our answer instead of a reset.
constexpr std::chrono::seconds kLinger{2};
// How long a stop waits for a request that had begun to arrive on an otherwise idle connection.
constexpr std::chrono::seconds kStopGrace{3};

// A request the parser refused for its form (not a closed or timed-out connection): answered with 400.
bool isMalformed(beast::error_code ec) {
    return ec && ec.category() == beast::error_code(http::error::bad_target).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}
} // namespace

template <class Stream>
Stream HttpSession<Stream>::makeStream(asio::ip::tcp::socket&& socket, const ServerShared& shared) {
    if constexpr (kTls)
        return Stream(std::move(socket), *shared.tls);
    else
        return Stream(std::move(socket));
}

template <class Stream>
HttpSession<Stream>::HttpSession(asio::ip::tcp::socket&& socket, std::shared_ptr<ServerShared> shared,
                                 std::shared_ptr<void> seat)
    : m_stream(makeStream(std::move(socket), *shared)), m_buffer(kMaxBufferedBytes),
      m_stopGrace(m_stream.get_executor()), m_shared(std::move(shared)), m_seat(std::move(seat)) {
    m_buffer.reserve(kReadBufferBytes);
    ++m_shared->live;
    beast::error_code ec;
    const auto peer = tcp().socket().remote_endpoint(ec);
    m_address = ec ? std::string("-") : peer.address().to_string();
}

template <class Stream> HttpSession<Stream>::~HttpSession() {
    --m_shared->live;
}

template <class Stream> bool HttpSession<Stream>::requestStarted() {
    if (m_buffer.size() > 0 || (m_parser && m_parser->got_some()))
        return true;
    beast::error_code ec;
    const std::size_t waiting = tcp().socket().available(ec);
    return !ec && waiting > 0;
}

template <class Stream> void HttpSession<Stream>::run() {
    if constexpr (kTls) {
        // The handshake is part of reading the first request: a client that stalls in it, or that speaks
        // plain HTTP to this port, loses only its own connection.
        asio::dispatch(m_stream.get_executor(), [self = this->shared_from_this()] {
            self->tcp().expires_after(self->m_shared->limits.readTimeout);
            self->m_stream.async_handshake(
                asio::ssl::stream_base::server,
                beast::bind_front_handler(&HttpSession<Stream>::on_handshake, self));
        });
    } else {
        asio::dispatch(m_stream.get_executor(),
                       beast::bind_front_handler(&HttpSession<Stream>::do_read, this->shared_from_this()));
    }
}

template <class Stream> void HttpSession<Stream>::on_handshake(beast::error_code ec) {
    if (ec) {
        fail(ec, "handshake TLS");
        return do_close();
    }
    do_read();
}

template <class Stream> void HttpSession<Stream>::closeIfIdle() {
    asio::dispatch(m_stream.get_executor(), [self = this->shared_from_this()] {
        if (self->m_busy)
            return; // answered, then closed (send() sees the stop)
        if (!self->requestStarted())
            return self->do_close();
        // A request has begun to arrive: it gets a short grace to arrive whole and be answered; a client
        // that sends half a request and stalls does not hold the stop back longer than that.
        self->m_stopGrace.expires_after(kStopGrace);
        self->m_stopGrace.async_wait([self](beast::error_code ec) {
            if (!ec && !self->m_busy)
                self->do_close();
        });
    });
}

template <class Stream> void HttpSession<Stream>::fail(beast::error_code ec, const char* what) {
    // A TLS client that hangs up without close_notify is as ordinary as a TCP one closing.
    if (ec == asio::error::operation_aborted || ec == http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::ssl::error::stream_truncated)
        return;
    if (ec == beast::error::timeout) {
        m_shared->log.note(std::string("conexão encerrada: tempo esgotado (") + what + ")");
        return;
    }
    m_shared->log.note(std::string("conexão encerrada: ") + what + ": " + ec.message());
}

template <class Stream> void HttpSession<Stream>::do_read() {
    if (m_shared->stopping)
        return do_close();
    m_busy = false;
    m_parser.emplace();
    m_parser->body_limit(m_shared->limits.maxBodyBytes);
    tcp().expires_after(m_shared->limits.readTimeout);
    http::async_read_header(
        m_stream, m_buffer, *m_parser,
        beast::bind_front_handler(&HttpSession<Stream>::on_read_header, this->shared_from_this()));
}

template <class Stream> void HttpSession<Stream>::on_read_error(beast::error_code ec) {
    // A body over the limit or broken HTTP gets its answer, then the connection closes; anything else
    // (the peer gone, the deadline passed) just ends the session.
    if (ec == http::error::body_limit) {
        m_busy = true;
        return send_error(http::status::payload_too_large, errc::invalidRequest,
                          "Requisição grande demais: o limite é de " +
                              std::to_string(m_shared->limits.maxBodyBytes) + " bytes.",
                          true);
    }
    if (isMalformed(ec)) {
        m_busy = true;
        return send_error(http::status::bad_request, errc::invalidRequest, "Requisição HTTP malformada.",
                          true);
    }
    fail(ec, "read");
}

template <class Stream> void HttpSession<Stream>::on_read_header(beast::error_code ec, std::size_t) {
    if (ec)
        return on_read_error(ec);

    const auto& req = m_parser->get();
    m_route.emplace(route(req, static_cast<bool>(m_shared->health)));
    if (beast::iequals(req[http::field::expect], "100-continue")) {
        m_busy = true;
        // A request that will be refused anyway is refused before the client sends its body.
        if (m_route->to == Route::To::Answer)
            return send_refusal(std::move(m_route->answer), m_route->code, true);
        m_continue = {http::status::continue_, req.version()};
        tcp().expires_after(m_shared->limits.writeTimeout);
        return http::async_write(
            m_stream, m_continue,
            beast::bind_front_handler(&HttpSession<Stream>::on_continue_written, this->shared_from_this()));
    }
    do_read_body();
}

template <class Stream> void HttpSession<Stream>::on_continue_written(beast::error_code ec, std::size_t) {
    if (ec)
        return fail(ec, "write");
    m_busy = false;
    if (m_shared->stopping)
        return do_close();
    do_read_body();
}

template <class Stream> void HttpSession<Stream>::do_read_body() {
    tcp().expires_after(m_shared->limits.readTimeout);
    http::async_read(m_stream, m_buffer, *m_parser,
                     beast::bind_front_handler(&HttpSession<Stream>::on_read, this->shared_from_this()));
}

template <class Stream> void HttpSession<Stream>::on_read(beast::error_code ec, std::size_t) {
    if (ec)
        return on_read_error(ec);

    m_busy = true;
    tcp().expires_never(); // the time the call takes is not the client's
    const bool keepAlive = m_parser->get().keep_alive();
    switch (m_route->to) {
    case Route::To::Answer:
        return send_refusal(std::move(m_route->answer), m_route->code, !keepAlive);
    case Route::To::Health:
        return check_health(keepAlive, m_parser->get().version());
    case Route::To::Call:
        return dispatch(m_parser->release());
    }
}

template <class Stream> void HttpSession<Stream>::dispatch(Request req) {
    const bool keepAlive = req.keep_alive();
    const unsigned version = req.version();
    RpcRequest call{std::move(req.body()), std::string(req[http::field::authorization]), m_address};
    // The work guard keeps the connection's io_context running (and so the process alive through a
    // shutdown) until the answer is written: a call in flight is always answered. A handler that answers at
    // once, on this thread, has its answer written at once (dispatch runs it here); an answer from another
    // thread is queued to this one.
    m_shared->handler(std::move(call),
                      [self = this->shared_from_this(), keepAlive, version,
                       work = asio::make_work_guard(m_stream.get_executor())](RpcAnswer answer) {
                          asio::dispatch(self->m_stream.get_executor(),
                                         [self, answer = std::move(answer), keepAlive, version]() mutable {
                                             self->on_answer(std::move(answer), keepAlive, version);
                                         });
                      });
}

template <class Stream> void HttpSession<Stream>::check_health(bool keepAlive, unsigned version) {
    m_shared->health([self = this->shared_from_this(), keepAlive, version,
                      work = asio::make_work_guard(m_stream.get_executor())](bool healthy) {
        asio::dispatch(self->m_stream.get_executor(), [self, healthy, keepAlive, version] {
            Response res{healthy ? http::status::ok : http::status::service_unavailable, version};
            res.set(http::field::content_type, "application/json");
            res.set(http::field::cache_control, "no-store");
            res.body() = healthy ? R"({"status":"ok"})" : R"({"status":"unavailable"})";
            res.keep_alive(keepAlive);
            self->send(std::move(res), !keepAlive);
        });
    });
}

template <class Stream>
void HttpSession<Stream>::on_answer(std::optional<std::string> body, bool keepAlive, unsigned version) {
    Response res;
    res.version(version);
    if (body) {
        res.result(http::status::ok);
        res.set(http::field::content_type, "application/json");
        res.body() = std::move(*body);
    } else {
        res.result(http::status::no_content); // only notifications: nothing to answer
    }
    res.keep_alive(keepAlive);
    send(std::move(res), !keepAlive);
}

template <class Stream>
void HttpSession<Stream>::send_error(http::status status, int code, std::string_view message, bool close) {
    send_refusal(errorAnswer(status, code, message, m_parser ? m_parser->get().version() : 11), code, close);
}

template <class Stream> void HttpSession<Stream>::send_refusal(Response res, int code, bool close) {
    m_shared->log.call("-", {}, code, "HTTP " + std::to_string(res.result_int()));
    res.keep_alive(!close);
    send(std::move(res), close);
}

template <class Stream> void HttpSession<Stream>::send(Response res, bool close) {
    m_busy = true;
    close = close || m_shared->stopping;
    if (close)
        res.keep_alive(false);
    res.set(http::field::server, "evolcusto-server");
    res.prepare_payload();
    m_response = std::move(res);
    tcp().expires_after(m_shared->limits.writeTimeout);
    http::async_write(
        m_stream, *m_response,
        beast::bind_front_handler(&HttpSession<Stream>::on_write, this->shared_from_this(), close));
}

template <class Stream> void HttpSession<Stream>::on_write(bool close, beast::error_code ec, std::size_t) {
    m_response.reset();
    if (ec)
        return fail(ec, "write");
    if (close)
        return linger();
    do_read();
}

// Ends the stream from our side (TLS: close_notify first), half-closes the socket, then reads and drops
// what the client still sends (the rest of a refused body) for a short while, so the client sees our
// answer rather than a connection reset.
template <class Stream> void HttpSession<Stream>::linger() {
    m_busy = false;
    tcp().expires_after(kLinger);
    if constexpr (kTls)
        m_stream.async_shutdown(
            beast::bind_front_handler(&HttpSession<Stream>::on_tls_shutdown, this->shared_from_this()));
    else
        drain();
}

template <class Stream> void HttpSession<Stream>::on_tls_shutdown(beast::error_code) {
    // Whatever the peer did with our close_notify (answered it, sent more data, went silent), what is
    // left is plain draining of the socket under the same deadline.
    drain();
}

template <class Stream> void HttpSession<Stream>::drain() {
    beast::error_code ec;
    tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    if (ec)
        return do_close();
    m_discard.resize(kReadBufferBytes);
    tcp().async_read_some(asio::buffer(m_discard), beast::bind_front_handler(&HttpSession<Stream>::on_linger,
                                                                             this->shared_from_this()));
}

template <class Stream> void HttpSession<Stream>::on_linger(beast::error_code ec, std::size_t) {
    if (ec)
        return do_close();
    tcp().async_read_some(asio::buffer(m_discard), beast::bind_front_handler(&HttpSession<Stream>::on_linger,
                                                                             this->shared_from_this()));
}

template <class Stream> void HttpSession<Stream>::do_close() {
    if (m_closed)
        return;
    m_closed = true;
    beast::error_code ec;
    tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    tcp().close();
}

template class HttpSession<beast::tcp_stream>;
template class HttpSession<beast::ssl_stream<beast::tcp_stream>>;

} // namespace evolcusto::appserver::net
