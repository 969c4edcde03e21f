/*
 * Turns a CPU list from the environment into an affinity mask and applies it to another process's
 * threads or to the calling thread. Both entry points parse the list first and change nothing when
 * there is none. The calling-thread form saves the old mask so that its destructor can put it
 * back.
 */
#include "bench/CpuPinning.h"

#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace evolcusto::bench {

namespace {

static_assert(sizeof(cpu_set_t) <= 128, "ThreadPin keeps a cpu_set_t in 128 bytes");

// The cores of a taskset-style list ("0-3,8"); nullopt when the variable is unset or empty.
std::optional<cpu_set_t> cpusOf(const char* variable) {
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return std::nullopt;
    cpu_set_t set;
    CPU_ZERO(&set);
    const std::string list = text;
    std::size_t at = 0;
    const auto bad = [&] { return std::runtime_error(std::string(variable) + ": not a CPU list: " + list); };
    while (at < list.size()) {
        std::size_t used = 0;
        // For "0-3,8" the first pass reads 0, sees the dash, reads 3 and steps over the comma to
        // index 4; the second reads 8 as a range of one.
        const unsigned long first = std::stoul(list.substr(at), &used);
        at += used;
        unsigned long last = first;
        if (at < list.size() && list[at] == '-') {
            last = std::stoul(list.substr(at + 1), &used);
            at += 1 + used;
        }
        // The upper bound keeps CPU_SET inside the mask; testing last is enough, since first is
        // not above it.
        if (last < first || last >= CPU_SETSIZE)
            throw bad();
        for (unsigned long c = first; c <= last; ++c)
            CPU_SET(static_cast<int>(c), &set);
        if (at < list.size() && list[at++] != ',')
            throw bad();
    }
    return set;
}

} // namespace

void pinProcess(pid_t pid, const char* variable) {
    const auto cpus = cpusOf(variable);
    if (!cpus)
        return;
    // sched_setaffinity acts on one thread, not on a whole process, so the ids listed under task
    // are pinned one by one.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
        if (sched_setaffinity(tid, sizeof(cpu_set_t), &*cpus) != 0)
            throw std::runtime_error(std::string(variable) + ": cannot pin thread " + std::to_string(tid) + ": " +
                                     std::strerror(errno));
    }
}

ThreadPin::ThreadPin(const char* variable) {
    const auto cpus = cpusOf(variable);
    if (!cpus)
        return;
    cpu_set_t previous;
    if (sched_getaffinity(0, sizeof previous, &previous) != 0 || sched_setaffinity(0, sizeof(cpu_set_t), &*cpus) != 0)
        throw std::runtime_error(std::string(variable) + ": cannot pin the thread: " + std::strerror(errno));
    std::memcpy(m_previous, &previous, sizeof previous);
    m_pinned = true;
}

// The 0 given to the affinity calls means the calling thread, so the object must be destroyed on
// the thread that made it.
ThreadPin::~ThreadPin() {
    if (!m_pinned)
        return;
    cpu_set_t previous;
    std::memcpy(&previous, m_previous, sizeof previous);
    sched_setaffinity(0, sizeof previous, &previous);
}

} // namespace evolcusto::bench
