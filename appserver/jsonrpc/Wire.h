#pragma once
// The JSON-RPC 2.0 error answer as it goes on the wire. The dispatcher answers failed calls with it, and
// the transport answers with it the requests it refuses before any call is read (HTTP 400/404/405/413).

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <string>
#include <string_view>

namespace evolcusto::appserver::jsonrpc {

/// `{"jsonrpc":"2.0","id":ID,"error":{"code":CODE,"message":MESSAGE}}`.
boost::json::object errorObject(const boost::json::value& id, int code, std::string_view message);
/// The same with a null id, serialized.
std::string errorBody(int code, std::string_view message);

} // namespace evolcusto::appserver::jsonrpc
