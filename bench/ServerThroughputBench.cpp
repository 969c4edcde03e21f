// Calls per second on 16 and 64 keep-alive loopback connections to the real cost server, through the same
// load client as BM_EchoCalls (EchoBench.cpp), which is the ceiling these are compared with.
#include "bench/BenchEnvironment.h"
#include "bench/LoadBench.h"
#include "bench/ServerCalls.h"
#include "tests/support/RpcClient.h"

#include <benchmark/benchmark.h>

namespace evolcusto::bench {
namespace {

void measureServerLoad(benchmark::State& state, ServerCall (*make)(const BenchCases&)) {
    try {
        auto& env = BenchEnvironment::get();
        const ServerCall call = make(env.cases());
        LoadSpec plan;
        plan.port = env.port();
        plan.target = testsupport::kEndpoint;
        plan.authorization = "Bearer " + env.token();
        plan.connections = static_cast<int>(state.range(0));
        plan.body = testsupport::rpcRequest(call.method, call.params);
        plan.accept = isResult;
        measureLoad(state, std::move(plan));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_ServerCalls_GetVoo(benchmark::State& state) {
    measureServerLoad(state, getVooCall);
}
void BM_ServerCalls_GetCusProd(benchmark::State& state) {
    measureServerLoad(state, getCusProdCall);
}

// Both methods run on 16 and 64 connections, three timed windows each.
void onTheLoadConnections(benchmark::internal::Benchmark* b) {
    b->ArgName("conns")->Arg(16)->Arg(64)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ServerCalls_GetVoo)->Apply(onTheLoadConnections);
BENCHMARK(BM_ServerCalls_GetCusProd)->Apply(onTheLoadConnections);

} // namespace evolcusto::bench
