// The ceiling for the cost server's throughput: the same load client against a bare Beast echo server
// with the same I/O threads, sending the real request of a method and answered with a body of the real
// answer's size (both measured from the real server at start-up).
#include "bench/LoadBench.h"
#include "bench/Registry.h"

#include "tests/support/RpcClient.h"

#include <memory>
#include <string>

namespace evolcusto::bench {

EchoServer& sharedEchoServer() {
    static EchoServer server(serverIoThreads());
    return server;
}

std::string echoTarget(std::size_t bytes) {
    return "/echo/" + std::to_string(bytes);
}

namespace {

void BM_EchoCalls(benchmark::State& state, Method m) {
    try {
        auto& env = BenchEnvironment::get();
        const Period& period = benchPeriods().back();
        testsupport::RpcClient connection("127.0.0.1", env.port());
        connection.setToken(env.token());
        const ServerCall call = callOf(m, env.cases(), period.from, period.to, env.operatorCode(), connection);
        const CallSizes sizes = realSizes(m, period);
        LoadSpec plan;
        plan.port = sharedEchoServer().port();
        plan.target = echoTarget(sizes.answerBytes);
        plan.authorization = "Bearer " + env.token();
        plan.connections = static_cast<int>(state.range(0));
        plan.body = testsupport::rpcRequest(call.method, call.params);
        const std::size_t expected = sizes.answerBytes;
        plan.accept = [expected](const std::string& body) { return body.size() == expected; };
        measureLoad(state, std::move(plan));
        state.counters["request_bytes"] = static_cast<double>(sizes.requestBytes);
        state.counters["answer_bytes"] = static_cast<double>(sizes.answerBytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

void registerEchoThroughput(Method m, int connections) {
    const std::string name = std::string("BM_EchoCalls_") + methodName(m);
    benchmark::RegisterBenchmark(name.c_str(), [m](benchmark::State& s) { BM_EchoCalls(s, m); })
        ->ArgName("conns")
        ->Arg(connections)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}

} // namespace evolcusto::bench
