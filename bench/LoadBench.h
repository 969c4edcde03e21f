#pragma once
// Turns load-client runs into Google Benchmark results: each iteration is one measured window of
// `plan.duration` on fresh keep-alive connections; the reported time is the window, and the counters are
// what a reader compares across servers:
//   calls_per_s        answered calls per second over all windows,
//   conn_min/max_per_s the fewest and most calls one connection got in one window (starvation shows as a
//                      min far below the max), per second of window so that they compare with
//                      calls_per_s / N,
//   client_cpu_ms      CPU time the load client's threads used per window (its own threads only, apart
//                      from an echo server in the same process),
//   client_busy        that CPU time over (client threads x window): near 1 means the client, not the
//                      server, was the limit and the figure is not a ceiling,
//   failures           calls answered with anything but a good answer (the run is marked as an error then).

#include "bench/LoadClient.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace evolcusto::bench {

/// The window of one iteration: EVOLCUSTO_BENCH_WINDOW_MS, else 2000 ms.
std::chrono::milliseconds loadWindow();

/// Threads the load client drives its connections from, the same for every server measured:
/// EVOLCUSTO_BENCH_CLIENT_THREADS, else 4 (two were not enough: the client was busy all the window).
int clientThreads();

/// I/O threads of every server measured (the cost server's `io_threads`, the echo server's threads) by
/// default, and the cost server's worker threads.
constexpr int kServerIoThreads = 4;
constexpr int kServerWorkerThreads = 8;
/// The I/O threads of this run: EVOLCUSTO_BENCH_IO_THREADS, else kServerIoThreads (a scaling run gives the
/// server as many as the cores it is pinned to).
int serverIoThreads();

void measureLoad(benchmark::State& state, LoadSpec plan);

} // namespace evolcusto::bench
