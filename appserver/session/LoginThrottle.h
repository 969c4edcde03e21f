#pragma once
// Slows password guessing down. Failed logins are counted per operator name and per client address; past a
// number of free failures each further one makes that key wait, doubling from one second up to a ceiling,
// and a login attempted while its operator or its address must wait is refused at once, without checking
// the password (so waiting costs no worker time). A key is forgotten once it has seen no failure for a
// while; a successful login clears its operator's count. Thread-safe. Bounded: at most kMaxKeys keys.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace evolcusto::appserver::session {

struct ThrottleSettings {
    unsigned freeFailuresPerOperator = 5;
    unsigned freeFailuresPerAddress = 20; // several people may share one address
    std::chrono::seconds maxDelay{300};
    std::chrono::seconds forgetAfter{900};
};

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxKeys = 100000;

    explicit LoginThrottle(ThrottleSettings settings = {}) : m_settings(settings) {}

    /// How long the operator or the address must still wait, if either must.
    std::optional<std::chrono::seconds> wait(const std::string& operatorCode, const std::string& address,
                                             Clock::time_point now);
    void failed(const std::string& operatorCode, const std::string& address, Clock::time_point now);
    void succeeded(const std::string& operatorCode);

private:
    struct Entry {
        unsigned failures = 0;
        Clock::time_point last;
        Clock::time_point until;
    };
    void count(const std::string& key, unsigned free, Clock::time_point now);
    void prune(Clock::time_point now);

    ThrottleSettings m_settings;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
};

} // namespace evolcusto::appserver::session
