// The soak: 64 keep-alive loopback connections to the real cost server for a long window (10 minutes by
// default, EVOLCUSTO_SOAK_SECONDS to change it), each sending a fixed mix of calls one after another:
// per 20 calls, 12 GetVoo, 4 GetCusProd (one item, two years), 1 GetEmpresa (one year), 1 SetCusProd
// (30 days) with its DelCustRec, and 1 Login. Reported as counters of one Google Benchmark iteration:
//   errors             answers that were not a JSON-RPC result (or connections lost)
//   calls, calls_per_s everything answered
//   p50/p90/p99/p999/max_ms   latency of one call, request written to answer read, over all calls
//   conn_min / conn_max       calls the least- and the most-served connection got (starvation: min << max)
//   rss_*_mib                 the server's resident memory: idle before the load (idle), under load after a
//                             warm-up of a tenth of the window (start), halfway (mid), at 95 % (end), and
//                             idle again once the load has stopped (after)
//   wal_max_mib               SQLite: the largest size of the database's -wal file at those moments
//   refused                   answers that were a clear refusal: 1007 (database unavailable) or 1008 (busy)
//   wrong                     GetCusProd answers whose result differs from the one read before the load
//                             (the mix writes only CUSTOREC, so every one must be the same)
// BM_Soak/postgres runs the same load on PostgreSQL (EVOLCUSTO_BENCH_PG) and, when EVOLCUSTO_BENCH_PG_CTL
// holds a pg_ctl command line for that cluster (as EVOLCUSTO_TEST_PG_CTL does for the tests), restarts the
// cluster at a third and at two thirds of the window: calls then answer 1007 or are run again, none fails
// otherwise (refused counts them).
// Run: build/bin/evolcusto-bench --benchmark_filter=BM_Soak (results in docs/benchmarks.md).

#include "bench/BenchEnvironment.h"
#include "bench/ServerCalls.h"

#include "tests/support/RpcClient.h"


#include <benchmark/benchmark.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace evolcusto::bench {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace json = boost::json;
using Clock = std::chrono::steady_clock;

constexpr int kConnections = 64;

std::chrono::seconds soakDuration() {
    const char* s = std::getenv("EVOLCUSTO_SOAK_SECONDS");
    const long n = s ? std::strtol(s, nullptr, 10) : 0;
    return std::chrono::seconds(n > 0 ? std::min(n, 3600L) : 600L);
}

// The server's resident set in MiB, from /proc.
double residentMiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

struct Mix {
    std::vector<std::string> bodies; // one cycle, in order
    std::size_t checkedIndex = 0;    // a GetCusProd of the cycle, whose result must never change
    std::string checkedResult;       // its result before the load
};

Mix makeMix(BenchEnvironment& env, const std::string& password) {
    const BenchCases& c = env.cases();
    const auto unit = env.database().query("SELECT SGUNIDADE FROM PRODUTO WHERE CDPRODUTO = ?", {c.item});
    json::array rows;
    for (int d = 1; d <= 30; ++d) {
        char day[16];
        std::snprintf(day, sizeof day, "2026-06-%02d", d);
        rows.push_back(json::array{day});
    }
    const json::value packet{{"fields", json::array{json::object{{"name", "DTCUSTOAP"}, {"type", "datetime"}, {"size", 0}}}},
                             {"rows", rows}};
    const ServerCall voo = getVooCall(c), prod = getCusProdCall(c), empresa = getEmpresaCall(c);
    const std::string setProd = testsupport::rpcRequest(
        "SetCusProd", json::array{packet, c.branch, c.item, "2026-06-01", db::textOr(unit.rows.at(0).at(0), ""), false});
    const std::string delProd = testsupport::rpcRequest("DelCustRec", json::array{c.branch, c.item});
    const std::string login = testsupport::rpcRequest("Login", json::array{env.operatorCode(), password});
    Mix m;
    for (int i = 0; i < 12; ++i)
        m.bodies.push_back(testsupport::rpcRequest(voo.method, voo.params));
    m.checkedIndex = m.bodies.size();
    for (int i = 0; i < 4; ++i)
        m.bodies.push_back(testsupport::rpcRequest(prod.method, prod.params));
    m.bodies.push_back(testsupport::rpcRequest(empresa.method, empresa.params));
    m.bodies.push_back(setProd);
    m.bodies.push_back(delProd);
    m.bodies.push_back(login);
    // Connections start at different places of the cycle, so the heavy calls do not line up.
    return m;
}

struct ConnectionResult {
    std::vector<float> latencyMs;
    std::uint64_t errors = 0, refused = 0, wrong = 0;
    std::string firstError;
};

// The text of an answer's result, from "result": to the end (the id before it differs per call).
std::string resultPart(const std::string& body) {
    const auto at = body.find("\"result\":");
    return at == std::string::npos ? std::string() : body.substr(at);
}

bool isClearRefusal(const std::string& body) {
    return body.find("\"code\":1007") != std::string::npos || body.find("\"code\":1008") != std::string::npos;
}

// The -wal file's size in MiB (0 when there is none: PostgreSQL, or a checkpointed SQLite database).
double walMiB(const std::string& location) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(location + "-wal", ec);
    return ec ? 0 : static_cast<double>(size) / (1024.0 * 1024.0);
}

// Counts one answer (or the failure to get one, `ec`) into `out`: a result, checked when it is the call whose
// result must not change; a clear refusal; anything else an error.
void tally(const Mix& mix, std::size_t at, const beast::error_code& ec, const http::response<http::string_body>& res,
           ConnectionResult& out) {
    const auto note = [&](std::string text) {
        if (out.firstError.empty())
            out.firstError = std::move(text);
    };
    if (ec || res.result() != http::status::ok) {
        ++out.errors;
        note(ec ? ec.message() : res.body().substr(0, 300));
    } else if (isClearRefusal(res.body())) {
        ++out.refused;
    } else if (!isResult(res.body())) {
        ++out.errors;
        note(res.body().substr(0, 300));
    } else if (at == mix.checkedIndex && resultPart(res.body()) != mix.checkedResult) {
        ++out.wrong;
        note("GetCusProd com outro resultado: " + res.body().substr(0, 300));
    }
}

void drive(unsigned short port, const std::string& token, const Mix& mix, std::size_t offset,
           Clock::time_point deadline, ConnectionResult& out) {
    const asio::ip::tcp::endpoint server(asio::ip::make_address("127.0.0.1"), port);
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    try {
        stream.connect(server);
    } catch (const std::exception& e) {
        ++out.errors;
        out.firstError = e.what();
        return;
    }
    beast::flat_buffer buffer;
    out.latencyMs.reserve(1 << 20);
    for (std::size_t i = offset; Clock::now() < deadline; ++i) {
        http::request<http::string_body> req{http::verb::post, testsupport::kEndpoint, 11};
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::content_type, "application/json");
        req.set(http::field::authorization, "Bearer " + token);
        req.body() = mix.bodies[i % mix.bodies.size()];
        req.prepare_payload();
        http::response<http::string_body> res;
        const auto t0 = Clock::now();
        beast::error_code ec;
        stream.expires_after(std::chrono::seconds(60));
        http::write(stream, req, ec);
        if (!ec)
            http::read(stream, buffer, res, ec);
        out.latencyMs.push_back(std::chrono::duration<float, std::milli>(Clock::now() - t0).count());
        tally(mix, i % mix.bodies.size(), ec, res, out);
        if (ec) { // the connection is gone: a new one, unless the server is gone too
            beast::error_code closed;
            stream.socket().close(closed);
            buffer.clear();
            stream.connect(server, closed);
            if (closed)
                return;
        }
    }
}

double percentile(const std::vector<float>& sorted, double p) {
    if (sorted.empty())
        return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

// Runs EVOLCUSTO_BENCH_PG_CTL with `action` appended; false when it is not set or fails.
bool controlCluster(const char* action) {
    const char* command = std::getenv("EVOLCUSTO_BENCH_PG_CTL");
    if (!command || !*command)
        return false;
    return std::system((std::string(command) + " " + action + " >/dev/null 2>&1").c_str()) == 0;
}

// Restarts of PostgreSQL break the environment's own connection as well: it is made again now, while the process
// lives, for the clean-up at exit (no connection can be made once exit has begun: OpenSSL is gone by then).
// The first use finds it broken, the second makes it again.
void reconnect(db::Database& db) {
    try {
        db.query("SELECT 1");
    } catch (const db::ConnectionLostError&) {
        db.query("SELECT 1");
    }
}

void BM_Soak(benchmark::State& state, Backend backend) {
    try {
        if (backend == Backend::Postgres && !std::getenv("EVOLCUSTO_BENCH_PG")) {
            state.SkipWithError("EVOLCUSTO_BENCH_PG is not set");
            return;
        }
        auto& env = BenchEnvironment::get(backend);
        Mix mix = makeMix(env, env.password());
        {
            testsupport::RpcClient reference("127.0.0.1", env.port());
            reference.setToken(env.token());
            mix.checkedResult = resultPart(
                reference.post(mix.bodies[mix.checkedIndex]).body);
            if (mix.checkedResult.empty())
                throw std::runtime_error("GetCusProd de referência falhou");
        }
        const bool restarts = backend == Backend::Postgres && std::getenv("EVOLCUSTO_BENCH_PG_CTL");
        const auto duration = soakDuration();
        for (auto _ : state) {
            std::vector<ConnectionResult> results(kConnections);
            const double rssIdle = residentMiB(env.serverPid());
            const auto start = Clock::now();
            const auto deadline = start + duration;
            std::vector<std::thread> threads;
            threads.reserve(kConnections);
            for (int i = 0; i < kConnections; ++i)
                threads.emplace_back(drive, env.port(), env.token(), std::cref(mix),
                                     static_cast<std::size_t>(i) * 7, deadline, std::ref(results[i]));
            // Under load: after a warm-up (a tenth of the window), halfway, and just before the end; on
            // PostgreSQL with a cluster to control, a restart at a third and at two thirds.
            double walMax = 0;
            const auto sample = [&] {
                walMax = std::max(walMax, walMiB(env.databaseLocation()));
                return residentMiB(env.serverPid());
            };
            int restarted = 0;
            const auto restartAt = [&](Clock::time_point when) {
                std::this_thread::sleep_until(when);
                if (restarts && controlCluster("restart -m fast"))
                    ++restarted;
            };
            std::this_thread::sleep_until(start + duration / 10);
            const double rssWarm = sample();
            restartAt(start + duration / 3);
            std::this_thread::sleep_until(start + duration / 2);
            const double rssMid = sample();
            restartAt(start + duration * 2 / 3);
            std::this_thread::sleep_until(start + duration * 19 / 20);
            const double rssEnd = sample();
            for (auto& t : threads)
                t.join();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            reconnect(env.database());
            const double rssAfter = residentMiB(env.serverPid());
            state.SetIterationTime(seconds);

            std::vector<float> all;
            std::uint64_t errors = 0, refused = 0, wrong = 0, least = UINT64_MAX, most = 0;
            std::string firstError;
            for (const auto& r : results) {
                all.insert(all.end(), r.latencyMs.begin(), r.latencyMs.end());
                errors += r.errors;
                refused += r.refused;
                wrong += r.wrong;
                least = std::min<std::uint64_t>(least, r.latencyMs.size());
                most = std::max<std::uint64_t>(most, r.latencyMs.size());
                if (firstError.empty())
                    firstError = r.firstError;
            }
            std::sort(all.begin(), all.end());
            state.counters["calls"] = static_cast<double>(all.size());
            state.counters["calls_per_s"] = static_cast<double>(all.size()) / seconds;
            state.counters["errors"] = static_cast<double>(errors);
            state.counters["refused"] = static_cast<double>(refused);
            state.counters["wrong"] = static_cast<double>(wrong);
            state.counters["restarts"] = restarted;
            state.counters["wal_max_mib"] = walMax;
            state.counters["p50_ms"] = percentile(all, 0.50);
            state.counters["p90_ms"] = percentile(all, 0.90);
            state.counters["p99_ms"] = percentile(all, 0.99);
            state.counters["p999_ms"] = percentile(all, 0.999);
            state.counters["max_ms"] = all.empty() ? 0 : all.back();
            state.counters["conn_min"] = static_cast<double>(least);
            state.counters["conn_max"] = static_cast<double>(most);
            state.counters["rss_idle_mib"] = rssIdle;
            state.counters["rss_start_mib"] = rssWarm;
            state.counters["rss_mid_mib"] = rssMid;
            state.counters["rss_end_mib"] = rssEnd;
            state.counters["rss_after_mib"] = rssAfter;
            if (errors > 0 || wrong > 0)
                state.SkipWithError(("soak errors; first: " + firstError).c_str());
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_Soak, sqlite, Backend::SQLite)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Soak, postgres, Backend::Postgres)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace evolcusto::bench
