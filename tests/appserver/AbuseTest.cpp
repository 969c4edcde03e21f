// The real server process against hostile or careless callers: malformed HTTP that Beast throws on, calls
// that would use all the machine's memory, login floods and password guessing, running out of connections
// or file descriptors, ids JSON cannot carry, and a stop that must still answer what it has received.
// Each case leaves the server serving another client.

#include "tests/appserver/ServerFixture.h"

#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <sys/resource.h>

#include <csignal>
#include <thread>

namespace evolcusto::transporttest {
namespace {

namespace json = boost::json;
using testsupport::errorCode;
using testsupport::errorMessage;
using namespace std::chrono_literals;

json::object callObject(std::int64_t id, const char* method, json::array params) {
    return json::object{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}
std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

class Abuse : public ::testing::TestWithParam<std::string> {
protected:
    void start(std::vector<std::string> extraArgs = {}) {
        served = std::make_unique<Served>(GetParam(), std::move(extraArgs));
        witness = served->client();
        witness->login(kFreeOperator, served->freePassword);
    }
    void expectStillServing() {
        const json::value r = witness->call("GetVoo", {"T", "0001", "0001"});
        EXPECT_TRUE(r.as_object().contains("result")) << json::serialize(r) << "\n" << served->log();
    }

    std::unique_ptr<Served> served;
    std::unique_ptr<testsupport::RpcClient> witness;
};

TEST_P(Abuse, OversizeHeadersAndTrailersAreRefusedWithoutTakingTheServerDown) {
    start();
    const std::string head = "POST " + std::string(testsupport::kEndpoint) +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* what;
        std::string request;
    } cases[] = {
        // Beast throws (not returns) on a field of 64 KiB or more in a chunked trailer.
        {"trailer field of 64 KiB", head + "0\r\nX: " + std::string(65536, 'a') + "\r\n\r\n"},
        {"trailer field name of 64 KiB", head + "0\r\n" + std::string(65536, 'X') + ": a\r\n\r\n"},
        {"many trailer fields",
         [&] {
             std::string r = head + "0\r\n";
             for (int i = 0; i < 4000; ++i)
                 r += "X" + std::to_string(i) + ": " + std::string(30, 'a') + "\r\n";
             return r + "\r\n";
         }()},
        {"header field of 64 KiB", "POST " + std::string(testsupport::kEndpoint) + " HTTP/1.1\r\nX: " +
                                       std::string(65536, 'a') + "\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection raw(served->host(), served->port());
        raw.write(c.request);
        const std::string answer = raw.readUntil("\r\n\r\n", 10s);
        // Refused with 400, or dropped; never answered as a call, and the process is still there.
        EXPECT_TRUE(answer.empty() || answer.starts_with("HTTP/1.1 400") ||
                    answer.starts_with("HTTP/1.1 431"))
            << answer.substr(0, 200);
        EXPECT_TRUE(served->server->running()) << served->log();
        expectStillServing();
    }
}

TEST_P(Abuse, BatchesAreBoundedInCallsAndLogins) {
    start();
    auto c = served->client();
    c->login(kFreeOperator, served->freePassword);

    json::array big;
    for (int i = 0; i < 101; ++i)
        big.push_back(callObject(i, "GetVoo", {"T", "0001", "0001"}));
    const json::value refused = c->post(json::serialize(big)).json();
    ASSERT_TRUE(refused.is_object()) << json::serialize(refused);
    EXPECT_EQ(errorCode(refused), -32600);
    EXPECT_NE(errorMessage(refused).find("100"), std::string::npos) << errorMessage(refused);

    json::array hundred;
    for (int i = 0; i < 100; ++i)
        hundred.push_back(callObject(i, "GetVoo", {"T", "0001", "0001"}));
    EXPECT_EQ(c->post(json::serialize(hundred)).json().as_array().size(), 100u);

    // One Login per request: the second of a batch is refused without its password being checked.
    json::array logins;
    for (int i = 1; i <= 3; ++i)
        logins.push_back(callObject(i, "Login", {kFreeOperator, served->freePassword}));
    const json::array replies = c->post(json::serialize(logins)).json().as_array();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_TRUE(replies[0].at("result").at("token").is_string());
    for (std::size_t i = 1; i < replies.size(); ++i) {
        EXPECT_EQ(errorCode(replies[i]), -32600) << json::serialize(replies[i]);
        EXPECT_NE(errorMessage(replies[i]).find("Login"), std::string::npos);
    }
    expectStillServing();
}

TEST_P(Abuse, AnswersAreBoundedInSize) {
    start({"--max-answer-bytes", "65536"});
    auto c = served->client();
    c->login(kFreeOperator, served->freePassword);
    // About ten years of one item's four costs, day by day: several hundred kilobytes.
    const json::value big = c->call("GetCusProd", {"1010010001", "2024-12-31", "2034-12-29", "0001"});
    ASSERT_TRUE(big.as_object().contains("error")) << json::serialize(big).substr(0, 200);
    EXPECT_EQ(errorCode(big), 1005);
    EXPECT_NE(errorMessage(big).find("65536"), std::string::npos) << errorMessage(big);
    EXPECT_TRUE(big.at("id").is_number()); // the call's own id, not a null one
    // A small one still answers on the same connection.
    const json::value small = c->call("GetCusProd", {"1010010001", "2024-12-31", "2025-01-05", "0001"});
    EXPECT_TRUE(small.as_object().contains("result")) << json::serialize(small);
}

TEST_P(Abuse, IdsThatAreNotFiniteAreRefused) {
    start();
    for (const char* id : {"1e400", "-1e400"}) {
        SCOPED_TRACE(id);
        const testsupport::HttpReply r = witness->post(std::string(R"({"jsonrpc":"2.0","id":)") + id +
                                                       R"(,"method":"GetVoo","params":[]})");
        const json::value v = r.json(); // null when the body is not JSON (e.g. "Infinity")
        ASSERT_TRUE(v.is_object()) << r.body;
        EXPECT_EQ(errorCode(v), -32600);
        EXPECT_TRUE(v.at("id").is_null());
    }
}

TEST_P(Abuse, FailedLoginsAreSlowedPerOperatorAndPerAddressAndLogged) {
    start({"--login-free-failures", "2", "--login-free-failures-per-address", "6"});
    auto c = served->client();
    const std::string wrong = "errada-" + served->freePassword;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(errorCode(c->call("Login", {kFreeOperator, wrong})), 1002);
    // The third failure made this operator wait: while it lasts, even the right password is refused.
    const json::value waiting = c->call("Login", {kFreeOperator, served->freePassword});
    ASSERT_TRUE(waiting.as_object().contains("error")) << json::serialize(waiting);
    EXPECT_EQ(errorCode(waiting), 1002);
    EXPECT_NE(errorMessage(waiting).find("aguarde"), std::string::npos) << errorMessage(waiting);
    // Another operator from the same address is not held up by it...
    EXPECT_TRUE(c->call("Login", {kBoundOperator, served->boundPassword}).as_object().contains("result"));
    // ...and after the wait the right password is accepted again.
    std::this_thread::sleep_for(1200ms);
    EXPECT_TRUE(c->call("Login", {kFreeOperator, served->freePassword}).as_object().contains("result"));

    // Guessing across many operator names from one address slows that address down.
    for (int i = 0; i < 4; ++i)
        c->call("Login", {"NINGUEM" + std::to_string(i), wrong});
    const json::value address = c->call("Login", {kBoundOperator, served->boundPassword});
    ASSERT_TRUE(address.as_object().contains("error")) << json::serialize(address);
    EXPECT_NE(errorMessage(address).find("aguarde"), std::string::npos);

    // The server's output reaches the test through a pipe read by another thread: wait for the last line
    // of the calls above before reading the log whole.
    EXPECT_TRUE(served->waitForLog(
        "sem conferir a senha (tentativas demais): operador \"" + std::string(kBoundOperator) + "\"", 5s));
    const std::string log = served->log();
    EXPECT_NE(log.find("entrada recusada: operador \"OPLIVRE\", endereço 127.0.0.1"), std::string::npos)
        << log;
    EXPECT_NE(log.find("operador \"NINGUEM3\", endereço 127.0.0.1"), std::string::npos) << log;
    EXPECT_EQ(log.find(wrong), std::string::npos);
    EXPECT_EQ(log.find(served->freePassword), std::string::npos);
}

// Guesses at an operator's password from other machines never lock the operator's own machine out: the
// delay is keyed on the operator and the address together, and the far higher ceiling of the operator
// alone (guesses spread over many addresses) spares the addresses it has already logged in from.
TEST_P(Abuse, GuessesFromOtherAddressesDoNotLockTheOperatorOut) {
    start({"--login-free-failures-per-operator", "8"});
    const std::string wrong = "errada-" + served->freePassword;
    const auto from = [&](const std::string& address) {
        auto c = served->client();
        c->setSourceAddress(address);
        return c;
    };
    const auto refusedWaiting = [](const json::value& r) {
        return r.as_object().contains("error") && errorCode(r) == 1002 &&
               errorMessage(r).find("aguarde") != std::string::npos;
    };
    auto own = from("127.0.0.1");
    ASSERT_TRUE(own->call("Login", {kFreeOperator, served->freePassword}).as_object().contains("result"));

    // One attacker: seven guesses from one address, past the five free ones; its next try waits, even right.
    auto attacker = from("127.0.0.2");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(errorCode(attacker->call("Login", {kFreeOperator, wrong})), 1002);
    EXPECT_TRUE(refusedWaiting(attacker->call("Login", {kFreeOperator, served->freePassword})));
    // The operator's own machine, and a machine it never used, still get in.
    const json::value mine = own->call("Login", {kFreeOperator, served->freePassword});
    EXPECT_TRUE(mine.as_object().contains("result")) << json::serialize(mine);
    EXPECT_TRUE(from("127.0.0.9")
                    ->call("Login", {kFreeOperator, served->freePassword})
                    .as_object()
                    .contains("result"));

    // Guesses spread over many addresses (one each) pass the operator's own ceiling: now a machine the
    // operator never logged in from waits, but the ones it did log in from are spared.
    for (int i = 10; i < 13; ++i)
        EXPECT_EQ(errorCode(from("127.0.0." + std::to_string(i))->call("Login", {kFreeOperator, wrong})),
                  1002);
    EXPECT_TRUE(refusedWaiting(from("127.0.0.20")->call("Login", {kFreeOperator, served->freePassword})));
    const json::value still = own->call("Login", {kFreeOperator, served->freePassword});
    EXPECT_TRUE(still.as_object().contains("result")) << json::serialize(still);
    EXPECT_TRUE(from("127.0.0.9")
                    ->call("Login", {kFreeOperator, served->freePassword})
                    .as_object()
                    .contains("result"));
    expectStillServing();
}

TEST_P(Abuse, ConnectionsBeyondTheLimitWaitForAFreeOne) {
    start({"--max-connections", "3"}); // the witness holds one
    auto first = std::make_unique<RawConnection>(served->host(), served->port());
    RawConnection second(served->host(), served->port());
    ASSERT_TRUE(first->write(httpPost("[]")));
    ASSERT_NE(first->readUntil("lote vazio", 10s).find("lote vazio"), std::string::npos);

    RawConnection waiting(served->host(), served->port()); // waits in the listen queue, unaccepted
    ASSERT_TRUE(waiting.write(httpPost("[]")));
    EXPECT_EQ(waiting.readUntil("lote vazio", 1500ms), "");
    first.reset(); // a slot frees: the waiting client is served
    EXPECT_NE(waiting.readUntil("lote vazio", 10s).find("lote vazio"), std::string::npos) << served->log();
    EXPECT_TRUE(served->waitForLog("limite de 3 conexões", 5s)) << served->log();
}

TEST_P(Abuse, RunningOutOfFileDescriptorsPausesTheListenerInsteadOfSpinning) {
#ifdef EVOLCUSTO_SANITIZED_SERVER
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own (it probes memory through a pipe)";
#endif
    start();
    // A server whose process may hold few descriptors (the limit is inherited through exec).
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::unique_ptr<testsupport::ServerProcess> limited;
    try {
        limited = served->another({});
    } catch (...) {
        ::setrlimit(RLIMIT_NOFILE, &old);
        throw;
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);

    std::vector<std::unique_ptr<RawConnection>> idle;
    idle.reserve(80);
    for (int i = 0; i < 80; ++i)
        idle.push_back(
            std::make_unique<RawConnection>(limited->host(), static_cast<unsigned short>(limited->port())));
    ASSERT_TRUE(limited->waitForLog("conexão recusada", 10s)) << limited->callLog();
    std::this_thread::sleep_for(1500ms);
    // One line per pause at most, not one per failed accept.
    EXPECT_LE(occurrences(limited->callLog(), "conexão recusada"), 6u) << limited->callLog().substr(0, 2000);

    idle.clear();
    testsupport::RpcClient late(limited->host(), static_cast<unsigned short>(limited->port()), 10s);
    const json::value r = late.call("Login", {kFreeOperator, served->freePassword});
    EXPECT_TRUE(r.as_object().contains("result")) << json::serialize(r);
}

TEST_P(Abuse, SigtermStillAnswersARequestThatHadBegunToArrive) {
    start();
    RawConnection kept(served->host(), served->port());
    const std::string body =
        json::serialize(callObject(7, "Login", json::array{kFreeOperator, served->freePassword}));
    ASSERT_TRUE(kept.write(httpPost(body)));
    ASSERT_NE(kept.readUntil("\"token\"", 20s).find("\"token\""), std::string::npos);

    // The next request's headers and half its body are in; then the stop; then the rest.
    const std::string second =
        json::serialize(callObject(8, "Login", json::array{kFreeOperator, served->freePassword}));
    const std::string request = httpPost(second);
    const std::size_t cut = request.size() - second.size() / 2;
    ASSERT_TRUE(kept.write(request.substr(0, cut)));
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(::kill(served->pid(), SIGTERM), 0);
    ASSERT_TRUE(served->waitForLog("encerrando", 10s));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(kept.write(request.substr(cut)));
    const std::string all = kept.readUntil("\"id\":8,\"result\"", 20s);
    EXPECT_EQ(occurrences(all, "HTTP/1.1 200 OK"), 2u) << all;
    EXPECT_NE(all.rfind("Connection: close"), std::string::npos);
    EXPECT_EQ(waitForExit(*served->server, 30s), 0) << served->log();
}

INSTANTIATE_TEST_SUITE_P(Backends, Abuse, ::testing::ValuesIn(backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace evolcusto::transporttest
