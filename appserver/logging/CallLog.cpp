#include "appserver/logging/CallLog.h"

#include <ctime>

namespace evolcusto::appserver::logging {

namespace {
std::string timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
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
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.1fms", std::chrono::duration<double, std::milli>(took).count());
    std::string line = timestamp() + " " + printable(method) + " " + ms + " ";
    line += errorCode == 0 ? std::string("ok") : "erro " + std::to_string(errorCode);
    if (!detail.empty()) {
        line += ": ";
        for (char c : detail)
            line += (c == '\n' || c == '\r') ? ' ' : c;
    }
    write(line);
}

void CallLog::note(std::string_view text) {
    write(timestamp() + " " + std::string(text));
}

void CallLog::write(const std::string& line) {
    std::lock_guard lock(m_mutex);
    std::fprintf(m_out, "%s\n", line.c_str());
    std::fflush(m_out);
}

} // namespace evolcusto::appserver::logging
