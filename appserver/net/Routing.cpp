/*
 * Settles a request from its header in two steps, path first and verb second, so a wrong verb on
 * an unknown path is a 404 and not a 405. Refusals are built by refuse() on top of errorAnswer();
 * an accepted request leaves with a default answer and code 0.
 */
#include "appserver/net/Routing.h"

#include "appserver/jsonrpc/Wire.h"
#include "appserver/net/HttpServer.h"
#include "appserver/seam/Errors.h"

namespace evolcusto::appserver::net {

namespace errc = seam::errc;
namespace http = boost::beast::http;

namespace {

// "/health?x=1" gives "/health"; without a '?', find() returns npos and substr() keeps the whole
// target. The view points into the header's own text, so it must not outlive the header.
std::string_view pathOf(boost::beast::string_view target) {
    const std::string_view t(target.data(), target.size());
    return t.substr(0, t.find('?'));
}

Route refuse(http::status status, int code, std::string_view message, unsigned version,
             const char* allow = nullptr) {
    Route r{Route::To::Answer, errorAnswer(status, code, message, version), code};
    if (allow)
        r.answer.set(http::field::allow, allow);
    return r;
}

} // namespace

HttpResponse errorAnswer(http::status status, int code, std::string_view message, unsigned version) {
    HttpResponse res{status, version};
    res.set(http::field::content_type, "application/json");
    res.body() = jsonrpc::errorBody(code, message);
    return res;
}

Route route(const http::request_header<>& header, bool health) {
    const std::string_view path = pathOf(header.target());
    const unsigned version = header.version();
    // Without a health handler this test fails and /health falls through to the 404 below.
    if (health && path == kHealthEndpoint) {
        if (header.method() != http::verb::get)
            return refuse(http::status::method_not_allowed, errc::invalidRequest,
                          "Método HTTP não permitido: use GET.", version, "GET");
        return {Route::To::Health, {}, 0};
    }
    if (path != kRpcEndpoint)
        return refuse(http::status::not_found, errc::methodNotFound,
                      std::string("Objeto remoto desconhecido. Use ") + kRpcEndpoint + ".", version);
    if (header.method() != http::verb::post)
        return refuse(http::status::method_not_allowed, errc::invalidRequest,
                      "Método HTTP não permitido: use POST.", version, "POST");
    return {Route::To::Call, {}, 0};
}

} // namespace evolcusto::appserver::net
