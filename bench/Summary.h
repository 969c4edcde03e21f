#pragma once
// The summary the bench prints after the benchmarks: the goals' ratios computed from this one run, each
// figure the median of its repetitions with its spread ((max - min) / median over the repetitions).
//
// A caller may rely on: SummaryReporter prints what the console reporter prints and keeps every run it is
// shown; printSummary writes Markdown tables of whatever families ran (a ratio whose parts did not run, or
// failed, is left out), and the machine's load average at the end.

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace evolcusto::bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override;

    struct Figure {
        std::vector<double> ms;                               ///< real time per iteration, each repetition
        std::map<std::string, std::vector<double>> counters; ///< each repetition's counters
        std::string error;
    };
    const std::map<std::string, Figure>& figures() const { return m_figures; }

private:
    std::map<std::string, Figure> m_figures;
};

void printSummary(const SummaryReporter& reporter, std::ostream& out);

} // namespace evolcusto::bench
