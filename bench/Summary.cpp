/*
 * Keeps every repetition's time and counters while the benchmarks report, then turns them into
 * Markdown tables of medians and ratios. ReportRuns files each run under a text key, and the table
 * code later rebuilds the same keys from method, backend and period names, so renaming a benchmark
 * makes its rows vanish without an error. A lookup that finds nothing, or finds a failed
 * benchmark, gives an empty optional, and the table code then skips the row or prints a dash. Each
 * heading waits for its first row, so a filtered run prints no empty tables. printSummary has to
 * come after the last report.
 */
#include "bench/Summary.h"

#include "bench/LoadBench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>

namespace evolcusto::bench {

void SummaryReporter::ReportRuns(const std::vector<Run>& reports) {
    for (const Run& run : reports) {
        // Aggregate rows such as the library's own mean and median are left out, since they would
        // count as extra repetitions in the medians computed here.
        if (run.run_type != Run::RT_Iteration)
            continue;
        // The key holds only the function name and its arguments, so the repetitions of one
        // benchmark gather in one Figure: "BM_A/sqlite" with arguments "years:1/snapshots:0"
        // becomes "BM_A/sqlite/years:1/snapshots:0".
        std::string key = run.run_name.function_name;
        if (!run.run_name.args.empty())
            key += "/" + run.run_name.args;
        Figure& f = m_figures[key];
        // One failed repetition is enough to drop the benchmark from the tables: the times of its
        // other repetitions stay stored, but the lookups refuse a figure with an error text.
        if (run.error_occurred) {
            f.error = run.error_message;
            continue;
        }
        // The adjusted time is per iteration in the benchmark's own unit. Dividing by that unit's
        // multiplier gives seconds, so benchmarks set to different units can be compared: 2500 us
        // / 1e6 = 0.0025 s, stored as 2.5 ms.
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        f.ms.push_back(seconds * 1000);
        for (const auto& [name, counter] : run.counters)
            f.counters[name].push_back(counter.value);
    }
    // The console gets the full list, with the aggregates and failures that the loop skipped.
    ConsoleReporter::ReportRuns(reports);
}

namespace {

struct Stat {
    double median = 0;
    double spread = 0; ///< (max - min) / median
    std::size_t n = 0;
};

// Takes its own copy, because sorting must not reorder the stored repetitions. For 4, 2, 9, 3 the
// sorted values are 2, 3, 4, 9: the median is (3 + 4) / 2 = 3.5 and the spread (9 - 2) / 3.5 = 2,
// printed as ±200%.
std::optional<Stat> statOf(std::vector<double> v) {
    if (v.empty())
        return std::nullopt;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    // A median of 0, as a failure counter may well have, gets spread 0 instead of a division by
    // zero.
    return Stat{median, median != 0 ? (v.back() - v.front()) / median : 0, n};
}

// Holds references to the reporter and the stream, so both must outlive it.
class Tables {
public:
    Tables(const SummaryReporter& r, std::ostream& out) : m_r(r), m_out(out) {}

    // Empty when the benchmark did not run, failed, or has no times. Callers must test the result
    // before they read the median.
    std::optional<Stat> time(const std::string& key) const {
        const auto it = m_r.figures().find(key);
        if (it == m_r.figures().end() || !it->second.error.empty())
            return std::nullopt;
        return statOf(it->second.ms);
    }
    // Follows the same rule as time(), and is also empty when the benchmark ran but did not record
    // this counter.
    std::optional<Stat> counter(const std::string& key, const std::string& name) const {
        const auto it = m_r.figures().find(key);
        if (it == m_r.figures().end() || !it->second.error.empty())
            return std::nullopt;
        const auto c = it->second.counters.find(name);
        if (c == it->second.counters.end())
            return std::nullopt;
        return statOf(c->second);
    }
    // A median of 2.5 with spread 0.12 gives "2.500 ±12%"; a missing figure gives a dash, so the
    // table keeps its columns.
    static std::string fmt(const std::optional<Stat>& s, int decimals = 3) {
        if (!s)
            return "-";
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f ±%.0f%%", decimals, s->median, 100 * s->spread);
        return buf;
    }
    // Fills two table cells, the value and the verdict, with the column bar between them. The
    // verdict uses the unrounded value: 1.504 against at most 1.5 prints "1.50x" and still counts
    // as missed, while exactly 1.5 is met.
    static std::string ratio(double value, double goal, bool atMost) {
        char buf[64];
        const bool met = atMost ? value <= goal : value >= goal;
        std::snprintf(buf, sizeof buf, "%.2f%s | %s", value, atMost ? "x" : "", met ? "met" : "**missed**");
        return buf;
    }
    // Also fills two cells. A goal of 0 or less marks a row that is only for information. The
    // comparison is made before rounding, so 0.698 against 0.7 shows "70 %" and missed.
    static std::string percent(double value, double goal) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f %% | %s", 100 * value,
                      goal <= 0 ? "(no goal)" : value >= goal ? "met" : "**missed**");
        return buf;
    }

    void perCall() {
        static const char* methods[] = {"GetCusProd",    "GetCustoReceita", "SetCustoReceita", "GetEmpresa",
                                        "GetCustoCiaMa", "GetServicoVooMa", "GetCustoSeMa",    "GetVoo"};
        bool header = false;
        for (const char* backend : {"sqlite", "postgres"})
            for (const char* m : methods)
                for (const char* p : {"1m", "1y", "2y", "all"}) {
                    const std::string tail = std::string(m) + "/" + backend + "/" + p;
                    const auto call = time("BM_Call_" + tail);
                    const auto reads = time("BM_Reads_" + tail);
                    // The echo key has no backend part, so both backends are measured against the
                    // same echo figure.
                    const auto echo = time(std::string("BM_Echo_") + m + "/" + p);
                    if (!call || !reads || !echo)
                        continue;
                    // Optional, unlike the three above: without it the row still appears, with a
                    // dash in its column and 0 in the sum.
                    const auto write = time("BM_Writes_" + tail);
                    if (!header) {
                        m_out << "\n### Each call against its reads (+ write) + a bare echo of its sizes (goal: "
                                 "at most 1.5x)\n\n"
                                 "| method | backend | period | call ms | reads ms | write ms | echo ms | "
                                 "ratio | goal |\n|---|---|---|---|---|---|---|---|---|\n";
                        header = true;
                    }
                    // The least the call could cost by its parts. With reads 4 ms, echo 1 ms and
                    // no write the sum is 5 ms, so a call of 6 ms gives 1.20x.
                    const double floor = reads->median + echo->median + (write ? write->median : 0);
                    m_out << "| " << m << " | " << backend << " | " << p << " | " << fmt(call) << " | "
                          << fmt(reads) << " | " << fmt(write) << " | " << fmt(echo) << " | "
                          << ratio(call->median / floor, 1.5, true) << " |\n";
                }
    }

    // Uses the same BM_Call_ figures as perCall, but needs both backends to have run. 6 ms on
    // PostgreSQL against 4 ms on SQLite gives 1.50x, which is still met.
    void postgresAgainstSqlite() {
        static const char* methods[] = {"GetCusProd",    "GetCustoReceita", "SetCustoReceita", "GetEmpresa",
                                        "GetCustoCiaMa", "GetServicoVooMa", "GetCustoSeMa",    "GetVoo"};
        bool header = false;
        for (const char* m : methods)
            for (const char* p : {"1m", "1y", "2y", "all"}) {
                const auto lite = time(std::string("BM_Call_") + m + "/sqlite/" + p);
                const auto pg = time(std::string("BM_Call_") + m + "/postgres/" + p);
                if (!lite || !pg)
                    continue;
                if (!header) {
                    m_out << "\n### PostgreSQL against SQLite, same data (goal: at most 1.5x)\n\n"
                             "| method | period | SQLite ms | PostgreSQL ms | ratio | goal |\n"
                             "|---|---|---|---|---|---|\n";
                    header = true;
                }
                m_out << "| " << m << " | " << p << " | " << fmt(lite) << " | " << fmt(pg) << " | "
                      << ratio(pg->median / lite->median, 1.5, true) << " |\n";
            }
    }

    // Writes one row comparing the rate under key with the rate under ceilingKey, and nothing if
    // either is missing. The heading flag is a member because the rows come from several loops
    // that share one table.
    void loadRow(const std::string& what, const std::string& key, const std::string& ceilingKey,
                 const std::string& ceilingName, double goal) {
        const auto calls = counter(key, "calls_per_s");
        const auto ceiling = counter(ceilingKey, "calls_per_s");
        if (!calls || !ceiling)
            return;
        if (!m_loadHeader) {
            m_out << "\n### Throughput (calls per second; goal: GetVoo >= 70 % of the fair echo, GetCusProd >= 50 % "
                     "of its reads alone on the server's worker count of threads, 8)\n\n"
                     "| case | calls/s | ceiling calls/s | per connection min / max per s | failures | client "
                     "busy (server run / ceiling run) | share | goal |\n|---|---|---|---|---|---|---|---|\n";
            m_loadHeader = true;
        }
        const auto failures = counter(key, "failures");
        const auto lo = counter(key, "conn_min_per_s");
        const auto hi = counter(key, "conn_max_per_s");
        const auto busy = counter(ceilingKey, "client_busy");
        const auto serverBusy = counter(key, "client_busy");
        char conn[96];
        // A missing counter prints as 0 here and in the failures column, whereas a missing
        // client_busy prints as a dash.
        std::snprintf(conn, sizeof conn, "%.0f / %.0f", lo ? lo->median : 0.0, hi ? hi->median : 0.0);
        const auto busyText = [](const std::optional<Stat>& b) {
            char text[16] = "-";
            if (b)
                std::snprintf(text, sizeof text, "%.2f", b->median);
            return std::string(text);
        };
        const std::string clients = busyText(serverBusy) + " / " + busyText(busy);
        // The share is the server's rate over the ceiling's: 700 calls/s against 1000 gives 70 %,
        // which meets a goal of 0.7.
        m_out << "| " << what << " | " << fmt(calls, 0) << " | " << ceilingName << " " << fmt(ceiling, 0) << " | "
              << conn << " | " << (failures ? failures->median : 0) << " | " << clients << " | "
              << percent(calls->median / ceiling->median, goal) << " |\n";
    }

    void throughput() {
        for (const char* conns : {"16", "64"})
            for (const char* backend : {"sqlite", "postgres"}) {
                const std::string c = std::string("conns:") + conns;
                loadRow(std::string("GetVoo ") + backend + " " + conns + " conns",
                        std::string("BM_ServerCalls_GetVoo/") + backend + "/" + c, "BM_EchoCalls_GetVoo/" + c,
                        "echo", 0.7);
            }
        for (const char* backend : {"sqlite", "postgres"}) {
            // The read baseline runs on threads, not connections: its min / max are per thread.
            const auto reads = std::string("BM_ReadsThroughput_GetCusProd/") + backend + "/threads:";
            const auto server = std::string("BM_ServerCalls_GetCusProd/") + backend + "/conns:64";
            const std::string workers = std::to_string(kServerWorkerThreads);
            // The second baseline gives the reads the I/O threads too, less one: 8 workers and 2
            // I/O threads would make 9.
            const std::string most = std::to_string(kServerWorkerThreads + kServerIoThreads - 1);
            loadRow(std::string("GetCusProd ") + backend + " 64 conns", server, reads + workers,
                    "reads (" + workers + " threads)", 0.5);
            loadRow(std::string("GetCusProd ") + backend + " 64 conns (against its reads on " + most + " threads)",
                    server, reads + most, "reads (" + most + " threads)", 0);
        }
        // These rows pass goal 0, so they show the share of the echo's rate without a verdict.
        for (const char* conns : {"16", "64"})
            for (const char* backend : {"sqlite", "postgres"}) {
                const std::string c = std::string("conns:") + conns;
                loadRow(std::string("GetCusProd ") + backend + " " + conns + " conns (against its echo)",
                        std::string("BM_ServerCalls_GetCusProd/") + backend + "/" + c,
                        "BM_EchoCalls_GetCusProd/" + c, "echo", 0);
            }
    }

    // Compares the same method over two lengths of history, with and without snapshots. Only the
    // pair with snapshots is held to the goal: 12 ms at 10 years against 10 ms at 1 year gives
    // 1.20x.
    void history() {
        static const char* methods[] = {"GetCusProd",    "GetCustoReceita", "SetCustoReceita", "GetEmpresa",
                                        "GetCustoCiaMa", "GetServicoVooMa", "GetCustoSeMa"};
        bool header = false;
        for (const char* backend : {"sqlite", "postgres"})
            for (const char* m : methods) {
                const std::string base = std::string("BM_History_") + m + "/" + backend + "/";
                const auto y1 = time(base + "years:1/snapshots:0");
                const auto y1s = time(base + "years:1/snapshots:1");
                const auto y10 = time(base + "years:10/snapshots:0");
                const auto y10s = time(base + "years:10/snapshots:1");
                // The runs without snapshots may be absent; their cells and their ratio then show
                // dashes.
                if (!y1s || !y10s)
                    continue;
                if (!header) {
                    m_out << "\n### One month at the end of 10 years against 1 year of history (goal with "
                             "snapshots: at most 1.5x)\n\n"
                             "| method | backend | 1y ms | 1y+snap ms | 10y ms | 10y+snap ms | 10y/1y without | "
                             "10y/1y with snapshots | goal |\n|---|---|---|---|---|---|---|---|---|\n";
                    header = true;
                }
                char without[32] = "-";
                if (y1 && y10)
                    std::snprintf(without, sizeof without, "%.2fx", y10->median / y1->median);
                m_out << "| " << m << " | " << backend << " | " << fmt(y1) << " | " << fmt(y1s) << " | "
                      << fmt(y10) << " | " << fmt(y10s) << " | " << without << " | "
                      << ratio(y10s->median / y1s->median, 1.5, true) << " |\n";
            }
    }

    // Names the benchmarks that the lookups left out because of an error, in key order, with the
    // message of the last repetition that failed.
    void failures() {
        bool header = false;
        for (const auto& [name, f] : m_r.figures()) {
            if (f.error.empty())
                continue;
            if (!header) {
                m_out << "\n### Benchmarks that did not run\n\n";
                header = true;
            }
            m_out << "- " << name << ": " << f.error << "\n";
        }
    }

private:
    const SummaryReporter& m_r;
    std::ostream& m_out;
    bool m_loadHeader = false;
};

// Returns the whole line of /proc/loadavg, or an empty string where it cannot be read.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

void printSummary(const SummaryReporter& reporter, std::ostream& out) {
    out << "\n## Summary (medians of the repetitions, ± the spread (max - min) / median)\n";
    Tables t(reporter, out);
    t.perCall();
    t.postgresAgainstSqlite();
    t.throughput();
    t.history();
    t.failures();
    out << "\nload average at the end: " << loadAverage() << "\n";
}

} // namespace evolcusto::bench
