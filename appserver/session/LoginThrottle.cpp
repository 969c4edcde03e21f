/*
 * Keeps one map of failure counts for operators and addresses alike, guarded by one mutex. The
 * caller asks wait() before checking a password and reports the outcome with failed() or
 * succeeded(); the time is passed in by the caller.
 */
#include "appserver/session/LoginThrottle.h"

#include <algorithm>

namespace evolcusto::appserver::session {

namespace {
// The prefixes keep an operator named like an address from sharing that address's count.
std::string operatorKey(const std::string& op) {
    return "o:" + op;
}
std::string addressKey(const std::string& address) {
    return "a:" + address;
}
} // namespace

std::optional<std::chrono::seconds> LoginThrottle::wait(const std::string& operatorCode,
                                                        const std::string& address, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    Clock::time_point until = now;
    for (const auto& key : {operatorKey(operatorCode), addressKey(address)})
        if (auto it = m_entries.find(key); it != m_entries.end())
            until = std::max(until, it->second.until);
    if (until <= now)
        return std::nullopt;
    // Takes the later of the two waits and rounds up: 200 ms left is reported as 1 s, never as 0.
    return std::chrono::ceil<std::chrono::seconds>(until - now);
}

void LoginThrottle::failed(const std::string& operatorCode, const std::string& address, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    if (m_entries.size() >= kMaxKeys)
        prune(now);
    count(operatorKey(operatorCode), m_settings.freeFailuresPerOperator, now);
    count(addressKey(address), m_settings.freeFailuresPerAddress, now);
}

// The address keeps its count, so one good login does not wipe the failures made there under other
// names.
void LoginThrottle::succeeded(const std::string& operatorCode) {
    std::lock_guard lock(m_mutex);
    m_entries.erase(operatorKey(operatorCode));
}

void LoginThrottle::count(const std::string& key, unsigned free, Clock::time_point now) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (m_entries.size() >= kMaxKeys)
            return; // full of fresh keys even after pruning: the other key of this attempt still counts
        it = m_entries.emplace(key, Entry{}).first;
    } else if (now - it->second.last > m_settings.forgetAfter) {
        it->second = Entry{};
    }
    Entry& e = it->second;
    ++e.failures;
    e.last = now;
    if (e.failures <= free)
        return;
    // With 5 free failures the 6th waits 1 s, the 7th 2 s, the 14th 256 s, and the 15th would be
    // 512 s but stops at a maxDelay of 300. The cap of 20 keeps the shift in range however many
    // failures pile up.
    const unsigned doublings = std::min(e.failures - free - 1, 20u);
    const auto delay = std::min<std::chrono::seconds>(std::chrono::seconds(1ll << doublings), m_settings.maxDelay);
    e.until = now + delay;
}

void LoginThrottle::prune(Clock::time_point now) {
    std::erase_if(m_entries, [&](const auto& kv) {
        // Both conditions are needed: with a maxDelay longer than forgetAfter, a key can be old
        // while its wait is still running.
        return now - kv.second.last > m_settings.forgetAfter && kv.second.until <= now;
    });
}

} // namespace evolcusto::appserver::session
