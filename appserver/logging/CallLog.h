#pragma once
// One line per call on stderr: time (UTC), method, duration, outcome ("ok" or the error code, and for an
// internal fault its cause). Never arguments, answers, passwords or tokens. Lines from several threads do
// not interleave.
//
// No caller waits for another's write: a line is appended to a pending buffer under a lock held only for
// the copy, and the thread that finds no write going on writes the buffer out, again and again until it is
// empty, taking the lines the others appended meanwhile. A line is therefore out when call() returns, or
// in the write of the thread writing then; nothing is left pending once every caller has returned.

#include <chrono>
#include <condition_variable>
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
    void writeOut(const std::string& text);

    std::FILE* m_out;
    std::mutex m_mutex; // guards the three below; never held across a write
    std::condition_variable m_room;
    std::string m_pending;
    bool m_writing = false;
    std::string m_batch; // what the writing thread writes out, only by it

};

} // namespace evolcusto::appserver::logging
