#include "appserver/logging/CallLog.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace evolcusto::appserver::logging {

namespace {
// "YYYY-MM-DDTHH:MM:SS.mmmZ" (UTC). Each thread keeps the text of the last second it formatted: calls
// come many to a second, and only the milliseconds change between them.
void appendTimestamp(std::string& out) {
    struct Second {
        // No current clock time equals -1, so a thread's first call formats the text.
        std::time_t at = -1;
        std::array<char, 32> text{};
        int length = 0;
    };
    thread_local Second second;
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Both parts come from the same `now`; a second clock read could pair an old second with new
    // milliseconds.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    if (t != second.at) {
        std::tm tm{};
        gmtime_r(&t, &tm);
        second.length =
            std::snprintf(second.text.data(), second.text.size(), "%04d-%02d-%02dT%02d:%02d:%02d",
                          tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        second.at = t;
    }
    out.append(second.text.data(), static_cast<std::size_t>(second.length));
    std::array<char, 8> tail{};
    const int n = std::snprintf(tail.data(), tail.size(), ".%03dZ", static_cast<int>(ms));
    out.append(tail.data(), static_cast<std::size_t>(n));
}

std::string timestamp() {
    std::string out;
    appendTimestamp(out);
    return out;
}
} // namespace

std::string CallLog::printable(std::string_view s, std::size_t max) {
    std::string out;
    for (unsigned char c : s) {
        if (out.size() >= max) {
            out += "...";
            break;
        }
        out += (c >= 0x21 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return out.empty() ? "-" : out;
}

void CallLog::call(std::string_view method, std::chrono::steady_clock::duration took, int errorCode,
                   std::string_view detail) {
    std::string line;
    line.reserve(64 + method.size() + detail.size());
    appendTimestamp(line);
    line += ' ';
    line += printable(method);
    std::array<char, 32> ms{};
    const int n = std::snprintf(ms.data(), ms.size(), " %.1fms ",
                                std::chrono::duration<double, std::milli>(took).count());
    // snprintf returns the length it wanted, not what fitted: the clamp to 31 keeps append inside
    // the 32-byte buffer, and a negative error result adds nothing.
    line.append(ms.data(),
                static_cast<std::size_t>(std::max(0, std::min(n, static_cast<int>(ms.size()) - 1))));
    if (errorCode == 0) {
        line += "ok";
    } else {
        line += "erro ";
        line += std::to_string(errorCode);
    }
    if (!detail.empty()) {
        line += ": ";
        for (char c : detail)
            line += (c == '\n' || c == '\r') ? ' ' : c;
    }
    write(line);
}

void CallLog::note(std::string_view text) {
    std::string line = timestamp();
    line += ' ';
    // One line per note, whatever the text quotes (libpq's messages run over several).
    for (char c : text)
        line += (c == '\n' || c == '\r') ? ' ' : c;
    write(line);
}

// The pending lines a stuck stderr (a full pipe) may hold before callers wait for room.
constexpr std::size_t kMaxPending = 1 << 20;

void CallLog::write(std::string& line) {
    line += '\n';
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] { return m_pending.size() < kMaxPending; });
    m_pending += line;
    if (m_writing)
        return; // the thread writing now takes this line with its next write
    m_writing = true;
    while (!m_pending.empty()) {
        m_batch.swap(m_pending); // the two buffers keep their room: no allocation once grown
        lock.unlock();
        writeOut(m_batch);
        m_batch.clear();
        lock.lock();
        m_room.notify_all();
    }
    m_writing = false;
}

// Whole lines only, by one thread at a time (m_writing): the lines of several calls never interleave.
void CallLog::writeOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), m_out);
    std::fflush(m_out);
}

} // namespace evolcusto::appserver::logging
