/*
 * Sends JSON-RPC calls over one HTTP connection that is opened on first use and kept between
 * calls. A call is serialized, posted with the current token and parsed back, and each layer adds
 * one check: the HTTP status first, then the JSON-RPC error. An empty stream means that there is
 * no connection, and the next request opens one. Logging in stores the token that later requests
 * carry.
 */
#include "tests/support/RpcClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>

#include <limits>

namespace testsupport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace json = boost::json;

std::string rpcRequest(std::string_view method, json::array params, std::int64_t id) {
    return json::serialize(
        json::object{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
}

// Zero stands for "no error", also when the answer is not an object. An error without a numeric
// code throws instead.
int errorCode(const json::value& response) {
    const auto* error = response.is_object() ? response.as_object().if_contains("error") : nullptr;
    return error ? static_cast<int>(error->at("code").to_number<std::int64_t>()) : 0;
}

// Call it only on an answer that has an error: a missing "error" or "message" throws.
std::string errorMessage(const json::value& response) {
    return std::string(response.at("error").at("message").as_string());
}

boost::json::value HttpReply::json() const {
    boost::system::error_code ec;
    auto v = json::parse(body, ec);
    // A body holding the JSON literal null gives the same result as one that does not parse.
    return ec ? json::value() : v;
}

// `ioc` must stay declared before `stream`: members are destroyed in reverse order, and the
// stream's socket needs its context until it is gone.
struct RpcClient::Impl {
    std::string host;
    unsigned short port;
    std::chrono::seconds timeout;
    std::string source; // local address to connect from; empty: the system's choice
    asio::io_context ioc;
    std::optional<beast::tcp_stream> stream;
    beast::flat_buffer buffer;

    void connect() {
        stream.emplace(ioc);
        stream->expires_after(timeout);
        // The socket has to be opened by hand before it can be bound, and bound before it
        // connects. Port 0 lets the system pick a free one. The socket is opened for IPv4, so
        // `source` must be an IPv4 address.
        if (!source.empty()) {
            stream->socket().open(asio::ip::tcp::v4());
            stream->socket().bind(asio::ip::tcp::endpoint(asio::ip::make_address(source), 0));
        }
        stream->connect(asio::ip::tcp::endpoint(asio::ip::make_address(host), port));
        // A request is written whole: waiting for more to send only delays it.
        stream->socket().set_option(asio::ip::tcp::no_delay(true));
        // Bytes left over from an earlier connection would otherwise be read as the start of the
        // next answer.
        buffer.clear();
    }

    HttpReply exchange(http::request<http::string_body>& req) {
        stream->expires_after(timeout);
        http::write(*stream, req);
        http::response_parser<http::string_body> parser;
        // Beast limits body size by default, which would make large answers fail in the client.
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        http::read(*stream, buffer, parser);
        auto res = parser.release();
        HttpReply reply;
        reply.status = res.result_int();
        reply.headers = std::move(static_cast<http::fields&>(res.base()));
        reply.body = std::move(res.body());
        // When the answer rules out reuse, the stream is dropped now, so the next send connects
        // afresh. Shutdown errors are ignored because the other side may already have closed.
        if (!res.keep_alive()) {
            beast::error_code ec;
            stream->socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
            stream.reset();
        }
        return reply;
    }
};

RpcClient::RpcClient(std::string host, unsigned short port, std::chrono::seconds timeout)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->host = std::move(host);
    m_impl->port = port;
    m_impl->timeout = timeout;
}

RpcClient::~RpcClient() = default;

// Dropping the stream is what makes the new address count, since it is read only while connecting.
void RpcClient::setSourceAddress(std::string address) {
    m_impl->source = std::move(address);
    m_impl->stream.reset();
}

// This tells only whether a stream is held; a close by the server goes unnoticed until the next
// exchange.
bool RpcClient::connected() const {
    return m_impl->stream.has_value();
}

HttpReply RpcClient::send(http::verb verb, std::string_view target, std::string body,
                          const std::vector<std::pair<std::string, std::string>>& headers) {
    http::request<http::string_body> req{verb, std::string(target), 11};
    req.set(http::field::host, m_impl->host);
    req.set(http::field::content_type, "application/json");
    if (!m_token.empty())
        req.set(http::field::authorization, "Bearer " + m_token);
    // set() replaces a header of the same name, so a caller's entry overrides the defaults above,
    // Authorization included.
    for (const auto& [name, value] : headers)
        req.set(name, value);
    req.keep_alive(true);
    req.body() = std::move(body);
    // Must follow the body, as it derives Content-Length from it.
    req.prepare_payload();

    // A kept-alive connection the server has closed meanwhile fails on first use: retry once on a new one.
    const bool fresh = !m_impl->stream;
    // `fresh` is worked out before connecting, because connect() fills the stream. A failure on a
    // fresh connection goes straight to the caller.
    if (fresh)
        m_impl->connect();
    try {
        return m_impl->exchange(req);
    } catch (const boost::system::system_error&) {
        m_impl->stream.reset();
        if (fresh)
            throw;
        m_impl->connect();
        return m_impl->exchange(req);
    }
}

// A JSON-RPC error sent with status 200 is returned like any other answer. Each call uses up an
// id, even one that fails.
json::value RpcClient::call(std::string_view method, json::array params) {
    HttpReply reply = post(rpcRequest(method, std::move(params), m_nextId++));
    if (reply.status != 200)
        throw std::runtime_error("HTTP " + std::to_string(reply.status) + ": " + reply.body);
    return json::parse(reply.body);
}

json::value RpcClient::result(std::string_view method, json::array params) {
    json::value response = call(method, std::move(params));
    const auto& o = response.as_object();
    if (o.contains("error"))
        throw RpcCallError(errorCode(response), errorMessage(response));
    return o.at("result");
}

// The token is stored only after every field has been read, so an incomplete answer leaves the
// previous one in place. The Login request itself still carries a token held from before.
LoginReply RpcClient::login(const std::string& operatorCode, const std::string& password) {
    const json::value r = result("Login", {operatorCode, password});
    LoginReply out;
    out.token = std::string(r.at("token").as_string());
    out.branch = std::string(r.at("FiliProc").as_string());
    out.branchName = std::string(r.at("NomeFiliProc").as_string());
    out.operatorCode = std::string(r.at("Operador").as_string());
    out.bound = r.at("ModuFili").as_bool();
    m_token = out.token;
    return out;
}

} // namespace testsupport
