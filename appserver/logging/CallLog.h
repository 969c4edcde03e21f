#pragma once
// One line per call on stderr: time (UTC), method, duration, outcome ("ok" or the error code, and for an
// internal fault its cause). Never arguments, answers, passwords or tokens. Lines from several threads do
// not interleave.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace evolcusto::appserver::logging {

class CallLog {
public:
    explicit CallLog(std::FILE* out = stderr) : m_out(out) {}

    void call(std::string_view method, std::chrono::steady_clock::duration took, int errorCode = 0,
              std::string_view detail = {});
    /// A free line (start-up, shutdown, transport faults).
    void note(std::string_view text);

    /// A method name as sent by a caller, made safe for one log line.
    static std::string printable(std::string_view s, std::size_t max = 64);

private:
    void write(std::string& line); // adds the newline

    std::FILE* m_out;
    std::mutex m_mutex;
};

} // namespace evolcusto::appserver::logging
