// The ceiling for the cost server's throughput: the same load client against a bare Beast echo server
// with the same I/O threads, on bodies the size of the cost server's answers.
#include "bench/EchoServer.h"
#include "bench/LoadBench.h"

#include <memory>
#include <string>

namespace evolcusto::bench {
namespace {

EchoServer& echoServer() {
    static EchoServer server(kServerIoThreads);
    return server;
}

/// A JSON document of about `bytes` bytes shaped like a packet (a fields array and rows of values), so
/// that the bytes moved are those of a real answer.
std::string packetLikeBody(std::size_t bytes) {
    std::string body =
        R"({"jsonrpc":"2.0","id":1,"result":{"fields":[{"name":"DTCUSTOAP","type":"datetime","size":0}],"rows":[)";
    const std::string row = R"(["2025-01-01",12.3456789,12.3456789,12.3456789,12.3456789],)";
    while (body.size() + row.size() + 3 < bytes)
        body += row;
    if (body.back() == ',')
        body.pop_back();
    body += "]}}";
    return body;
}

void BM_EchoCalls(benchmark::State& state) {
    LoadSpec plan;
    plan.port = echoServer().port();
    plan.target = "/rpc/Vtr51400.rdmEvolCusto";
    plan.connections = static_cast<int>(state.range(0));
    plan.body = packetLikeBody(static_cast<std::size_t>(state.range(1)));
    const std::size_t expected = plan.body.size();
    plan.accept = [expected](const std::string& body) { return body.size() == expected; };
    measureLoad(state, std::move(plan));
}

} // namespace

// Body sizes: 1 KiB is the order of a lookup answer (GetVoo, GetReceita); 48 KiB is a two-year item
// cost series (GetCusProd, 731 rows of five values).
BENCHMARK(BM_EchoCalls)
    ->ArgNames({"conns", "bytes"})
    ->ArgsProduct({{16, 64}, {1024, std::int64_t{48} * 1024}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace evolcusto::bench
