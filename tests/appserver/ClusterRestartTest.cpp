// The PostgreSQL cluster itself restarted, or stopped for a while, under a running server: run alone
// (RUN_SERIAL), since every other test's database goes down with it, and only where .ci/run says how to
// control the cluster (EVOLCUSTO_TEST_PG_CTL). The server answers 1007 in words while the cluster is down,
// /health says 503, and both come back on their own once it is up.

#include "tests/appserver/ServerFixture.h"

#include "tests/support/PostgresTrouble.h"
#include "tests/support/SampleDatabase.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <thread>

namespace evolcusto::transporttest {
namespace {

using testsupport::errorCode;

namespace json = boost::json;
namespace http = boost::beast::http;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

json::array costParams() {
    return {"1010010001", "2025-01-01", "2025-01-28", "0001"};
}
unsigned healthStatus(testsupport::RpcClient& c) {
    return c.send(http::verb::get, "/health", "").status;
}

// Starts the cluster again however the test ends.
struct Stopped {
    Stopped() { testsupport::controlCluster("stop -m fast"); }
    ~Stopped() { start(); }
    void start() {
        if (!started)
            testsupport::controlCluster("start");
        started = true;
    }
    bool started = false;
};

class ClusterRestart : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::postgresAdminLocation().empty() || !testsupport::clusterControlAvailable())
            GTEST_SKIP() << "EVOLCUSTO_TEST_PG and EVOLCUSTO_TEST_PG_CTL are not both set";
        served = std::make_unique<Served>("postgres", std::vector<std::string>{"--io-threads", "2", "--worker-threads", "2"});
        c = served->client();
        probe = served->client();
        c->login(kFreeOperator, served->freePassword);
        expected = json::serialize(c->result("GetCusProd", costParams()));
    }
    void expectServing() {
        for (int i = 0; i < 6; ++i) {
            const json::value r = c->call("GetCusProd", costParams());
            ASSERT_EQ(errorCode(r), 0) << json::serialize(r);
            EXPECT_EQ(json::serialize(r.at("result")), expected);
        }
        EXPECT_EQ(healthStatus(*probe), 200u);
        EXPECT_NO_THROW(served->client()->login(kBoundOperator, served->boundPassword));
    }

    std::unique_ptr<Served> served;
    std::unique_ptr<testsupport::RpcClient> c, probe;
    std::string expected;
};

TEST_F(ClusterRestart, ARestartOfASecondGoesUnnoticed) {
    testsupport::controlCluster("restart -m fast");
    expectServing();
}

TEST_F(ClusterRestart, AStoppedClusterIsAnsweredInWordsUntilItIsBack) {
    {
        Stopped stopped;
        const auto until = Clock::now() + 3s;
        while (Clock::now() < until) {
            const json::value r = c->call("GetCusProd", costParams());
            ASSERT_EQ(errorCode(r), 1007) << json::serialize(r);
            EXPECT_EQ(healthStatus(*probe), 503u);
            std::this_thread::sleep_for(200ms);
        }
        stopped.start();
        const auto start = Clock::now();
        while (healthStatus(*probe) != 200 && Clock::now() - start < 10s)
            std::this_thread::sleep_for(50ms);
        EXPECT_LT(Clock::now() - start, 5s);
    }
    expectServing();
}

} // namespace
} // namespace evolcusto::transporttest
