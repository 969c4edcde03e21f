#pragma once
// Where a request goes, decided from its header alone: a pure function, with no socket, no state and no
// clock, so the session only moves bytes and keeps its limits and deadlines, and the rules are tested on
// their own. The session asks once the header has arrived (before a 100-continue, so that a request it
// will refuse is refused before its body is sent) and follows the answer once the body is read.
//
//   POST /rpc/Vtr51400.rdmEvolCusto          -> a call for the request handler
//   GET  /health (with a health handler)     -> the health check
//   another verb on either path              -> 405 with Allow (POST or GET)
//   any other path (and /health without one) -> 404
// The query string plays no part. Every refusal carries a JSON-RPC error body (jsonrpc::errorBody).

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>

#include <string>
#include <string_view>

namespace evolcusto::appserver::net {

using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

struct Route {
    enum class To {
        Call,   // the body is a JSON-RPC request for the request handler
        Health, // GET /health: the health handler answers
        Answer, // refused: `answer` is sent as it is
    };
    To to = To::Answer;
    /// For To::Answer: status, Content-Type, Allow where it applies and the error body, in the request's
    /// HTTP version; the session sets keep-alive. `code` is its JSON-RPC code, for the call log.
    HttpResponse answer;
    int code = 0;
};

/// What to do with a request with this header. `health`: whether the server has a health handler.
Route route(const boost::beast::http::request_header<>& header, bool health);

/// An error answer of the transport: `status`, a JSON-RPC error body with `code` and `message`, in HTTP
/// `version`. Also the session's own for a body over the limit (413) and broken HTTP (400).
HttpResponse errorAnswer(boost::beast::http::status status, int code, std::string_view message,
                         unsigned version);

} // namespace evolcusto::appserver::net
