// Login and sessions against the real server and database: the answer's branch values, one message for
// every failed login, and the bearer token's checks (missing, forged, tampered, expired), and the branch
// rights a bound operator's token carries into a method.

#include "tests/appserver/ServerFixture.h"

#include "tests/support/ServerProcess.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <sodium.h>

#include <thread>

namespace evolcusto::transporttest {
namespace {

namespace json = boost::json;
using testsupport::errorCode;
using namespace std::chrono_literals;
using testsupport::RpcCallError;

std::string base64url(const std::string& bytes) {
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    out.resize(out.size() - 1);
    return out;
}

std::string unbase64url(const std::string& text) {
    std::string out(text.size(), '\0');
    std::size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &len, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        throw std::runtime_error("not base64url: " + text);
    out.resize(len);
    return out;
}

class Sessions : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        served = std::make_unique<Served>(GetParam());
    }

    // A call that needs a token, sent with `token` ("" sends none).
    json::value guardedCall(const std::string& token) {
        auto c = served->client();
        c->setToken(token);
        return c->call("GetVoo", {"T", "0002", "0001"});
    }

    std::unique_ptr<Served> served;
};

TEST_P(Sessions, LoginAnswersTheOperatorsBranchValues) {
    auto c = served->client();
    const testsupport::LoginReply free = c->login(kFreeOperator, served->freePassword);
    EXPECT_EQ(free.operatorCode, kFreeOperator);
    EXPECT_EQ(free.branch, "0001");
    EXPECT_EQ(free.branchName, "Cozinha Guarulhos");
    EXPECT_FALSE(free.bound);
    EXPECT_FALSE(free.token.empty());

    const testsupport::LoginReply bound = c->login(kBoundOperator, served->boundPassword);
    EXPECT_EQ(bound.operatorCode, kBoundOperator);
    EXPECT_EQ(bound.branch, "0002");
    EXPECT_EQ(bound.branchName, "Cozinha Galeão");
    EXPECT_TRUE(bound.bound);
    EXPECT_NE(bound.token, free.token);
    // Two logins of one operator are two sessions.
    EXPECT_NE(c->login(kFreeOperator, served->freePassword).token, free.token);

    // The answer also announces the longest period one call computes, beside the session's fields.
    const json::value raw = c->call("Login", {kFreeOperator, served->freePassword}).at("result");
    for (const char* field : {"token", "FiliProc", "NomeFiliProc", "ModuFili", "Operador"})
        EXPECT_TRUE(raw.as_object().contains(field)) << field;
    EXPECT_EQ(raw.at("maxRangeDays").to_number<std::int64_t>(), 3653);
}

TEST_P(Sessions, EveryFailedLoginGetsTheSameMessage) {
    struct Case {
        const char* what;
        std::string op, password;
    } cases[] = {
        {"wrong password", kFreeOperator, served->freePassword + "x"},
        {"another operator's password", kFreeOperator, served->boundPassword},
        {"empty password", kFreeOperator, ""},
        {"unknown operator", "NINGUEM", served->freePassword},
        {"operator in other case", "oplivre", served->freePassword},
        {"empty operator", "", ""},
        {"SQL in the operator", "' OR '1'='1", "' OR '1'='1"},
    };
    auto c = served->client();
    std::string message;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const json::value r = c->call("Login", {k.op, k.password});
        ASSERT_TRUE(r.as_object().contains("error")) << json::serialize(r);
        EXPECT_EQ(errorCode(r), 1002);
        const std::string m(r.at("error").at("message").as_string());
        if (message.empty())
            message = m;
        EXPECT_EQ(m, message);
        EXPECT_EQ(m.find(k.password.empty() ? "\x01" : k.password), std::string::npos);
    }
}

TEST_P(Sessions, TokensAreCheckedBeforeTheMethodRuns) {
    // The bound operator's token: any change that widens its rights must be refused.
    auto c = served->client();
    const std::string token = c->login(kBoundOperator, served->boundPassword).token;
    const auto dot = token.find('.');
    ASSERT_NE(dot, std::string::npos);
    json::value payload = json::parse(unbase64url(token.substr(0, dot)));
    ASSERT_TRUE(payload.is_object());

    // Changed claims with the old signature.
    auto forged = [&](const char* key, json::value v) {
        json::object p = payload.as_object();
        p[key] = std::move(v);
        return base64url(json::serialize(p)) + token.substr(dot);
    };
    std::string flipped = token;
    flipped[dot + 3] = flipped[dot + 3] == 'A' ? 'B' : 'A';

    struct Case {
        const char* what;
        std::string token;
    } cases[] = {
        {"no token", ""},
        {"not a token", "abc"},
        {"only a signature", token.substr(dot)},
        {"a changed signature", flipped},
        {"another operator", forged("op", "OPLIVRE")},
        {"another branch", forged("br", "0001")},
        {"a later expiry", forged("exp", payload.at("exp").as_int64() + 3600)},
        {"no longer bound", forged("bd", false)},
        {"a long token", std::string(6000, 'A') + "." + std::string(43, 'A')},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const json::value r = guardedCall(k.token);
        ASSERT_TRUE(r.as_object().contains("error")) << json::serialize(r);
        EXPECT_EQ(errorCode(r), 1002) << json::serialize(r);
    }
    // The genuine token passes the check (whatever the method then answers).
    const json::value ok = guardedCall(token);
    EXPECT_TRUE(!ok.as_object().contains("error") || errorCode(ok) != 1002) << json::serialize(ok);
}

TEST_P(Sessions, TokensExpireAfterTheSessionSeconds) {
    Served shortLived(GetParam(), {"--session-seconds", "1"});
    auto c = shortLived.client();
    c->login(kFreeOperator, shortLived.freePassword);
    std::this_thread::sleep_for(2100ms);
    const json::value r = c->call("GetVoo", {"T", "0001", "0001"});
    EXPECT_EQ(errorCode(r), 1002);
    EXPECT_NE(std::string(r.at("error").at("message").as_string()).find("expirada"), std::string::npos);
}

TEST_P(Sessions, ATokenIsGoodOnEveryServerSharingTheKeyOnly) {
    auto c = served->client();
    const std::string token = c->login(kFreeOperator, served->freePassword).token;

    // The test support writes a new random key for every server it starts.
    auto otherKey = served->another({});
    testsupport::RpcClient stranger(otherKey->host(), otherKey->port());
    stranger.setToken(token);
    EXPECT_EQ(errorCode(stranger.call("GetVoo", {"T", "0001", "0001"})), 1002);

    auto sameKey = served->another({"--token-key-file", served->server->tokenKeyPath()});
    testsupport::RpcClient sibling(sameKey->host(), sameKey->port());
    sibling.setToken(token);
    const json::value r = sibling.call("GetVoo", {"T", "0001", "0001"});
    EXPECT_FALSE(r.as_object().contains("error")) << json::serialize(r);
}

TEST_P(Sessions, ABoundOperatorSeesOnlyItsBranch) {
    auto c = served->client();
    c->login(kBoundOperator, served->boundPassword);
    const json::value own = c->call("GetVoo", {"T", "0002", "0001"});
    EXPECT_FALSE(own.as_object().contains("error")) << json::serialize(own);
    const json::value other = c->call("GetVoo", {"T", "0001", "0001"});
    EXPECT_EQ(errorCode(other), 1003) << json::serialize(other);

    c->login(kFreeOperator, served->freePassword);
    for (const char* branch : {"0001", "0002"}) {
        const json::value r = c->call("GetVoo", {"T", branch, "0001"});
        EXPECT_FALSE(r.as_object().contains("error")) << branch << ": " << json::serialize(r);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, Sessions, ::testing::ValuesIn(backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace evolcusto::transporttest
