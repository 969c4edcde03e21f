/*
 * Keeps failure counts and wait times in one map, and the addresses each operator has logged in
 * from in another. The caller asks wait() before checking a password, then reports the outcome
 * through failed() or succeeded(). Those three take the mutex; the private helpers rely on it
 * being held already, and locking it again inside them would deadlock.
 */
#include "appserver/session/LoginThrottle.h"

#include <algorithm>

namespace evolcusto::appserver::session {

namespace {
// Operator codes and addresses hold no line break (codes are checked text, addresses numeric): the
// separator keeps ("AB", "C") and ("A", "BC") apart.
std::string pairKey(const std::string& op, const std::string& address) {
    // The prefixes "p:", "o:" and "a:" keep the three kinds of key apart in the shared map, so an
    // operator code that reads like an address does not share its count.
    return "p:" + op + "\n" + address;
}
std::string operatorKey(const std::string& op) {
    return "o:" + op;
}
std::string addressKey(const std::string& address) {
    return "a:" + address;
}
} // namespace

bool LoginThrottle::known(const std::string& operatorCode, const std::string& address) const {
    const auto it = m_known.find(operatorCode);
    return it != m_known.end() && std::find(it->second.begin(), it->second.end(), address) != it->second.end();
}

std::optional<std::chrono::seconds> LoginThrottle::wait(const std::string& operatorCode,
                                                        const std::string& address, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> keys{pairKey(operatorCode, address), addressKey(address)};
    if (!known(operatorCode, address))
        keys.push_back(operatorKey(operatorCode));
    // Starting from now makes keys whose wait is over drop out of the maximum; among the rest the
    // longest wait wins.
    Clock::time_point until = now;
    for (const auto& key : keys)
        if (auto it = m_entries.find(key); it != m_entries.end())
            until = std::max(until, it->second.until);
    if (until <= now)
        return std::nullopt;
    // Rounded up, so a remaining 200 ms is reported as 1 s and not as 0.
    return std::chrono::ceil<std::chrono::seconds>(until - now);
}

void LoginThrottle::failed(const std::string& operatorCode, const std::string& address, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    // Pruning scans the whole map, so it is done only when the map is full.
    if (m_entries.size() >= kMaxKeys)
        prune(now);
    count(pairKey(operatorCode, address), m_settings.freeFailuresPerOperator, now);
    count(addressKey(address), m_settings.freeFailuresPerAddress, now);
    count(operatorKey(operatorCode), m_settings.freeFailuresPerOperatorAlone, now);
}

void LoginThrottle::succeeded(const std::string& operatorCode, const std::string& address) {
    std::lock_guard lock(m_mutex);
    // Only the pair's count is cleared. The address and operator counts stay, so logging in to one
    // account does not wipe the failures an address gathered on others.
    m_entries.erase(pairKey(operatorCode, address));
    auto it = m_known.find(operatorCode);
    if (it == m_known.end()) {
        if (m_known.size() >= kMaxKeys)
            return; // only operators whose password was given get here: a real database has fewer
        it = m_known.emplace(operatorCode, std::vector<std::string>{}).first;
    }
    auto& addresses = it->second;
    // Removing the address before appending it moves a repeated one to the end without a
    // duplicate. When eight others remain, the front one, the least recent, makes room.
    std::erase(addresses, address);
    if (addresses.size() >= kKnownAddressesPerOperator)
        addresses.erase(addresses.begin());
    addresses.push_back(address);
}

void LoginThrottle::count(const std::string& key, unsigned free, Clock::time_point now) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        if (m_entries.size() >= kMaxKeys)
            return; // full of fresh keys even after pruning: the other keys of this attempt still count
        it = m_entries.emplace(key, Entry{}).first;
    } else if (now - it->second.last > m_settings.forgetAfter) {
        it->second = Entry{};
    }
    Entry& e = it->second;
    ++e.failures;
    e.last = now;
    if (e.failures <= free)
        return;
    // With 5 free failures the 6th waits 1 s, the 7th 2 s and the 9th 8 s; the 15th would give 512
    // s and is cut to the default ceiling of 300 s. The return above keeps the unsigned
    // subtraction from wrapping, and the cap of 20 keeps the shift in range however many failures
    // pile up.
    const unsigned doublings = std::min(e.failures - free - 1, 20u);
    const auto delay = std::min<std::chrono::seconds>(std::chrono::seconds(1ll << doublings), m_settings.maxDelay);
    e.until = now + delay;
}

void LoginThrottle::prune(Clock::time_point now) {
    std::erase_if(m_entries, [&](const auto& kv) {
        // Both conditions are needed: with a maxDelay longer than forgetAfter, an idle key may
        // still be waiting, and dropping it would end the wait early.
        return now - kv.second.last > m_settings.forgetAfter && kv.second.until <= now;
    });
}

} // namespace evolcusto::appserver::session
