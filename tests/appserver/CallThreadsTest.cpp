// Where calls run: one at a time on the network thread that read it, on a worker otherwise. Over the real
// server process and real sockets, on each backend: many connections
// calling at once each get their own answers, once; long calls on network threads leave the network
// served; a stop answers what runs on either kind of thread.

#include "tests/appserver/ServerFixture.h"
#include "tests/support/ServerProcess.h"

#include "db/sample/Sample.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <csignal>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

namespace evolcusto::transporttest {
namespace {

namespace json = boost::json;
using namespace std::chrono_literals;
namespace sample = db::sample;

struct Threads {
    const char* what;
    std::vector<std::string> args;
};
// One network thread runs no call itself: everything goes to the workers. Three leave two slots for
// calls on the network threads, and the calls beyond those go to the workers.
const Threads kThreadCases[] = {
    {"workers only", {"--io-threads", "1", "--worker-threads", "2"}},
    {"network threads and workers", {"--io-threads", "3", "--worker-threads", "2"}},
};

// Lines of the call log for `method` answered without error.
std::size_t answeredInLog(const std::string& log, const std::string& method) {
    const std::regex line(R"(^\S+ )" + method + R"( \d+\.\dms ok$)");
    std::size_t n = 0;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);)
        n += std::regex_match(l, line) ? 1 : 0;
    return n;
}

// A batch of `n` logins: each checks a password hash, so the batch holds its thread for a while.
std::string loginBatch(int n, const std::string& password) {
    json::array batch;
    for (int i = 1; i <= n; ++i)
        batch.push_back(json::object{{"jsonrpc", "2.0"},
                                     {"id", i},
                                     {"method", "Login"},
                                     {"params", json::array{kFreeOperator, password}}});
    return httpPost(json::serialize(batch));
}

class CallThreads : public ::testing::TestWithParam<std::string> {};

TEST_P(CallThreads, ManyConnectionsCallingAtOnceGetEachTheirOwnAnswerOnce) {
    // Periods of different lengths give answers of different sizes and figures: an answer delivered to the
    // wrong connection, or twice, shows as a wrong id or a wrong result.
    const std::vector<json::array> calls = {
        {sample::kItemFileMignon, "2025-01-01", "2025-01-31", sample::kBranch1},
        {sample::kItemFileMignon, "2025-03-01", "2025-06-30", sample::kBranch1},
        {sample::kItemNegativeStock, "2025-01-01", "2025-12-31", sample::kBranch1},
    };
    constexpr int kConnections = 12;
    constexpr int kCallsEach = 10;
    for (const Threads& threads : kThreadCases) {
        SCOPED_TRACE(threads.what);
        Served served(GetParam(), threads.args);
        auto first = served.client();
        const std::string token = first->login(kFreeOperator, served.freePassword).token;
        std::vector<std::string> expected;
        expected.reserve(calls.size());
        for (const auto& params : calls)
            expected.push_back(json::serialize(first->result("GetCusProd", params)));

        std::mutex mutex;
        std::vector<std::string> wrong;
        std::vector<std::thread> clients;
        clients.reserve(kConnections);
        for (int c = 0; c < kConnections; ++c)
            clients.emplace_back([&, c] {
                try {
                    testsupport::RpcClient own(served.host(), served.port());
                    own.setToken(token);
                    for (int i = 0; i < kCallsEach; ++i) {
                        const std::size_t k = static_cast<std::size_t>(c + i) % calls.size();
                        const std::int64_t id = c * 1000 + i;
                        const testsupport::HttpReply reply =
                            own.post(testsupport::rpcRequest("GetCusProd", calls[k], id));
                        const json::value answer = reply.json();
                        const bool good = reply.status == 200 && answer.is_object() &&
                                          answer.as_object().contains("result") && answer.at("id") == id &&
                                          json::serialize(answer.at("result")) == expected[k];
                        if (!good) {
                            std::lock_guard lock(mutex);
                            wrong.push_back("connection " + std::to_string(c) + " call " + std::to_string(i) +
                                            ": HTTP " + std::to_string(reply.status) + " " +
                                            reply.body.substr(0, 200));
                        }
                    }
                } catch (const std::exception& e) {
                    std::lock_guard lock(mutex);
                    wrong.push_back("connection " + std::to_string(c) + ": " + e.what());
                }
            });
        for (auto& t : clients)
            t.join();
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong answers, first: " << wrong.front();

        // Each call ran once: one line in the call log each (written once the answer is out).
        const std::size_t total = calls.size() + std::size_t{kConnections} * kCallsEach;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (answeredInLog(served.log(), "GetCusProd") < total &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(100ms); // a line too many would arrive now
        EXPECT_EQ(answeredInLog(served.log(), "GetCusProd"), total);
    }
}

TEST_P(CallThreads, LongCallsOnEveryCallSlotLeaveTheNetworkServed) {
    // Two network threads: one call may run on a network thread, the other thread stays for the network.
    // A long batch takes that slot, a second one the only worker; a request that needs no call must still
    // be answered at once, and both batches later.
    Served served(GetParam(),
                  {"--io-threads", "2", "--worker-threads", "1", "--max-logins-per-request", "24"});
    RawConnection inlineBatch(served.host(), served.port());
    ASSERT_TRUE(inlineBatch.write(loginBatch(24, served.freePassword)));
    ASSERT_TRUE(served.waitForLog(" Login ", 20s)) << served.log();
    RawConnection workerBatch(served.host(), served.port());
    ASSERT_TRUE(workerBatch.write(loginBatch(24, served.freePassword)));
    std::this_thread::sleep_for(100ms); // read and handed on by now

    RawConnection quick(served.host(), served.port());
    ASSERT_TRUE(quick.write("POST /elsewhere HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}"));
    const std::string refused = quick.readUntil("}}", 10s);
    EXPECT_EQ(refused.rfind("HTTP/1.1 404", 0), 0u) << refused;
    // Both batches were still running when the network answered.
    for (RawConnection* batch : {&inlineBatch, &workerBatch}) {
        const std::string early = batch->readUntil("HTTP/1.1", 50ms);
        EXPECT_TRUE(early.empty()) << "a batch was answered before the network was: " << early.substr(0, 80);
    }

    for (RawConnection* batch : {&inlineBatch, &workerBatch}) {
        const std::string answer = batch->readUntil("\"id\":24", 60s);
        ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
        const json::array replies = json::parse(answer.substr(answer.find("\r\n\r\n") + 4)).as_array();
        ASSERT_EQ(replies.size(), 24u);
        for (const auto& r : replies)
            EXPECT_TRUE(r.at("result").at("token").is_string()) << r;
    }
}

TEST_P(CallThreads, ALongCallWhereverItLandsLeavesNewConnectionsAcceptedAndServed) {
    // Two network threads, the listener on one of them. With no connection or one kept-alive connection
    // open before it, the long batch lands once on each thread however connections are spread; wherever
    // it runs, a connection opened meanwhile must be accepted and answered while the batch still runs.
    for (const int before : {0, 1}) {
        SCOPED_TRACE(std::to_string(before) + " connection(s) before the batch");
        Served served(GetParam(),
                      {"--io-threads", "2", "--worker-threads", "1", "--max-logins-per-request", "24"});
        const std::string elsewhere =
            "POST /elsewhere HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\n{}";
        std::vector<std::unique_ptr<RawConnection>> open;
        for (int i = 0; i < before; ++i) {
            auto& c = open.emplace_back(std::make_unique<RawConnection>(served.host(), served.port()));
            ASSERT_TRUE(c->write(elsewhere));
            ASSERT_EQ(c->readUntil("}}", 10s).rfind("HTTP/1.1 404", 0), 0u);
        }
        RawConnection batch(served.host(), served.port());
        ASSERT_TRUE(batch.write(loginBatch(24, served.freePassword)));
        ASSERT_TRUE(served.waitForLog(" Login ", 20s)) << served.log();

        RawConnection quick(served.host(), served.port());
        ASSERT_TRUE(quick.write(elsewhere));
        const std::string refused = quick.readUntil("}}", 10s);
        EXPECT_EQ(refused.rfind("HTTP/1.1 404", 0), 0u) << refused;
        const std::string early = batch.readUntil("HTTP/1.1", 50ms);
        EXPECT_TRUE(early.empty()) << "the batch was answered before the network was: "
                                   << early.substr(0, 80);

        const std::string answer = batch.readUntil("\"id\":24", 60s);
        ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
        EXPECT_EQ(json::parse(answer.substr(answer.find("\r\n\r\n") + 4)).as_array().size(), 24u);
    }
}

TEST_P(CallThreads, ALongCallOnAThreadSharedWithAnotherConnectionLeavesThatOneServed) {
    // Two network threads: connections are seated on the emptier one, the listener's last among equals, so
    // the first and third connections share the other thread. The third one's long batch must not hold the
    // first one's quick call back: it runs on a worker, not on the thread they share, and the quick call on
    // the other worker.
    Served served(GetParam(), {"--io-threads", "2", "--worker-threads", "2", "--max-logins-per-request", "24"});
    // A call without a session: answered at once, on a connection that stays open.
    const auto quickCall = [](int id) {
        return httpPost(json::serialize(
            json::object{{"jsonrpc", "2.0"}, {"id", id}, {"method", "GetVoo"}, {"params", json::array{}}}));
    };
    const auto answered = [](RawConnection& c, int id, std::chrono::milliseconds wait) {
        return c.readUntil("\"id\":" + std::to_string(id) + ",", wait).find("\"id\":" + std::to_string(id) + ",") !=
               std::string::npos;
    };
    RawConnection neighbour(served.host(), served.port());
    RawConnection onTheListener(served.host(), served.port());
    RawConnection batch(served.host(), served.port());
    for (RawConnection* c : {&neighbour, &onTheListener, &batch}) { // seated one after the other
        ASSERT_TRUE(c->write(quickCall(100)));
        ASSERT_TRUE(answered(*c, 100, 10s));
    }

    ASSERT_TRUE(batch.write(loginBatch(24, served.freePassword)));
    ASSERT_TRUE(served.waitForLog(" Login ", 20s)) << served.log();
    ASSERT_TRUE(neighbour.write(quickCall(101)));
    EXPECT_TRUE(answered(neighbour, 101, 10s));
    EXPECT_FALSE(answered(batch, 24, 50ms)) << "the batch was answered before its neighbour was";
    EXPECT_TRUE(answered(batch, 24, 60s));
}

TEST_P(CallThreads, TheCallsOfABatchTakeTurnsWithOtherConnectionsCalls) {
    // One worker and no call on the network thread: two long batches (each Login checks a password hash)
    // arrive first. Another connection's call must be answered after the call of a batch that is running,
    // not after both batches, which are still running when it is answered.
    for (const auto& threads : std::vector<std::vector<std::string>>{{"--io-threads", "1", "--worker-threads", "1"},
                                                                      {"--io-threads", "2", "--worker-threads", "1"}}) {
        SCOPED_TRACE(threads[1] + " network thread(s)");
        std::vector<std::string> args = threads;
        args.insert(args.end(), {"--max-logins-per-request", "24"});
        Served served(GetParam(), args);
        auto other = served.client();
        other->login(kFreeOperator, served.freePassword);
        std::vector<std::unique_ptr<RawConnection>> batches;
        for (int i = 0; i < 2; ++i) {
            auto& b = batches.emplace_back(std::make_unique<RawConnection>(served.host(), served.port()));
            ASSERT_TRUE(b->write(loginBatch(24, served.freePassword)));
        }
        ASSERT_TRUE(served.waitForLog(" Login ", 20s)) << served.log();

        const json::value flight = other->call("GetVoo", {"T", sample::kBranch1, sample::kAirline1});
        EXPECT_TRUE(flight.as_object().contains("result")) << json::serialize(flight);
        for (auto& b : batches) {
            const std::string early = b->readUntil("HTTP/1.1", 50ms);
            EXPECT_TRUE(early.empty()) << "a batch was answered before the other call: " << early.substr(0, 80);
        }
        for (auto& b : batches) {
            const std::string answer = b->readUntil("\"id\":24", 60s);
            ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
            const json::array replies = json::parse(answer.substr(answer.find("\r\n\r\n") + 4)).as_array();
            ASSERT_EQ(replies.size(), 24u);
            for (std::size_t i = 0; i < replies.size(); ++i)
                EXPECT_EQ(replies[i].at("id").to_number<std::int64_t>(), static_cast<std::int64_t>(i + 1));
        }
    }
}

TEST_P(CallThreads, SigtermAnswersTheCallsOnNetworkThreadsAndOnWorkersThenExitsZero) {
    Served served(GetParam(),
                  {"--io-threads", "2", "--worker-threads", "1", "--max-logins-per-request", "8"});
    RawConnection inlineBatch(served.host(), served.port());
    ASSERT_TRUE(inlineBatch.write(loginBatch(8, served.freePassword)));
    ASSERT_TRUE(served.waitForLog(" Login ", 20s)) << served.log();
    RawConnection workerBatch(served.host(), served.port());
    ASSERT_TRUE(workerBatch.write(loginBatch(8, served.freePassword)));
    std::this_thread::sleep_for(100ms);

    ASSERT_EQ(::kill(served.pid(), SIGTERM), 0);
    for (RawConnection* batch : {&inlineBatch, &workerBatch}) {
        const std::string answer = batch->readUntil("\"id\":8", 30s);
        ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
        EXPECT_EQ(json::parse(answer.substr(answer.find("\r\n\r\n") + 4)).as_array().size(), 8u);
        EXPECT_TRUE(batch->waitClosed(10s));
    }
    EXPECT_EQ(waitForExit(*served.server, 30s), 0) << served.log();
}

INSTANTIATE_TEST_SUITE_P(Backends, CallThreads, ::testing::ValuesIn(backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace evolcusto::transporttest
