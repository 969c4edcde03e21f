// One method call at a time over one keep-alive loopback connection to the real cost server: the full
// round trip a client waits for (request written, server reads, computes and writes the packet, answer
// read). Compare each with its read-only baseline in ReadBaselineBench.cpp.
#include "bench/BenchEnvironment.h"
#include "bench/RpcConnection.h"
#include "bench/ServerCalls.h"

#include <benchmark/benchmark.h>

#include <boost/json/serialize.hpp>

#include <functional>

namespace evolcusto::bench {
namespace {

namespace json = boost::json;

using CallMaker = std::function<ServerCall(BenchEnvironment&, RpcConnection&)>;

void measureCall(benchmark::State& state, const CallMaker& make) {
    try {
        auto& env = BenchEnvironment::get();
        RpcConnection connection("127.0.0.1", env.port());
        connection.setToken(env.token());
        const ServerCall call = make(env, connection);
        const std::string request = rpcRequest(call.method, call.params);

        // One checked call first: a wrong case (an error, an empty packet) would time the wrong thing.
        const json::value first = connection.call(call.method, call.params);
        const auto& rows = first.as_object().at("rows").as_array();
        if (rows.empty())
            return state.SkipWithError((call.method + " answered no rows for the bench case").c_str());

        std::size_t bytes = 0;
        for (auto _ : state) {
            const std::string body = connection.post(request);
            if (!isResult(body))
                return state.SkipWithError((call.method + ": " + body.substr(0, 300)).c_str());
            bytes = body.size();
            benchmark::DoNotOptimize(body.data());
        }
        // The Set methods keep what they answered under this session: leave the bench database as found.
        if (call.method.rfind("Set", 0) == 0)
            connection.call("DelCustRec", json::array{env.cases().branch, "0000000000"});
        state.counters["rows"] = static_cast<double>(rows.size());
        state.counters["answer_bytes"] = static_cast<double>(bytes);
        state.counters["request_bytes"] = static_cast<double>(request.size());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_Call_GetCusProd(benchmark::State& state) {
    measureCall(state, [](BenchEnvironment& env, RpcConnection&) { return getCusProdCall(env.cases()); });
}

void BM_Call_SetCustoReceita(benchmark::State& state) {
    measureCall(state, [](BenchEnvironment& env, RpcConnection& connection) {
        return setCustoReceitaCall(env.cases(), env.operatorCode(), connection);
    });
}

void BM_Call_GetEmpresa(benchmark::State& state) {
    measureCall(state, [](BenchEnvironment& env, RpcConnection&) { return getEmpresaCall(env.cases()); });
}

void BM_Call_GetVoo(benchmark::State& state) {
    measureCall(state, [](BenchEnvironment& env, RpcConnection&) { return getVooCall(env.cases()); });
}

} // namespace

BENCHMARK(BM_Call_GetCusProd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Call_SetCustoReceita)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Call_GetEmpresa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Call_GetVoo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace evolcusto::bench
