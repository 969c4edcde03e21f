// The token signer in the test's process: a token verified once on a thread is remembered there, and what
// is remembered must never make a token pass that a full check would refuse: not past its expiry, not
// under another key, not when it differs from the remembered one by one character.

#include "appserver/session/TokenSigner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace evolcusto::appserver::session {
namespace {

using namespace std::chrono_literals;
using Status = TokenSigner::Status;

std::array<unsigned char, TokenSigner::kKeyBytes> key(unsigned char fill) {
    std::array<unsigned char, TokenSigner::kKeyBytes> k{};
    k.fill(fill);
    return k;
}

seam::Session session(const std::string& op) {
    return {"sid-" + op, op, "0001", op == "BOUND", "stamp-" + op};
}

const TokenSigner::Clock::time_point t0 = TokenSigner::Clock::now();

TEST(TokenSigner, ARememberedTokenStillExpires) {
    const TokenSigner signer(key(1));
    const std::string token = signer.issue(session("ANA"), t0 + 10s);
    // Each step on the same thread, so from the second on the token is the remembered one.
    const struct {
        std::chrono::seconds at;
        Status expected;
    } steps[] = {{0s, Status::Valid},
                 {9s, Status::Valid},
                 {10s, Status::Expired},
                 {60s, Status::Expired},
                 {1s, Status::Valid}};
    for (const auto& step : steps) {
        const auto v = signer.verify(token, t0 + step.at);
        EXPECT_EQ(v.status, step.expected) << "at +" << step.at.count() << " s";
        if (v.status == Status::Valid) {
            EXPECT_EQ(v.session.operatorCode, "ANA");
            EXPECT_EQ(v.session.operatorStamp, "stamp-ANA");
        } else {
            EXPECT_TRUE(v.session.operatorCode.empty());
        }
    }
}

TEST(TokenSigner, ARememberedTokenIsNotTakenUnderAnotherKey) {
    const TokenSigner a(key(1));
    const std::string token = a.issue(session("ANA"), t0 + 1h);
    ASSERT_EQ(a.verify(token, t0).status, Status::Valid);

    const TokenSigner other(key(2));
    EXPECT_EQ(other.verify(token, t0).status, Status::BadSignature);
    // The same key bytes loaded again make a signer that checks the token afresh, and takes it.
    const TokenSigner sameBytes(key(1));
    EXPECT_EQ(sameBytes.verify(token, t0).status, Status::Valid);
    // A signer assigned another key forgets what it accepted under the old one.
    TokenSigner replaced(key(1));
    ASSERT_EQ(replaced.verify(token, t0).status, Status::Valid);
    replaced = other;
    EXPECT_EQ(replaced.verify(token, t0).status, Status::BadSignature);
    const TokenSigner copy(a); // NOLINT(performance-unnecessary-copy-initialization): the copy is the case
    EXPECT_EQ(copy.verify(token, t0).status, Status::Valid);
}

TEST(TokenSigner, ATokenNearTheRememberedOneIsCheckedInFull) {
    const TokenSigner signer(key(1));
    const std::string token = signer.issue(session("ANA"), t0 + 1h);
    const auto dot = token.find('.');
    auto flip = [&](std::size_t at) {
        std::string t = token;
        t[at] = t[at] == 'A' ? 'B' : 'A';
        return t;
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"last MAC character", flip(token.size() - 1)},
        {"first payload character", flip(0)},
        {"character before the dot", flip(dot - 1)},
        {"one character short", token.substr(0, token.size() - 1)},
        {"one character more", token + "A"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(signer.verify(token, t0).status, Status::Valid) << c.name;
        const auto v = signer.verify(c.text, t0);
        EXPECT_NE(v.status, Status::Valid) << c.name;
        EXPECT_TRUE(v.session.operatorCode.empty()) << c.name;
    }
}

TEST(TokenSigner, TokensTakenInTurnAnswerTheirOwnSessions) {
    const TokenSigner signer(key(1));
    const std::vector<std::string> ops{"ANA", "BOUND", "ANA"};
    std::vector<std::string> tokens;
    tokens.reserve(ops.size());
    for (const auto& op : ops)
        tokens.push_back(signer.issue(session(op), t0 + 1h));
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const auto v = signer.verify(tokens[i], t0);
            ASSERT_EQ(v.status, Status::Valid) << i;
            EXPECT_EQ(v.session.operatorCode, ops[i]) << i;
            EXPECT_EQ(v.session.boundToBranch, ops[i] == "BOUND") << i;
        }
    }
    // Another thread has its own memory and checks the token in full.
    Status elsewhere = Status::Malformed;
    std::thread([&] { elsewhere = signer.verify(tokens[1], t0 + 2h).status; }).join();
    EXPECT_EQ(elsewhere, Status::Expired);
}

} // namespace
} // namespace evolcusto::appserver::session
