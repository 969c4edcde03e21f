#pragma once
// One client connection (internal to net/). Runs entirely on its strand: read a request, hand it to the
// worker pool, write the answer, read the next. `m_busy` is true from the end of a read to the end of the
// write, so a shutdown closes only connections that are waiting for a request.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <memory>
#include <optional>
#include <string>

namespace evolcusto::appserver {

struct ServerShared;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<ServerShared> shared);

    void run();
    /// Posted by a shutdown: closes the connection unless a call is in flight.
    void closeIfIdle();

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    void do_read();
    void on_read_header(boost::beast::error_code ec, std::size_t);
    void on_continue_written(boost::beast::error_code ec, std::size_t);
    void do_read_body();
    void on_read(boost::beast::error_code ec, std::size_t);
    /// Checks path and verb; false when an error answer has been sent instead.
    bool acceptable(bool closeAfterError);
    void dispatch(Request req);
    void on_answer(std::optional<std::string> body, bool keepAlive, unsigned version);
    void send_error(boost::beast::http::status status, int code, std::string_view message, bool close);
    void send(Response res, bool close);
    void on_write(bool close, boost::beast::error_code ec, std::size_t);
    void do_close();
    void linger();
    void on_linger(boost::beast::error_code ec, std::size_t);
    void fail(boost::beast::error_code ec, const char* what);

    boost::beast::tcp_stream m_stream;
    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    std::optional<Response> m_response;
    boost::beast::http::response<boost::beast::http::empty_body> m_continue;
    std::shared_ptr<ServerShared> m_shared;
    std::string m_discard;
    bool m_busy = false;
    bool m_closed = false;
};

} // namespace evolcusto::appserver
