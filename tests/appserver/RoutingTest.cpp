// The transport's routing as the pure function it is: a request header in, a call, the health check or a
// refusal out, with no socket. The sessions that follow these routes over real connections are in
// NetTransportTest.cpp and the server process's tests.

#include "appserver/net/HttpServer.h"
#include "appserver/net/Routing.h"

#include <boost/beast/http.hpp>
#include <boost/json.hpp>

#include <gtest/gtest.h>

namespace evolcusto::appserver::net {
namespace {

namespace http = boost::beast::http;
namespace json = boost::json;

// Beast packs the HTTP version as major times ten plus minor, so the default 11 is HTTP/1.1 and 10
// is HTTP/1.0.
http::request_header<> header(http::verb verb, std::string_view target, unsigned version = 11) {
    http::request_header<> h;
    h.method(verb);
    h.target(target);
    h.version(version);
    return h;
}

// Held as a std::string so that the table can append a query or a longer path to it with +.
const std::string kRpc = kRpcEndpoint;

TEST(Routing, EachPathAndVerbGoesWhereItShould) {
    // For a row that ends in Call or Health only `to` is compared; the last four fields are
    // fillers there, since the loop moves on before it reads them.
    struct Case {
        const char* name;
        http::verb verb;
        std::string target;
        bool health; // the server has a health handler
        Route::To to;
        http::status status; // of a refusal
        int code;            // of a refusal
        const char* allow;   // of a refusal: the Allow header, or null for none
        const char* says;    // in a refusal's message
    };
    const auto ok = http::status::ok;
    // The refusals fall into two groups. A known path with the wrong verb is 405 with code -32600
    // and an Allow header naming the right verb; a path that leads nowhere is 404 with -32601 and
    // no Allow. GET /health moves to the second group when the server has no health handler.
    const Case cases[] = {
        {"the call", http::verb::post, kRpc, true, Route::To::Call, ok, 0, nullptr, ""},
        {"the call, query ignored", http::verb::post, kRpc + "?x=1", false, Route::To::Call, ok, 0, nullptr, ""},
        {"the health check", http::verb::get, "/health", true, Route::To::Health, ok, 0, nullptr, ""},
        {"the health check, query ignored", http::verb::get, "/health?now", true, Route::To::Health, ok, 0,
         nullptr, ""},
        {"GET on the endpoint", http::verb::get, kRpc, true, Route::To::Answer, http::status::method_not_allowed,
         -32600, "POST", "use POST"},
        {"PUT on the endpoint", http::verb::put, kRpc, false, Route::To::Answer,
         http::status::method_not_allowed, -32600, "POST", "use POST"},
        {"POST on the health path", http::verb::post, "/health", true, Route::To::Answer,
         http::status::method_not_allowed, -32600, "GET", "use GET"},
        {"HEAD on the health path", http::verb::head, "/health", true, Route::To::Answer,
         http::status::method_not_allowed, -32600, "GET", "use GET"},
        {"the health path without a handler", http::verb::get, "/health", false, Route::To::Answer,
         http::status::not_found, -32601, nullptr, kRpcEndpoint},
        {"another remote object", http::verb::post, "/rpc/Outro.rdm", true, Route::To::Answer,
         http::status::not_found, -32601, nullptr, "Objeto remoto desconhecido"},
        {"a longer path", http::verb::post, kRpc + "/x", true, Route::To::Answer, http::status::not_found,
         -32601, nullptr, kRpcEndpoint},
        {"the root", http::verb::get, "/", true, Route::To::Answer, http::status::not_found, -32601, nullptr,
         kRpcEndpoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Route r = route(header(c.verb, c.target), c.health);
        // An ASSERT, because the checks below read the refusal and mean nothing if the route went
        // elsewhere. It ends the whole test, so later rows do not run after a wrong destination.
        ASSERT_EQ(r.to, c.to);
        if (c.to != Route::To::Answer)
            continue;
        EXPECT_EQ(r.answer.result(), c.status);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.answer[http::field::content_type], "application/json");
        // Beast reads an absent field as empty text, so a null `allow` is compared as "".
        EXPECT_EQ(r.answer[http::field::allow], c.allow ? c.allow : "");
        const json::value body = json::parse(r.answer.body());
        EXPECT_EQ(body.at("jsonrpc"), "2.0");
        // The route is decided from the header alone, before any call has been read, so there is
        // no id to echo.
        EXPECT_TRUE(body.at("id").is_null());
        // The code is carried twice, in the Route and in the JSON body, and both must match the
        // row.
        EXPECT_EQ(body.at("error").at("code").to_number<int>(), c.code);
        EXPECT_NE(std::string(body.at("error").at("message").as_string()).find(c.says), std::string::npos)
            << body;
    }
}

TEST(Routing, ARefusalSpeaksTheRequestsHttpVersion) {
    // A Beast response starts out as version 11, so the pass with 10 is the one that shows the
    // request's version being carried over.
    for (const unsigned version : {10u, 11u}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(route(header(http::verb::get, "/nada", version), false).answer.version(), version);
    }
}

} // namespace
} // namespace evolcusto::appserver::net
