/*
 * Defines the allocation functions so that each forwards to glibc and then books the block's
 * usable size in process-wide atomic counters. Start takes the bytes in use as a baseline and
 * clears the totals, and Stop reports differences from that baseline. Since the counters belong to
 * the process, allocations of every thread between the two calls are included.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <malloc.h>

// glibc's own allocator entry points, which the counting malloc/free below forward to: their names are
// reserved because the C library defines them.
extern "C" {
void* __libc_malloc(std::size_t size); // NOLINT(bugprone-reserved-identifier)
void* __libc_calloc(std::size_t count, std::size_t size); // NOLINT(bugprone-reserved-identifier)
void* __libc_realloc(void* ptr, std::size_t size); // NOLINT(bugprone-reserved-identifier)
void* __libc_memalign(std::size_t alignment, std::size_t size); // NOLINT(bugprone-reserved-identifier)
void __libc_free(void* ptr); // NOLINT(bugprone-reserved-identifier)
}

namespace {

// Constant-initialized, so they are already valid for allocations made before dynamic
// initialization runs.
std::atomic<std::int64_t> g_inUse{0};
std::atomic<std::int64_t> g_peak{0};
std::atomic<std::int64_t> g_allocs{0};
std::atomic<std::int64_t> g_allocated{0};

// Runs inside malloc, so it must not allocate itself; it only touches atomics. A null block, from
// a failed allocation, counts as nothing.
void added(void* ptr) {
    if (!ptr)
        return;
    const auto size = static_cast<std::int64_t>(malloc_usable_size(ptr));
    const std::int64_t now = g_inUse.fetch_add(size, std::memory_order_relaxed) + size;
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    g_allocated.fetch_add(size, std::memory_order_relaxed);
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has stored a higher one.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// Must run before the block is released, because malloc_usable_size needs a live block.
void removed(void* ptr) {
    if (ptr)
        g_inUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(ptr)), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void* malloc(std::size_t size) {
    void* ptr = __libc_malloc(size);
    added(ptr);
    return ptr;
}

void* calloc(std::size_t count, std::size_t size) {
    void* ptr = __libc_calloc(count, size);
    added(ptr);
    return ptr;
}

void* realloc(void* old, std::size_t size) {
    // The old size has to be read before glibc may free or move the block. A null result with size
    // 0 is not booked back.
    removed(old);
    void* ptr = __libc_realloc(old, size);
    if (ptr)
        added(ptr);
    else if (old && size != 0)
        added(old); // the old block stays when realloc fails
    return ptr;
}

void free(void* ptr) {
    removed(ptr);
    __libc_free(ptr);
}

void* memalign(std::size_t alignment, std::size_t size) {
    void* ptr = __libc_memalign(alignment, size);
    added(ptr);
    return ptr;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* ptr = memalign(alignment, size);
    if (!ptr)
        return ENOMEM;
    *out = ptr;
    return 0;
}

} // extern "C"

namespace evolcusto::bench {

std::int64_t heapInUse() {
    return g_inUse.load();
}

void resetHeapPeak() {
    g_peak.store(g_inUse.load());
}

std::int64_t heapPeak() {
    return g_peak.load();
}


void HeapCounter::Start() {
    const std::int64_t now = g_inUse.load();
    g_peak.store(now);
    g_allocs.store(0);
    g_allocated.store(0);
    m_start = now;
}

void HeapCounter::Stop(Result& result) {
    result.num_allocs = g_allocs.load();
    // With 1000 bytes at Start, a peak of 1500 and 900 at Stop, this gives 500 and the net growth
    // is -100.
    result.max_bytes_used = g_peak.load() - m_start;
    result.total_allocated_bytes = g_allocated.load();
    result.net_heap_growth = g_inUse.load() - m_start;
}

} // namespace evolcusto::bench
