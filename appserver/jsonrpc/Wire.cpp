/*
 * Builds the JSON-RPC error answer as an object; errorBody() serializes that same object with a
 * null id, for refusals where no request id is known.
 */
#include "appserver/jsonrpc/Wire.h"

#include <boost/json/serialize.hpp>

namespace evolcusto::appserver::jsonrpc {

namespace json = boost::json;

json::object errorObject(const json::value& id, int code, std::string_view message) {
    return json::object{
        {"jsonrpc", "2.0"}, {"id", id}, {"error", json::object{{"code", code}, {"message", message}}}};
}

std::string errorBody(int code, std::string_view message) {
    return json::serialize(errorObject(nullptr, code, message));
}

} // namespace evolcusto::appserver::jsonrpc
