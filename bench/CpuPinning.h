#pragma once
// Cores of their own for the load client and for what it measures, so that neither takes the other's: the
// CPU lists come from the environment (taskset's form, "0-3,8"), and an unset or empty variable pins
// nothing.
//   EVOLCUSTO_BENCH_SERVER_CPUS  the cost server process (every thread) and the echo server's I/O threads
//   EVOLCUSTO_BENCH_CLIENT_CPUS  the load client's threads
// A malformed list is an error (std::runtime_error naming the variable), never a silent run unpinned.

#include <sys/types.h>

namespace evolcusto::bench {

inline constexpr const char* kServerCpus = "EVOLCUSTO_BENCH_SERVER_CPUS";
inline constexpr const char* kClientCpus = "EVOLCUSTO_BENCH_CLIENT_CPUS";

/// Pins every thread of process `pid` to the cores `variable` names (threads it starts later inherit
/// their starter's cores).
void pinProcess(pid_t pid, const char* variable);

/// Pins the calling thread to the cores `variable` names while it lives, and gives it its cores back after.
class ThreadPin {
public:
    explicit ThreadPin(const char* variable);
    ~ThreadPin();
    ThreadPin(const ThreadPin&) = delete;
    ThreadPin& operator=(const ThreadPin&) = delete;

private:
    bool m_pinned = false;
    unsigned char m_previous[128] = {}; // the thread's cpu_set_t before, restored on destruction
};

} // namespace evolcusto::bench
