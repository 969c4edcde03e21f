// HTTP and JSON-RPC conformance of the real server process: every bad request gets its JSON-RPC error and
// HTTP status, and the server goes on serving others.

#include "tests/appserver/ServerFixture.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace evolcusto::transporttest {
namespace {

namespace json = boost::json;
using testsupport::errorCode;
namespace http = boost::beast::http;
using namespace std::chrono_literals;

// Each test starts its own server on the backend named by the test parameter, then attacks the
// HTTP and JSON-RPC layer through one client while a second one, the witness, stays logged in.
// Well-formed HTTP goes through an RpcClient, which parses the replies. Tests that depend on how
// bytes arrive, such as half a request, chunks or two requests at once, write to a RawConnection
// and match the answer as text. After input that could upset the server, the witness logs in again
// to show that others are still answered.
class Transport : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // GoogleTest runs SetUp before each test, so no test sees a server that another has
        // disturbed. The two-second read timeout is what lets the slow-client test see its
        // connection dropped within its 15-second wait.
        served =
            std::make_unique<Served>(GetParam(), std::vector<std::string>{"--read-timeout-seconds", "2"});
        witness = served->client();
        witness->login(kFreeOperator, served->freePassword);
    }

    // Another client keeps being served whatever the test did to the server.
    void expectStillServing() {
        // Looks for a result member rather than just a reply, because a refused call also comes
        // back as a JSON object, with error in its place.
        const json::value r = witness->call("Login", {kFreeOperator, served->freePassword});
        EXPECT_TRUE(r.as_object().contains("result")) << json::serialize(r);
    }

    // Declared before the witness, so it is destroyed after it: members go in reverse order, and
    // the client is gone before its server.
    std::unique_ptr<Served> served;
    std::unique_ptr<testsupport::RpcClient> witness;
};

// One client sends all the cases in turn, so each also shows that the error before it left that
// client able to get a proper answer.
TEST_P(Transport, BadRequestsGetTheirErrorAndTheServerKeepsServing) {
    struct Case {
        const char* what;
        http::verb verb;
        const char* target;
        std::string body;
        // The HTTP status and the JSON-RPC code are separate. A POST to the known endpoint gets
        // 200 even when the call fails, while an unknown path gives 404 and a wrong verb 405. The
        // root path case is a GET and still expects 404, so the path is judged before the verb.
        unsigned status;
        int code;
    } cases[] = {
        {"malformed JSON", http::verb::post, testsupport::kEndpoint, R"({"jsonrpc":"2.0","id":1,)", 200,
         -32700},
        {"empty body", http::verb::post, testsupport::kEndpoint, "", 200, -32700},
        {"deep nesting", http::verb::post, testsupport::kEndpoint,
         std::string(5000, '[') + std::string(5000, ']'), 200, -32700},
        {"no jsonrpc member", http::verb::post, testsupport::kEndpoint,
         R"({"id":1,"method":"Login","params":[]})", 200, -32600},
        {"jsonrpc 1.0", http::verb::post, testsupport::kEndpoint,
         R"({"jsonrpc":"1.0","id":1,"method":"Login","params":[]})", 200, -32600},
        {"method not a string", http::verb::post, testsupport::kEndpoint,
         R"({"jsonrpc":"2.0","id":1,"method":7,"params":[]})", 200, -32600},
        {"id an object", http::verb::post, testsupport::kEndpoint,
         R"({"jsonrpc":"2.0","id":{},"method":"Login","params":[]})", 200, -32600},
        {"a bare number", http::verb::post, testsupport::kEndpoint, "42", 200, -32600},
        {"empty batch", http::verb::post, testsupport::kEndpoint, "[]", 200, -32600},
        {"unknown method", http::verb::post, testsupport::kEndpoint,
         R"({"jsonrpc":"2.0","id":1,"method":"GetNada","params":[]})", 200, -32601},
        {"unknown endpoint", http::verb::post, "/rpc/Vtr51400.rdmOutro",
         R"({"jsonrpc":"2.0","id":1,"method":"Login","params":[]})", 404, -32601},
        {"root path", http::verb::get, "/", "", 404, -32601},
        {"GET", http::verb::get, testsupport::kEndpoint, "", 405, -32600},
        {"PUT", http::verb::put, testsupport::kEndpoint, R"({"jsonrpc":"2.0","id":1,"method":"Login"})", 405,
         -32600},
        {"too few arguments", http::verb::post, testsupport::kEndpoint,
         R"({"jsonrpc":"2.0","id":1,"method":"Login","params":["OPLIVRE"]})", 200, 1001},
        {"too many arguments", http::verb::post, testsupport::kEndpoint,
         R"({"jsonrpc":"2.0","id":1,"method":"Login","params":["OPLIVRE","x","y"]})", 200, 1001},
        {"argument of the wrong type", http::verb::post, testsupport::kEndpoint,
         R"({"jsonrpc":"2.0","id":1,"method":"Login","params":[1001,"x"]})", 200, 1001},
        {"named arguments", http::verb::post, testsupport::kEndpoint,
         R"({"jsonrpc":"2.0","id":1,"method":"Login","params":{"operator":"OPLIVRE"}})", 200, 1001},
        {"a method without a token", http::verb::post, testsupport::kEndpoint,
         R"({"jsonrpc":"2.0","id":1,"method":"GetVoo","params":["T","0001","0001"]})", 200, 1002},
    };
    auto raw = served->client();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::HttpReply reply = raw->send(c.verb, c.target, c.body);
        EXPECT_EQ(reply.status, c.status);
        const json::value body = reply.json();
        // An assertion that ends the test, since the lookups below need an object.
        ASSERT_TRUE(body.is_object()) << reply.body;
        EXPECT_EQ(body.at("jsonrpc"), "2.0");
        EXPECT_EQ(errorCode(body), c.code) << reply.body;
        EXPECT_FALSE(body.at("error").at("message").as_string().empty());
        expectStillServing();
    }

    // Headers past the server's header limit: 400, and the next connection is served.
    const testsupport::HttpReply huge =
        raw->send(http::verb::post, testsupport::kEndpoint, R"({"jsonrpc":"2.0","id":1,"method":"GetNada"})",
                  {{"X-Filler", std::string(60000, 'a')}});
    EXPECT_EQ(huge.status, 400u);
    EXPECT_EQ(errorCode(huge.json()), -32600);
    expectStillServing();
}

TEST_P(Transport, ArgumentErrorsNameTheArgument) {
    auto c = served->client();
    const json::value r = c->call("Login", {json::array{}, "x"});
    EXPECT_EQ(errorCode(r), 1001);
    EXPECT_EQ(r.at("error").at("message"), "Argumento 1 (operador): esperado texto, recebido lista.");
    EXPECT_EQ(r.at("id"), 1);
}

// The batch holds five entries: a login with id "a", the same login without an id, an unknown
// method with id 3, the bare number 17, and a login with a null id and no arguments. Four answers
// are expected, in the order of the entries.
TEST_P(Transport, BatchAnswersEveryCallWithItsIdAndNotificationsNothing) {
    auto c = served->client();
    // The tail of a call, without its opening brace, so that the same text follows a prefix with
    // an id or one without.
    const std::string login = R"("method":"Login","params":["OPLIVRE",")" + served->freePassword + R"("]})";
    const std::string batch = R"([{"jsonrpc":"2.0","id":"a",)" + login + R"(,{"jsonrpc":"2.0",)" + login +
                              R"(,{"jsonrpc":"2.0","id":3,"method":"GetNada"},)"
                              R"(17,)"
                              R"({"jsonrpc":"2.0","id":null,"method":"Login","params":[]}])";
    const testsupport::HttpReply reply = c->post(batch);
    ASSERT_EQ(reply.status, 200u);
    const json::array answers = reply.json().as_array();
    ASSERT_EQ(answers.size(), 4u) << reply.body; // the notification is not answered
    EXPECT_EQ(answers[0].at("id"), "a");
    EXPECT_TRUE(answers[0].at("result").at("token").is_string());
    EXPECT_EQ(answers[1].at("id"), 3);
    EXPECT_EQ(errorCode(answers[1]), -32601);
    // The bare 17 has no id to give back, so its answer carries null.
    EXPECT_TRUE(answers[2].at("id").is_null());
    EXPECT_EQ(errorCode(answers[2]), -32600);
    // An id that is present but null still makes this a call, not a notification. It is answered,
    // and gets as far as the argument check, hence 1001.
    EXPECT_TRUE(answers[3].at("id").is_null());
    EXPECT_EQ(errorCode(answers[3]), 1001);

    // Notifications alone: no JSON-RPC answer at all, and the connection stays usable.
    const testsupport::HttpReply none =
        c->post(R"([{"jsonrpc":"2.0",)" + login + R"(,{"jsonrpc":"2.0","method":"GetNada"}])");
    EXPECT_EQ(none.status, 204u);
    EXPECT_TRUE(none.body.empty());
    // A lone notification outside an array must get the same empty 204 as a batch of them.
    const testsupport::HttpReply single = c->post(R"({"jsonrpc":"2.0",)" + login);
    EXPECT_EQ(single.status, 204u);
    EXPECT_TRUE(c->connected());
    EXPECT_TRUE(c->call("Login", {kFreeOperator, served->freePassword}).as_object().contains("result"));
}

TEST_P(Transport, BodyOverTheLimitIs413AndClosesTheConnection) {
    // 50 MiB of spaces, 52428800 bytes, the same length that the Expect test declares without
    // sending.
    const std::string body(std::size_t{50} * 1024 * 1024, ' ');
    {
        // Declared length over the limit: refused from the header, whatever the client still sends.
        RawConnection raw(served->host(), served->port());
        // The result of the write is not checked, because the server may answer and close while
        // the body is still on its way.
        raw.write(httpPost(body));
        // The error object is nested in the reply, so two closing braces in a row mark the end of
        // the JSON.
        const std::string answer = raw.readUntil("}}", 20s);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // answer begins with the 413 status line.
        EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
        EXPECT_NE(answer.find("-32600"), std::string::npos);
        EXPECT_TRUE(raw.waitClosed(10s));
    }
    {
        // Chunked, so the limit is only found while reading the body.
        RawConnection raw(served->host(), served->port());
        std::string request = "POST " + std::string(testsupport::kEndpoint) +
                              " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
        raw.write(request);
        const std::string chunk(std::size_t{1024} * 1024, ' ');
        char size[32];
        // Chunk sizes are written in hexadecimal: 1024 * 1024 bytes gives "100000" and the line
        // break.
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        // Sends at most 20 MiB and stops early once a write fails, as it may when the server has
        // closed. No final zero-length chunk follows, so the 413 has to come while the request is
        // still unfinished.
        for (int i = 0; i < 20 && raw.write(size + chunk + "\r\n"); ++i) {
        }
        const std::string answer = raw.readUntil("}}", 20s);
        EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
        EXPECT_TRUE(raw.waitClosed(10s));
    }
    expectStillServing();
}

TEST_P(Transport, SlowClientIsDisconnectedAfterTheReadTimeoutWhileOthersAreServed) {
    RawConnection slow(served->host(), served->port());
    const std::string request = httpPost(R"({"jsonrpc":"2.0","id":1,"method":"Login","params":["A","B"]})");
    // Half of the request leaves the server waiting for the rest, which is never sent.
    ASSERT_TRUE(slow.write(request.substr(0, request.size() / 2)));
    expectStillServing();
    // The witness's login must finish within the two-second read timeout, or the slow connection
    // could already be closed here.
    EXPECT_FALSE(slow.closedByPeer());
    EXPECT_TRUE(slow.waitClosed(15s)) << "the half request was left open";
    EXPECT_EQ(slow.received(), ""); // dropped, not answered
    expectStillServing();
}

TEST_P(Transport, ExpectContinueIsHonoured) {
    const std::string body =
        R"({"jsonrpc":"2.0","id":9,"method":"Login","params":["OPLIVRE",")" + served->freePassword + R"("]})";
    {
        RawConnection raw(served->host(), served->port());
        std::string request = httpPost(body, "Expect: 100-continue\r\n");
        // The 4 steps over the blank line that ends the headers, so the first write carries the
        // headers alone and the body waits for the 100.
        const auto headerEnd = request.find("\r\n\r\n") + 4;
        ASSERT_TRUE(raw.write(request.substr(0, headerEnd)));
        const std::string interim = raw.readUntil("\r\n\r\n", 10s);
        ASSERT_EQ(interim.rfind("HTTP/1.1 100 Continue\r\n", 0), 0u) << interim;
        ASSERT_TRUE(raw.write(request.substr(headerEnd)));
        const std::string answer = raw.readUntil("}}", 10s);
        // Looked for anywhere in the text, so it matches whether or not the interim 100 still
        // stands before it.
        EXPECT_NE(answer.find("HTTP/1.1 200 OK"), std::string::npos) << answer;
        EXPECT_NE(answer.find("\"token\""), std::string::npos) << answer;
    }
    {
        // A body that would be refused is refused before the client sends it: no 100 first.
        RawConnection raw(served->host(), served->port());
        std::string head = "POST " + std::string(testsupport::kEndpoint) +
                           " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                           "Content-Length: 52428800\r\nExpect: 100-continue\r\n\r\n";
        // Only the headers are sent, so the refusal can rest on nothing but the declared length. A
        // 413 at the very start of the answer also shows that no 100 came before it.
        ASSERT_TRUE(raw.write(head));
        const std::string answer = raw.readUntil("}}", 10s);
        EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
    }
}

TEST_P(Transport, KeepAliveCarriesManyCallsOnOneConnection) {
    RawConnection raw(served->host(), served->port());
    const std::string one = httpPost(R"({"jsonrpc":"2.0","id":1,"method":"GetNada"})");
    const std::string two = httpPost(R"({"jsonrpc":"2.0","id":2,"method":"GetNada"})");
    ASSERT_TRUE(raw.write(one + two)); // pipelined: answered in order
    // Reading stops once the second id has arrived. Were the answers swapped, the first id would
    // be either absent or found after the second, and one of the checks below would fail.
    const std::string answers = raw.readUntil("\"id\":2", 10s);
    const auto first = answers.find("\"id\":1"), second = answers.find("\"id\":2");
    ASSERT_NE(first, std::string::npos) << answers;
    ASSERT_NE(second, std::string::npos) << answers;
    EXPECT_LT(first, second);
    EXPECT_FALSE(raw.closedByPeer());
}

// Runs the whole suite once for each name that backends() returns. The name also becomes the
// test's suffix, so GoogleTest needs the names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, Transport, ::testing::ValuesIn(backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace evolcusto::transporttest
