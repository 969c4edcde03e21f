// One method call at a time over one keep-alive loopback connection to the real cost server: the full
// round trip a client waits for (request written, server reads, computes and writes the packet, answer
// read). Compare each with its read-only baseline in ReadBaselineBench.cpp.
#include "bench/BenchEnvironment.h"
#include "bench/ServerCalls.h"

#include <benchmark/benchmark.h>

#include <boost/json/serialize.hpp>

#include <functional>

namespace evolcusto::bench {
namespace {

namespace json = boost::json;

using CallMaker = std::function<ServerCall(BenchEnvironment&, testsupport::RpcClient&)>;

void measureCall(benchmark::State& state, const CallMaker& make) {
    try {
        auto& env = BenchEnvironment::get();
        testsupport::RpcClient connection("127.0.0.1", env.port());
        connection.setToken(env.token());
        const ServerCall call = make(env, connection);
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

void BM_Call_GetCusProd(benchmark::State& state) {
    measureCall(state,
                [](BenchEnvironment& env, testsupport::RpcClient&) { return getCusProdCall(env.cases()); });
}

void BM_Call_SetCustoReceita(benchmark::State& state) {
    measureCall(state, [](BenchEnvironment& env, testsupport::RpcClient& connection) {
        return setCustoReceitaCall(env.cases(), env.operatorCode(), connection);
    });
}

void BM_Call_GetEmpresa(benchmark::State& state) {
    measureCall(state,
                [](BenchEnvironment& env, testsupport::RpcClient&) { return getEmpresaCall(env.cases()); });
}

void BM_Call_GetVoo(benchmark::State& state) {
    measureCall(state,
                [](BenchEnvironment& env, testsupport::RpcClient&) { return getVooCall(env.cases()); });
}

} // namespace

BENCHMARK(BM_Call_GetCusProd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Call_SetCustoReceita)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Call_GetEmpresa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Call_GetVoo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace evolcusto::bench
