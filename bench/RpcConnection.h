#pragma once
// One keep-alive JSON-RPC connection to the cost server, synchronous: the per-call benchmarks time one
// call's full round trip (request written, answer read) through it.
//
// A caller may rely on: post() returns the HTTP body of a 200 answer and throws on anything else;
// call() returns the JSON-RPC `result` and throws std::runtime_error with the server's message on an
// `error`; the bearer token, once set, goes with every request.

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace evolcusto::bench {

inline constexpr const char* kEndpoint = "/rpc/Vtr51400.rdmEvolCusto";

/// The body of a JSON-RPC 2.0 request.
std::string rpcRequest(std::string_view method, const boost::json::array& params, int id = 1);

class RpcConnection {
public:
    RpcConnection(const std::string& host, unsigned short port);
    ~RpcConnection();
    RpcConnection(const RpcConnection&) = delete;
    RpcConnection& operator=(const RpcConnection&) = delete;

    void setToken(std::string token) { m_token = std::move(token); }
    std::string post(const std::string& body);
    boost::json::value call(std::string_view method, const boost::json::array& params);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_token;
};

} // namespace evolcusto::bench
