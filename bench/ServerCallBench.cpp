// One method call at a time over one keep-alive loopback connection to the real cost server: the full
// round trip a client waits for (request written, server reads, computes and writes the packet, answer
// read). Each runs right after what it is compared with: a bare echo round trip of the same request and
// answer sizes (EchoServer.h) and the method's own reads (ReadBaselineBench.cpp), plus SetCustoReceita's
// write, so that the summary's ratio call / (reads + write + echo) comes from one run side by side.
//
// Names: BM_Echo_METHOD/PERIOD, BM_Reads_METHOD/BACKEND/PERIOD, BM_Writes_SetCustoReceita/BACKEND/PERIOD,
// BM_Call_METHOD/BACKEND/PERIOD; PERIOD is 1m, 1y or 2y ending on the bench sample's last day ("all" for
// GetVoo, which has none).
#include "bench/Registry.h"

#include <benchmark/benchmark.h>

#include <boost/json/serialize.hpp>

#include <cstdlib>
#include <map>
#include <mutex>

namespace evolcusto::bench {

namespace json = boost::json;

namespace {

const Period kNoPeriod{"all", "", ""};

std::string caseName(const char* family, Method m, const char* backend, const Period& p) {
    std::string name = std::string("BM_") + family + "_" + methodName(m);
    if (backend)
        name += std::string("/") + backend;
    return name + "/" + p.label;
}

bool skipWithoutPostgres(benchmark::State& state, Backend backend) {
    if (backend == Backend::Postgres && !std::getenv("EVOLCUSTO_BENCH_PG")) {
        state.SkipWithError("EVOLCUSTO_BENCH_PG is not set");
        return true;
    }
    return false;
}

void measureCall(benchmark::State& state, Method m, Backend backend, const Period& period) {
    try {
        if (skipWithoutPostgres(state, backend))
            return;
        auto& env = BenchEnvironment::get(backend);
        testsupport::RpcClient connection("127.0.0.1", env.port());
        connection.setToken(env.token());
        const ServerCall call = callOf(m, env.cases(), period.from, period.to, env.operatorCode(), connection);
        const std::string request = testsupport::rpcRequest(call.method, call.params);

        // One checked call first: a wrong case (an error, an empty packet) would time the wrong thing.
        const json::value first = connection.result(call.method, call.params);
        const auto& rows = first.as_object().at("rows").as_array();
        if (rows.empty())
            return state.SkipWithError((call.method + " answered no rows for the bench case").c_str());

        std::size_t bytes = 0;
        for (auto _ : state) {
            const testsupport::HttpReply reply = connection.post(request);
            if (reply.status != 200 || !isResult(reply.body))
                return state.SkipWithError(
                    (call.method + ": HTTP " + std::to_string(reply.status) + " " + reply.body.substr(0, 300))
                        .c_str());
            bytes = reply.body.size();
            benchmark::DoNotOptimize(reply.body.data());
        }
        // The Set methods keep what they answered under this session: leave the bench database as found.
        if (call.method.rfind("Set", 0) == 0)
            connection.result("DelCustRec", json::array{env.cases().branch, "0000000000"});
        state.counters["rows"] = static_cast<double>(rows.size());
        state.counters["answer_bytes"] = static_cast<double>(bytes);
        state.counters["request_bytes"] = static_cast<double>(request.size());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void measureEcho(benchmark::State& state, Method m, const Period& period) {
    try {
        auto& env = BenchEnvironment::get();
        const CallSizes sizes = realSizes(m, period);
        testsupport::RpcClient cost("127.0.0.1", env.port());
        cost.setToken(env.token());
        const ServerCall call = callOf(m, env.cases(), period.from, period.to, env.operatorCode(), cost);
        // The real request (same bytes, same headers) to the echo, answered with the real answer's size.
        testsupport::RpcClient connection("127.0.0.1", sharedEchoServer().port());
        connection.setToken(env.token());
        const std::string request = testsupport::rpcRequest(call.method, call.params);
        const std::string target = echoTarget(sizes.answerBytes);
        for (auto _ : state) {
            const testsupport::HttpReply reply = connection.send(boost::beast::http::verb::post, target, request);
            if (reply.status != 200 || reply.body.size() != sizes.answerBytes)
                return state.SkipWithError("the echo answered the wrong size");
            benchmark::DoNotOptimize(reply.body.data());
        }
        if (call.method.rfind("Set", 0) == 0)
            cost.result("DelCustRec", json::array{env.cases().branch, "0000000000"});
        state.counters["answer_bytes"] = static_cast<double>(sizes.answerBytes);
        state.counters["request_bytes"] = static_cast<double>(request.size());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void measureReads(benchmark::State& state, Method m, Backend backend, const Period& period) {
    try {
        if (skipWithoutPostgres(state, backend))
            return;
        auto& env = BenchEnvironment::get(backend);
        std::size_t rows = 0;
        for (auto _ : state) {
            rows = readsOf(m, env.database(), env.cases(), period.from, period.to);
            benchmark::DoNotOptimize(rows);
        }
        state.counters["rows_read"] = static_cast<double>(rows);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void measureWrite(benchmark::State& state, Backend backend, const Period& period) {
    try {
        if (skipWithoutPostgres(state, backend))
            return;
        auto& env = BenchEnvironment::get(backend);
        std::size_t rows = 0;
        for (auto _ : state) {
            rows = writeOfSetCustoReceita(env.database(), env.cases(), period.from, period.to);
            benchmark::DoNotOptimize(rows);
        }
        clearBaselineWrites(env.database(), env.cases());
        state.counters["rows_written"] = static_cast<double>(rows);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void registerCase(Method m, Backend backend, const Period& period) {
    const char* b = backendName(backend);
    if (backend == Backend::SQLite)
        benchmark::RegisterBenchmark(caseName("Echo", m, nullptr, period).c_str(),
                                     [m, period](benchmark::State& s) { measureEcho(s, m, period); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark(caseName("Reads", m, b, period).c_str(), [m, backend, period](benchmark::State& s) {
        measureReads(s, m, backend, period);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    if (m == Method::SetCustoReceita)
        benchmark::RegisterBenchmark(caseName("Writes", m, b, period).c_str(),
                                     [backend, period](benchmark::State& s) { measureWrite(s, backend, period); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::RegisterBenchmark(caseName("Call", m, b, period).c_str(), [m, backend, period](benchmark::State& s) {
        measureCall(s, m, backend, period);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

CallSizes realSizes(Method m, const Period& period) {
    static std::mutex mutex;
    static std::map<std::pair<Method, std::string>, CallSizes> known;
    std::lock_guard lock(mutex);
    auto [it, fresh] = known.try_emplace({m, period.label});
    if (fresh) {
        try {
            auto& env = BenchEnvironment::get();
            testsupport::RpcClient connection("127.0.0.1", env.port());
            connection.setToken(env.token());
            const ServerCall call = callOf(m, env.cases(), period.from, period.to, env.operatorCode(), connection);
            const std::string request = testsupport::rpcRequest(call.method, call.params);
            const testsupport::HttpReply reply = connection.post(request);
            if (reply.status != 200 || !isResult(reply.body))
                throw std::runtime_error(call.method + ": " + reply.body.substr(0, 300));
            if (call.method.rfind("Set", 0) == 0)
                connection.result("DelCustRec", json::array{env.cases().branch, "0000000000"});
            it->second = {request.size(), reply.body.size()};
        } catch (...) {
            known.erase(it);
            throw;
        }
    }
    return it->second;
}

void registerCallBenchmarks() {
    for (const Backend backend : {Backend::SQLite, Backend::Postgres}) {
        for (const Method m : costMethods())
            for (const Period& p : benchPeriods())
                registerCase(m, backend, p);
        registerCase(Method::GetVoo, backend, kNoPeriod);
    }
}

} // namespace evolcusto::bench
