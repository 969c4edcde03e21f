#pragma once
// Slows password guessing down without handing a guesser a way to lock an operator out. Failed logins are
// counted under three keys: the operator and the client address together, the address alone (one machine
// guessing many operators), and the operator alone (guesses spread over many addresses), whose ceiling is
// far higher. Past a key's free failures each further one makes that key wait, doubling from one second up
// to a ceiling, and a login attempted while one of its keys must wait is refused at once, without checking
// the password (so waiting costs no worker time). Guesses from another address therefore never delay the
// operator's own machine; and once the operator alone is held up, the addresses it logged in from before
// are spared that key. A key is forgotten once it has seen no failure for a while; a successful login
// clears its operator-and-address count. Thread-safe. Bounded: at most kMaxKeys keys and kMaxKeys
// remembered operators.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace evolcusto::appserver::session {

struct ThrottleSettings {
    unsigned freeFailuresPerOperator = 5;        // of one operator from one address
    unsigned freeFailuresPerAddress = 20;        // several people may share one address
    unsigned freeFailuresPerOperatorAlone = 100; // of one operator from all addresses together
    std::chrono::seconds maxDelay{300};
    std::chrono::seconds forgetAfter{900};
};

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxKeys = 100000;
    static constexpr std::size_t kKnownAddressesPerOperator = 8;

    explicit LoginThrottle(ThrottleSettings settings = {}) : m_settings(settings) {}

    /// How long a login of the operator from the address must still wait, if it must.
    std::optional<std::chrono::seconds> wait(const std::string& operatorCode, const std::string& address,
                                             Clock::time_point now);
    void failed(const std::string& operatorCode, const std::string& address, Clock::time_point now);
    void succeeded(const std::string& operatorCode, const std::string& address);

private:
    struct Entry {
        unsigned failures = 0;
        Clock::time_point last;
        Clock::time_point until;
    };
    void count(const std::string& key, unsigned free, Clock::time_point now);
    void prune(Clock::time_point now);
    bool known(const std::string& operatorCode, const std::string& address) const;

    ThrottleSettings m_settings;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
    // The addresses each operator last logged in from, most recent last.
    std::unordered_map<std::string, std::vector<std::string>> m_known;
};

} // namespace evolcusto::appserver::session
