#pragma once
// A small synchronous JSON-RPC 2.0 client over one keep-alive HTTP/1.1 connection (Boost.Beast), for the
// server's tests and the benchmarks. call() answers the whole response object; result() answers `result`
// or throws RpcCallError with the server's code and message. It reconnects when the server closed the
// connection.

#include <boost/beast/http.hpp>
#include <boost/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

inline constexpr const char* kEndpoint = "/rpc/Vtr51400.rdmEvolCusto";

/// The body of a JSON-RPC 2.0 request.
std::string rpcRequest(std::string_view method, boost::json::array params, std::int64_t id = 1);

/// The code of a JSON-RPC error answer, 0 for an answer without "error"; the message of an error answer.
int errorCode(const boost::json::value& response);
std::string errorMessage(const boost::json::value& response);

struct RpcCallError : std::runtime_error {
    RpcCallError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

struct HttpReply {
    unsigned status = 0;
    std::string body;
    boost::beast::http::fields headers;
    /// The body parsed as JSON (null when it is not JSON).
    boost::json::value json() const;
};

struct LoginReply {
    std::string token, branch, branchName, operatorCode;
    bool bound = false;
};

class RpcClient {
public:
    RpcClient(std::string host, unsigned short port, std::chrono::seconds timeout = std::chrono::seconds(30));
    ~RpcClient();
    RpcClient(const RpcClient&) = delete;
    RpcClient& operator=(const RpcClient&) = delete;

    /// Sent as `Authorization: Bearer TOKEN` from now on (empty: no header).
    void setToken(std::string token) { m_token = std::move(token); }
    const std::string& token() const { return m_token; }

    /// One HTTP request on the kept-alive connection.
    HttpReply send(boost::beast::http::verb verb, std::string_view target, std::string body,
                   const std::vector<std::pair<std::string, std::string>>& headers = {});
    HttpReply post(std::string body) {
        return send(boost::beast::http::verb::post, kEndpoint, std::move(body));
    }

    /// The response object of one call.
    boost::json::value call(std::string_view method, boost::json::array params = {});
    /// The call's result; RpcCallError when it answers an error.
    boost::json::value result(std::string_view method, boost::json::array params = {});

    /// Logs in and keeps the token.
    LoginReply login(const std::string& operatorCode, const std::string& password);

    /// Connects from this local address (e.g. "127.0.0.2": all of 127/8 is the loopback) from the next
    /// connection on, as a client on another machine would reach the server.
    void setSourceAddress(std::string address);

    /// Whether the connection is still open from our side.
    bool connected() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_token;
    std::int64_t m_nextId = 1;
};

} // namespace testsupport
