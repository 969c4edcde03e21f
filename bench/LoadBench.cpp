#include "bench/LoadBench.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace evolcusto::bench {

std::chrono::milliseconds loadWindow() {
    if (const char* v = std::getenv("EVOLCUSTO_BENCH_WINDOW_MS"); v && *v)
        return std::chrono::milliseconds(std::max(100L, std::strtol(v, nullptr, 10)));
    return std::chrono::milliseconds(2000);
}

void measureLoad(benchmark::State& state, LoadSpec plan) {
    plan.duration = loadWindow();
    plan.threads = kClientThreads;
    double seconds = 0;
    double calls = 0;
    double minRate = std::numeric_limits<double>::max();
    double maxRate = 0;
    std::uint64_t failures = 0;
    std::string firstFailure;
    for (auto _ : state) {
        const LoadResult r = runLoad(plan);
        state.SetIterationTime(r.seconds);
        seconds += r.seconds;
        calls += static_cast<double>(r.total());
        minRate = std::min(minRate, static_cast<double>(r.minPerConnection()) / r.seconds);
        maxRate = std::max(maxRate, static_cast<double>(r.maxPerConnection()) / r.seconds);
        failures += r.failures;
        if (firstFailure.empty())
            firstFailure = r.firstFailure;
    }
    state.counters["calls_per_s"] = seconds > 0 ? calls / seconds : 0;
    state.counters["conn_min_per_s"] = minRate;
    state.counters["conn_max_per_s"] = maxRate;
    state.counters["failures"] = static_cast<double>(failures);
    if (failures > 0)
        state.SkipWithError(("failed calls, first: " + firstFailure).c_str());
}

} // namespace evolcusto::bench
