#pragma once
// Counts the heap in use by this process (every malloc, calloc, realloc and aligned allocation, from C++
// and from Qt alike) and its peak, for Google Benchmark's memory manager. Only the chart and packet
// benchmarks link it: it replaces the process's allocation functions.

#include <benchmark/benchmark.h>

#include <cstdint>

namespace evolcusto::bench {

/// The heap in use now, in bytes.
std::int64_t heapInUse();
/// Starts a new peak from what is in use now; heapPeak() answers the highest use since.
void resetHeapPeak();
std::int64_t heapPeak();

class HeapCounter : public benchmark::MemoryManager {
public:
    void Start() override;
    void Stop(Result& result) override;
    void Stop(Result* result) override { Stop(*result); }

private:
    std::int64_t m_start = 0;
};

} // namespace evolcusto::bench
