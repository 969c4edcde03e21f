/*
 * Draws a one-line text bar on stderr: update() redraws it in place when the percentage changes,
 * finish() completes the line, and the destructor ends a line left open.
 */
#include "dbtool/Progress.h"

#include <cstdio>
#include <unistd.h>

namespace evolcusto::dbtool {

namespace {
constexpr int kWidth = 30;
}

ProgressBar::ProgressBar(std::string label) : m_label(std::move(label)), m_terminal(::isatty(2) == 1) {}

ProgressBar::~ProgressBar() {
    if (m_open)
        std::fputc('\n', stderr);
}

void ProgressBar::update(std::int64_t done, std::int64_t total, const std::string& detail) {
    if (!m_terminal || total <= 0)
        return;
    // Stored before the early return below, so finish() has the latest detail even when that call
    // drew nothing.
    m_detail = detail;
    const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
    if (percent == m_shown)
        return;
    m_shown = percent;
    // Rounds down: 50% fills 15 of the 30 cells, 3% fills none.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r  %s [%s%s] %3d%% %s\033[K", m_label.c_str(), std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, '.').c_str(), percent, detail.c_str());
    std::fflush(stderr);
    m_open = true;
}

void ProgressBar::finish(const std::string& detail) {
    if (!m_terminal)
        return;
    // Forgets the last percentage; otherwise a bar already at 100% would skip the final draw.
    m_shown = -1;
    update(1, 1, detail.empty() ? m_detail : detail);
    std::fputc('\n', stderr);
    m_open = false;
}

} // namespace evolcusto::dbtool
