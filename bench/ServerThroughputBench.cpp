// Calls per second on 16 and 64 keep-alive loopback connections to the real cost server, through the same
// load client as the echo (EchoBench.cpp), which is GetVoo's ceiling; GetCusProd's is what its reads alone
// allow on the server's worker count of threads (ReadBaselineBench.cpp). Each runs right beside what it is
// compared with.
#include "bench/LoadBench.h"
#include "bench/Registry.h"

#include "tests/support/RpcClient.h"

#include <benchmark/benchmark.h>

namespace evolcusto::bench {

void registerEchoThroughput(Method m, int connections);

namespace {

void BM_ServerCalls(benchmark::State& state, Method m, Backend backend) {
    try {
        if (backend == Backend::Postgres && !std::getenv("EVOLCUSTO_BENCH_PG"))
            return state.SkipWithError("EVOLCUSTO_BENCH_PG is not set");
        auto& env = BenchEnvironment::get(backend);
        const Period& period = benchPeriods().back();
        testsupport::RpcClient connection("127.0.0.1", env.port());
        connection.setToken(env.token());
        const ServerCall call = callOf(m, env.cases(), period.from, period.to, env.operatorCode(), connection);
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

void registerServerThroughput(Method m, Backend backend, int connections) {
    const std::string name = std::string("BM_ServerCalls_") + methodName(m) + "/" + backendName(backend);
    benchmark::RegisterBenchmark(name.c_str(),
                                 [m, backend](benchmark::State& s) { BM_ServerCalls(s, m, backend); })
        ->ArgName("conns")
        ->Arg(connections)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

void registerThroughputBenchmarks() {
    for (const int connections : {16, 64}) {
        registerEchoThroughput(Method::GetVoo, connections);
        for (const Backend b : {Backend::SQLite, Backend::Postgres})
            registerServerThroughput(Method::GetVoo, b, connections);
        registerEchoThroughput(Method::GetCusProd, connections);
        for (const Backend b : {Backend::SQLite, Backend::Postgres}) {
            registerServerThroughput(Method::GetCusProd, b, connections);
            if (connections == 64)
                registerReadThroughput(b);
        }
    }
}

} // namespace evolcusto::bench
