/*
 * Reads the load settings from the environment and turns repeated runLoad windows into one
 * benchmark result. measureLoad sums time, calls and CPU over the windows, keeps the extreme
 * per-connection rates, and derives the counters after the loop.
 */
#include "bench/LoadBench.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace evolcusto::bench {

namespace {

// Unset or empty gives fallback. A set value is raised to least, so a window of 50 becomes 100;
// text without a leading number parses as 0 and also ends at least, not at fallback.
long fromEnvironment(const char* variable, long fallback, long least) {
    if (const char* v = std::getenv(variable); v && *v)
        return std::max(least, std::strtol(v, nullptr, 10));
    return fallback;
}

} // namespace

std::chrono::milliseconds loadWindow() {
    return std::chrono::milliseconds(fromEnvironment("EVOLCUSTO_BENCH_WINDOW_MS", 2000, 100));
}

int clientThreads() {
    return static_cast<int>(fromEnvironment("EVOLCUSTO_BENCH_CLIENT_THREADS", 4, 1));
}

int serverIoThreads() {
    return static_cast<int>(fromEnvironment("EVOLCUSTO_BENCH_IO_THREADS", kServerIoThreads, 1));
}

void measureLoad(benchmark::State& state, LoadSpec plan) {
    // Overrides whatever duration and thread count the caller put in its copy of the plan.
    plan.duration = loadWindow();
    plan.threads = clientThreads();
    double seconds = 0;
    double calls = 0;
    double cpu = 0;
    double minRate = std::numeric_limits<double>::max();
    double maxRate = 0;
    std::uint64_t failures = 0;
    std::string firstFailure;
    std::int64_t windows = 0;
    for (auto _ : state) {
        const LoadResult r = runLoad(plan);
        // Google Benchmark uses this time only for benchmarks registered with UseManualTime.
        state.SetIterationTime(r.seconds);
        seconds += r.seconds;
        calls += static_cast<double>(r.total());
        cpu += r.clientCpuSeconds;
        ++windows;
        // Each window is divided by its own length before comparing: 3000 calls in 2 s count as
        // 1500 per second.
        minRate = std::min(minRate, static_cast<double>(r.minPerConnection()) / r.seconds);
        maxRate = std::max(maxRate, static_cast<double>(r.maxPerConnection()) / r.seconds);
        failures += r.failures;
        if (firstFailure.empty())
            firstFailure = r.firstFailure;
    }
    state.counters["calls_per_s"] = seconds > 0 ? calls / seconds : 0;
    state.counters["conn_min_per_s"] = minRate;
    state.counters["conn_max_per_s"] = maxRate;
    state.counters["client_cpu_ms"] = windows > 0 ? 1000 * cpu / static_cast<double>(windows) : 0;
    // For example, 6 CPU seconds over one 2 s window with 4 threads give 6 / 8 = 0.75.
    state.counters["client_busy"] = seconds > 0 ? cpu / (seconds * plan.threads) : 0;
    state.counters["failures"] = static_cast<double>(failures);
    if (failures > 0)
        state.SkipWithError(("failed calls, first: " + firstFailure).c_str());
}

} // namespace evolcusto::bench
