// The call log in the test's process: many threads logging at once, into a pipe read slowly (so that
// writes block and lines pile up), must give every line once, whole, never two run together, and all of
// them out by the time the callers have returned.

#include "appserver/logging/CallLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace evolcusto::appserver::logging {
namespace {

using namespace std::chrono_literals;

constexpr int kThreads = 16;
constexpr int kLines = 4000; // about 3 MB in all: past the pending bound while the reader dawdles

// Everything that comes out of the pipe's reading end, read 4 KB at a time with a pause every 16 KB.
std::string readSlowly(int fd) {
    std::string received;
    char buf[4096];
    for (int reads = 1;; ++reads) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return received;
        received.append(buf, static_cast<std::size_t>(n));
        if (reads % 4 == 0)
            std::this_thread::sleep_for(1ms);
    }
}

// Each thread's lines name it and their number; some are notes (whose newline the log flattens), some
// errors, some carry a long detail.
void logLines(CallLog& log, int thread) {
    for (int i = 0; i < kLines; ++i) {
        const std::string method = "T" + std::to_string(thread) + "-" + std::to_string(i);
        if (i % 500 == 0)
            log.note("nota " + method + " com\nduas linhas");
        else
            log.call(method, 1500us, i % 7 == 0 ? 1002 : 0, i % 11 == 0 ? std::string(300, 'x') : std::string());
    }
}

TEST(CallLog, ManyThreadsIntoASlowPipeGiveEveryLineOnceAndWhole) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::FILE* out = ::fdopen(fds[1], "w");
    ASSERT_NE(out, nullptr);
    std::string received;
    std::thread reader([&] { received = readSlowly(fds[0]); });
    {
        CallLog log(out);
        std::vector<std::thread> callers;
        callers.reserve(kThreads);
        for (int t = 0; t < kThreads; ++t)
            callers.emplace_back(logLines, std::ref(log), t);
        for (auto& c : callers)
            c.join();
    }
    std::fclose(out); // the reader sees the end only after every line
    reader.join();
    ::close(fds[0]);

    const std::regex callLine(
        R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (T\d+-\d+) 1\.5ms (ok|erro 1002)(: x{300})?$)");
    const std::regex noteLine(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z nota (T\d+-\d+) com duas linhas$)");
    std::set<std::string> seen;
    std::istringstream in(received);
    int lines = 0;
    for (std::string l; std::getline(in, l); ++lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, callLine) || std::regex_match(l, m, noteLine)) << l;
        EXPECT_TRUE(seen.insert(m[1]).second) << "twice: " << l;
    }
    EXPECT_EQ(lines, kThreads * kLines);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
    EXPECT_EQ(received.back(), '\n');
}

} // namespace
} // namespace evolcusto::appserver::logging
