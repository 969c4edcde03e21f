// The benchmark runner: Google Benchmark's own flags, plus the machine's description and load in the
// context block so that every recorded result says where it was measured. The families are registered
// here in the order they run (bench/Registry.h), and a summary of the goals' ratios from this run is
// printed after the console output (bench/Summary.h).
#include "bench/Registry.h"
#include "bench/Summary.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

std::string cpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown";
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

int main(int argc, char** argv) {
    evolcusto::bench::registerCallBenchmarks();
    evolcusto::bench::registerThroughputBenchmarks();
    evolcusto::bench::registerHistoryBenchmarks();
    evolcusto::bench::registerVariationBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("cpu_model", cpuModel());
    benchmark::AddCustomContext("nproc", std::to_string(std::thread::hardware_concurrency()));
    benchmark::AddCustomContext("load_avg_start", loadAverage());
    evolcusto::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter, std::cout);
    benchmark::Shutdown();
    return 0;
}
