/*
 * Carries JSON-RPC calls one at a time over a single TCP connection, opened by the constructor and
 * shut down by the destructor. call() builds the request body, post() wraps it in HTTP and blocks
 * until the whole answer is read, and call() then parses that answer. Every call shares the socket
 * and read buffer held in Impl, so calls on one object must not overlap.
 */
#include "bench/RpcConnection.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <stdexcept>

namespace evolcusto::bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace json = boost::json;
using tcp = asio::ip::tcp;

std::string rpcRequest(std::string_view method, const json::array& params, int id) {
    return json::serialize(
        json::object{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

// The stream is built on ioc, so ioc must stay declared first: it is then also destroyed last. The
// buffer outlives each call because a read may take in bytes beyond the current answer, which the
// next read needs.
struct RpcConnection::Impl {
    asio::io_context ioc;
    beast::tcp_stream stream{ioc};
    beast::flat_buffer buffer;
    std::string host;
};

RpcConnection::RpcConnection(const std::string& host, unsigned short port)
    : m_impl(std::make_unique<Impl>()) {
    tcp::resolver resolver(m_impl->ioc);
    m_impl->stream.connect(resolver.resolve(host, std::to_string(port)));
    // Turns off Nagle's algorithm, so a small write is not held back for an acknowledgement and
    // counted as round-trip time.
    m_impl->stream.socket().set_option(tcp::no_delay(true));
    m_impl->buffer.reserve(64 * 1024);
    m_impl->host = host + ":" + std::to_string(port);
}

RpcConnection::~RpcConnection() {
    // Passing an error code keeps shutdown from throwing out of the destructor when the peer has
    // already closed.
    beast::error_code ignored;
    m_impl->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
}

std::string RpcConnection::post(const std::string& body) {
    http::request<http::string_body> request(http::verb::post, kEndpoint, 11);
    request.set(http::field::host, m_impl->host);
    request.set(http::field::content_type, "application/json");
    if (!m_token.empty())
        request.set(http::field::authorization, "Bearer " + m_token);
    request.keep_alive(true);
    request.body() = body;
    // Derives Content-Length from the body, so it has to follow the body's assignment.
    request.prepare_payload();
    http::write(m_impl->stream, request);

    http::response_parser<http::string_body> parser;
    // Raises Beast's default response limit to 256 MiB; a larger answer makes the read throw.
    parser.body_limit(256 * 1024 * 1024);
    http::read(m_impl->stream, m_impl->buffer, parser);
    auto response = parser.release();
    if (response.result() != http::status::ok)
        throw std::runtime_error("HTTP " + std::to_string(response.result_int()) + ": " + response.body());
    return std::move(response.body());
}

json::value RpcConnection::call(std::string_view method, const json::array& params) {
    json::value answer = json::parse(post(rpcRequest(method, params)));
    const auto& object = answer.as_object();
    if (const auto* error = object.if_contains("error"))
        throw std::runtime_error(std::string(method) + ": " + json::serialize(*error));
    return object.at("result");
}

} // namespace evolcusto::bench
