// The host client reading a data packet answer: the heap it takes per byte of the answer's body, at its
// peak while reading and kept by the packet read, for packets of many small cells (what a broken or
// hostile server can send within the answer cap) and of the cost calls' usual rows. Two ways of reading:
// way 0 builds a JSON document and then the packet from it (QJsonDocument + packetFromJson, as every
// answer was read before), way 1 reads the body straight into the packet's columns (readPacketAnswer, what
// RdmEvolCusto uses). Run: build/bin/evolcusto-packet-bench [--benchmark_filter=REGEX]

#include "HeapCounter.h"

#include "server/PacketAnswer.h"
#include "server/PacketCodec.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

using evolcusto::bench::heapInUse;
using evolcusto::bench::heapPeak;
using evolcusto::bench::resetHeapPeak;
namespace server = evolcusto::server;

// An answer body of about `bytes` bytes, of one of three kinds of rows.
QByteArray answerBody(int shape, qsizetype bytes) {
    QByteArray fields, row;
    switch (shape) {
    case 0: // one small number per row
        fields = R"([{"name":"V","type":"float","size":0}])";
        row = "[0.5]";
        break;
    case 1: // one short text per row
        fields = R"([{"name":"T","type":"string","size":10}])";
        row = R"(["A"])";
        break;
    default: // the rows of a product's costs: a day and four figures
        fields =
            R"([{"name":"DTCUSTOAP","type":"datetime","size":0},{"name":"VRCUSTOCOMLIQ","type":"float","size":0},)"
            R"({"name":"VRCUSTOCOMBRU","type":"float","size":0},{"name":"VRCUSTOMEDLIQ","type":"float","size":0},)"
            R"({"name":"VRCUSTOMEDBRU","type":"float","size":0}])";
        row = R"(["2026-12-01",4.07846E1,5.179E1,4.4071505620977845E1,5.59195364192758E1])";
    }
    QByteArray body = R"({"jsonrpc":"2.0","id":1,"result":{"fields":)" + fields + R"(,"rows":[)";
    body.reserve(bytes + 64);
    for (bool first = true; body.size() < bytes; first = false) {
        if (!first)
            body += ',';
        body += row;
    }
    return body + "]}}";
}

server::DataPacket readWay(int way, const QByteArray& body) {
    if (way == 0)
        return server::packetFromJson(QJsonDocument::fromJson(body).object().value("result"));
    server::PacketAnswer answer = server::readPacketAnswer(body);
    if (answer.packetFault)
        throw std::runtime_error(answer.packetFault->toStdString());
    return std::move(answer.packet);
}

// Args: shape (0 numbers, 1 texts, 2 cost rows), way (0 JSON document, 1 straight), body MiB.
void BM_Packet_Read(benchmark::State& state) {
    const QByteArray body = answerBody(static_cast<int>(state.range(0)), state.range(2) << 20);
    const int way = static_cast<int>(state.range(1));
    double peak = 0, kept = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        const std::int64_t before = heapInUse();
        resetHeapPeak();
        const server::DataPacket packet = readWay(way, body);
        peak = static_cast<double>(heapPeak() - before);
        kept = static_cast<double>(heapInUse() - before);
        rows = packet.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    const auto size = static_cast<double>(body.size());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_per_byte"] = peak / size;
    state.counters["kept_per_byte"] = kept / size;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * body.size());
}
BENCHMARK(BM_Packet_Read)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {16}})
    ->ArgNames({"shape", "way", "MiB"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
