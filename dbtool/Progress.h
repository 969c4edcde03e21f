#pragma once
// A progress bar on stderr, drawn only when stderr is a terminal (a log or a pipe gets no carriage
// returns): "  cópia [##########..........]  50% texto". Redrawn at most once per whole percent.

#include <cstdint>
#include <string>

namespace evolcusto::dbtool {

class ProgressBar {
public:
    explicit ProgressBar(std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    /// `done` of `total` (total 0: nothing to show yet); `detail` follows the percentage.
    void update(std::int64_t done, std::int64_t total, const std::string& detail = {});
    /// Draws 100% (with the last detail unless given another) and ends the line; the destructor ends it
    /// too when update() drew something.
    void finish(const std::string& detail = {});

private:
    std::string m_label;
    bool m_terminal;
    std::string m_detail;
    int m_shown = -1;
    bool m_open = false;
};

} // namespace evolcusto::dbtool
