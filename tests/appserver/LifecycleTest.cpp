// The server process as a whole: start-up refusals with their exit codes, a graceful stop that still
// answers the call in flight, and a call log that never holds a secret.

#include "tests/appserver/ServerFixture.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace evolcusto::transporttest {
namespace {

namespace json = boost::json;
using namespace std::chrono_literals;

TEST(ServerStart, BadSettingsAndDatabasesAreRefusedWithAClearMessage) {
    testsupport::TempDir files;
    const std::string key = files.write("token.key", std::string(32, 'k'));
    const std::string shortKey = files.write("short.key", "only sixteen....");
    const std::string openKey = files.write("open.key", std::string(32, 'k'));
    ::chmod(openKey.c_str(), 0644); // whoever reads it can sign a token for any operator
    testsupport::SampleDatabase database("sqlite");
    const std::string& sample = database.location();
    auto config = [&](const std::string& name, const std::string& text) { return files.write(name, text); };

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {"no database", {"--token-key-file", key}, 2, "--database"},
        {"no key", {"--database", sample}, 2, "token_key_file"},
        {"missing key file",
         {"--database", sample, "--token-key-file", files.file("none.key")},
         2,
         "none.key"},
        {"short key", {"--database", sample, "--token-key-file", shortKey}, 2, "32 bytes"},
        {"key others may read", {"--database", sample, "--token-key-file", openKey}, 2, "chmod 600"},
        {"unknown option", {"--database", sample, "--token-key-file", key, "--port", "1"}, 2, "\"port\""},
        {"unknown config key",
         {"--database", sample, "--config", config("a.conf", "token_key_file = " + key + "\nthreads = 4\n")},
         2,
         "\"threads\""},
        {"bad number",
         {"--database", sample, "--token-key-file", key, "--session-seconds", "12h"},
         2,
         "session_seconds"},
        {"zero workers",
         {"--database", sample, "--config",
          config("b.conf", "token_key_file = " + key + "\nworker_threads = 0\n")},
         2,
         "worker_threads"},
        {"line without value",
         {"--database", sample, "--config", config("c.conf", "token_key_file\n")},
         2,
         "c.conf:1"},
        {"missing config", {"--database", sample, "--config", files.file("none.conf")}, 2, "none.conf"},
        {"bad listen", {"--database", sample, "--token-key-file", key, "--listen", "127.0.0.1"}, 2, "listen"},
        {"missing database",
         {"--database", files.file("none.db"), "--token-key-file", key},
         1,
         "banco de dados"},
        {"not our database", {"--database", key, "--token-key-file", key}, 1, "banco de dados"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ProcessOptions options;
        options.timeout = 30s;
        const testsupport::ProcessResult r =
            testsupport::runProcess(testsupport::serverPath(), c.args, options);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, ""); // nothing that looks like a listening line
    }
}

// The parameter is a backend name, handed to Served, so each test below runs once per backend.
class Lifecycle : public ::testing::TestWithParam<std::string> {};

// The signal arrives while the batch is running: the client must still get all eight answers, then
// see its connection closed, and the process must exit with 0 and leave its port closed.
TEST_P(Lifecycle, SigtermLetsTheCallInFlightFinishThenExitsZero) {
    // Eight logins in one batch (allowed here; one per request by default) keep the single worker busy for
    // a while (each hashes a password).
    Served served(GetParam(), {"--worker-threads", "1", "--max-logins-per-request", "8"});
    json::array batch;
    for (int i = 1; i <= 8; ++i)
        batch.push_back(json::object{{"jsonrpc", "2.0"},
                                     {"id", i},
                                     {"method", "Login"},
                                     {"params", json::array{kFreeOperator, served.freePassword}}});
    RawConnection raw(served.host(), served.port());
    ASSERT_TRUE(raw.write(httpPost(json::serialize(batch))));
    // A Login line in the log proves that the server has begun the batch. Without this wait the
    // signal could arrive before the request was read, and the test would no longer cover a call
    // in flight.
    ASSERT_TRUE(served.waitForLog(" Login ", 20s)) << served.log();

    ASSERT_EQ(::kill(served.pid(), SIGTERM), 0);
    // Ids run from 1 to 8, so this marker matches the last login's answer and no other.
    const std::string answer = raw.readUntil("\"id\":8", 30s);
    ASSERT_NE(answer.find("HTTP/1.1 200 OK"), std::string::npos) << answer;
    // The body starts four characters after the start of the blank line that ends the headers.
    const json::array replies = json::parse(answer.substr(answer.find("\r\n\r\n") + 4)).as_array();
    ASSERT_EQ(replies.size(), 8u);
    for (const auto& r : replies)
        EXPECT_TRUE(r.at("result").at("token").is_string());
    EXPECT_TRUE(raw.waitClosed(10s)); // no further requests on a stopping server

    EXPECT_EQ(waitForExit(*served.server, 30s), 0) << served.log();
    // The error-code overload of connect reports a refusal in ec instead of throwing. The probe
    // comes after the exit check, so it tests the port once the process has gone.
    boost::system::error_code ec;
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket probe(ioc);
    probe.connect({boost::asio::ip::make_address(served.host()), served.port()}, ec);
    EXPECT_TRUE(ec) << "still accepting after the stop";
}

// Covers two ways of being idle: a logged-in connection between requests and one stopped in the
// middle of its headers. It sends SIGINT where the other tests send SIGTERM, so both signals are
// shown to end in exit code 0.
TEST_P(Lifecycle, IdleConnectionsDoNotHoldTheStopBack) {
    Served served(GetParam());
    auto idle = served.client();
    idle->login(kFreeOperator, served.freePassword); // a kept-alive connection, now waiting
    RawConnection half(served.host(), served.port());
    ASSERT_TRUE(half.write("POST /rpc/Vtr51400.rdmEvolCusto HTTP/1.1\r\nHost:"));
    ASSERT_EQ(::kill(served.pid(), SIGINT), 0);
    EXPECT_EQ(waitForExit(*served.server, 10s), 0) << served.log();
}

TEST_P(Lifecycle, IdleConnectionsOnEveryNetworkThreadAreClosedByTheStop) {
    // Three network threads, two connections each: every one answered on its own connection, then left
    // idle. A stop must reach the connections of every thread and every thread must end, its own
    // connections or none.
    Served served(GetParam(), {"--io-threads", "3"});
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 6; ++i) {
        auto& c = idle.emplace_back(std::make_unique<RawConnection>(served.host(), served.port()));
        // Ids 100 to 105 differ per connection, so an answer sent to the wrong one fails the check
        // below. The comma searched for after the id makes it match as a whole number.
        const std::string id = std::to_string(100 + i);
        ASSERT_TRUE(c->write(httpPost(R"({"jsonrpc":"2.0","id":)" + id +
                                      R"(,"method":"GetVoo","params":["T","0001","0001"]})")));
        const std::string answer = c->readUntil("}}", 10s); // the end of the error answer (no token)
        ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
        ASSERT_NE(answer.find(R"("id":)" + id + ","), std::string::npos) << answer;
    }
    ASSERT_EQ(::kill(served.pid(), SIGTERM), 0);
    // Each connection must see its own close, so a single network thread that left its connections
    // open would show up here.
    for (auto& c : idle)
        EXPECT_TRUE(c->waitClosed(10s)) << c->received();
    EXPECT_EQ(waitForExit(*served.server, 10s), 0) << served.log();
}

// Makes five calls in a fixed order: a good login, a call with its token, a login with a wrong
// password, a body that is not JSON and a call with an empty token. The log must list the same
// five in that order, without the token or either password.
TEST_P(Lifecycle, TheCallLogHasOneLinePerCallAndNoSecrets) {
    Served served(GetParam());
    auto c = served.client();
    const std::string token = c->login(kFreeOperator, served.freePassword).token;
    c->call("GetVoo", {"T", "0001", "0001"});
    c->call("Login", {kFreeOperator, "senha-errada-123"});
    c->post("{broken");
    c->setToken("");
    c->call("GetVoo", {"T", "0001", "0001"});
    // Group 1 is the method and group 2 the outcome; text after a colon is accepted but not
    // compared. For example, "2025-01-02T03:04:05.678Z GetVoo 1.2ms ok" gives the pair GetVoo and
    // ok.
    const std::regex line(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (\S+) \d+\.\dms (ok|erro -?\d+)(: .*)?$)");
    // Lines of any other shape are skipped, so other server output does not count as a call.
    auto callsIn = [&](const std::string& log) {
        std::vector<std::pair<std::string, std::string>> calls;
        std::istringstream in(log);
        for (std::string l; std::getline(in, l);) {
            std::smatch m;
            if (std::regex_match(l, m, line))
                calls.emplace_back(m[1], m[2]);
        }
        return calls;
    };
    // The broken body yields no method name, hence "-" with JSON-RPC's parse error -32700. A wrong
    // password and an empty token both give 1002.
    const std::vector<std::pair<std::string, std::string>> expected = {{"Login", "ok"},
                                                                       {"GetVoo", "ok"},
                                                                       {"Login", "erro 1002"},
                                                                       {"-", "erro -32700"},
                                                                       {"GetVoo", "erro 1002"}};
    // A call's line is written after its answer has gone out, and reaches the test through the reader of
    // the server's stderr: wait for the last one rather than assume it is there.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // If the lines do not arrive within ten seconds the loop just ends, and the comparison at the
    // end fails and prints the log.
    while (callsIn(served.log()).size() < expected.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);

    const std::string log = served.log();
    EXPECT_EQ(log.find(token), std::string::npos);
    // Searches for the part before the token's first dot, since a shortened token in the log would
    // slip past the search for the whole one.
    EXPECT_EQ(log.find(token.substr(0, token.find('.'))), std::string::npos); // not even the claims
    EXPECT_EQ(log.find(served.freePassword), std::string::npos);
    EXPECT_EQ(log.find("senha-errada-123"), std::string::npos);

    const auto calls = callsIn(log);
    // Comparing whole lists catches a missing, repeated or reordered line as well as a wrong
    // outcome.
    EXPECT_EQ(calls, expected) << log;
}

// The backend name becomes the test name's suffix, so GoogleTest needs it to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, Lifecycle, ::testing::ValuesIn(backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace evolcusto::transporttest
