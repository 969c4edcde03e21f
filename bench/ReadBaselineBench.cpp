// Read-only baselines: the time the bench database takes just to read the rows a method needs, through
// the server's own data reads (appserver/data, the same prepared SQL the method runs) on a connection of
// this process, results consumed into the plain structs, no cost engine, no JSON, no HTTP. Each method's
// full call (ServerCallBench.cpp) is compared with the baseline of the same name; the throughput baseline
// runs GetCusProd's reads on as many threads as the server has workers, each on its own connection, which
// is what the server's calls per second are compared with.
#include "bench/LoadBench.h"
#include "bench/Registry.h"

#include "appserver/data/CostInputsReader.h"
#include "appserver/data/CostRecords.h"
#include "appserver/data/LoadReads.h"
#include "appserver/data/Lookups.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

namespace evolcusto::bench {

namespace data = appserver::data;
namespace engine = appserver::engine;

namespace {

engine::Day parseDay(const std::string& iso) {
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    if (std::sscanf(iso.c_str(), "%d-%u-%u", &y, &m, &d) != 3)
        throw std::runtime_error("bad date " + iso);
    return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

// Reads what was added and counts the movements it brought.
std::size_t movementsRead(data::CostInputsReader& reader) {
    std::size_t movements = 0;
    for (const auto& [item, list] : reader.read().movements)
        movements += list.size();
    return movements;
}

// Every manual the loads name, with the services loaded under it (as the load cost methods read them).
std::size_t readLoadedManuals(db::Database& db, const BenchCases& c, engine::DayRange range,
                              const std::vector<engine::ServiceLoad>& loads) {
    std::map<engine::ManualKey, std::set<std::string>> byManual;
    for (const auto& l : loads)
        byManual[{l.airline, l.manual}].insert(l.service);
    data::CostInputsReader reader(db, c.branch, range);
    for (const auto& [key, services] : byManual)
        reader.addManual(std::get<0>(key), std::get<1>(key), services);
    return movementsRead(reader) + loads.size();
}

} // namespace

std::size_t readsOf(Method m, db::Database& db, const BenchCases& c, const std::string& from,
                    const std::string& to) {
    if (m == Method::GetVoo) // The airline's legs at the branch with their airports' names.
        return data::readLegs(db, c.branch, c.airline, std::nullopt).size();
    const engine::DayRange range{parseDay(from), parseDay(to)};
    switch (m) {
    case Method::GetCusProd: {
        // The item and its movements at the branch.
        data::CostInputsReader reader(db, c.branch, range);
        reader.addProduct(c.item);
        return movementsRead(reader);
    }
    case Method::GetCustoReceita:
        // The branch's first movement day: the answer is a row per day from there, to be filled in.
        return data::firstMovementDay(db, c.branch) ? 1 : 0;
    case Method::SetCustoReceita: {
        // The recipe's row, the branch and its airline's manual, then the recipe tree in the standard and
        // the airline compositions with every item's movements (its CUSTOREC write is apart).
        const auto row = data::readProductRow(db, c.recipe);
        benchmark::DoNotOptimize(row);
        if (!data::branchExists(db, c.branch) || !data::manualExists(db, c.branch, c.airline, c.manual))
            throw std::runtime_error("the bench airline has no 2026 manual at the branch");
        data::CostInputsReader reader(db, c.branch, range);
        reader.addProduct(c.recipe);
        reader.addProduct(c.recipe, c.airline);
        return movementsRead(reader);
    }
    case Method::GetEmpresa:
        // The kitchen's loads under its valid manuals, then each manual with the services loaded under it.
        return readLoadedManuals(db, c, range, data::readKitchenLoads(db, c.branch, range));
    case Method::GetCustoCiaMa:
        return readLoadedManuals(db, c, range, data::readAirlineLoads(db, c.branch, c.airline, c.manual));
    case Method::GetServicoVooMa:
        return readLoadedManuals(db, c, range,
                                 data::readLegLoads(db, c.branch, c.airline, c.manual, c.flight, c.leg));
    case Method::GetCustoSeMa: {
        data::CostInputsReader reader(db, c.branch, range);
        reader.addManual(c.airline, c.manual, {c.service});
        return movementsRead(reader);
    }
    case Method::GetVoo:
        break;
    }
    return 0;
}

namespace {
const std::string kBaselineSession = "bench-write-baseline";
}

std::size_t writeOfSetCustoReceita(db::Database& db, const BenchCases& c, const std::string& from,
                                   const std::string& to) {
    std::vector<data::RecipeCostRecord> rows;
    for (engine::Day d = parseDay(from); d <= parseDay(to); d += std::chrono::days(1))
        rows.push_back({d, {12.5, 13.5, 12.25, 13.25, 12.75, 13.75, 12.5, 13.5}});
    data::replaceRecipeCosts(db, kBaselineSession, c.branch, c.recipe, rows);
    return rows.size();
}

void clearBaselineWrites(db::Database& db, const BenchCases& c) {
    data::deleteCostRecords(db, kBaselineSession, c.branch, std::nullopt);
}

namespace {

// One load window of GetCusProd's two-year reads, one thread per connection: the reads each thread did.
// Throws what the first failing read threw.
std::vector<std::uint64_t> readWindow(std::vector<std::unique_ptr<db::Database>>& connections,
                                      const BenchCases& cases, std::chrono::steady_clock::time_point deadline) {
    const Period& period = benchPeriods().back();
    std::vector<std::uint64_t> counts(connections.size(), 0);
    std::atomic<bool> failed{false};
    std::string failure;
    std::vector<std::thread> workers;
    workers.reserve(connections.size());
    for (std::size_t i = 0; i < connections.size(); ++i) {
        workers.emplace_back([&, i] {
            try {
                while (std::chrono::steady_clock::now() < deadline && !failed) {
                    benchmark::DoNotOptimize(
                        readsOf(Method::GetCusProd, *connections[i], cases, period.from, period.to));
                    ++counts[i];
                }
            } catch (const std::exception& e) {
                if (!failed.exchange(true))
                    failure = e.what();
            }
        });
    }
    for (auto& w : workers)
        w.join();
    if (failed)
        throw std::runtime_error(failure);
    return counts;
}

// GetCusProd's two-year reads on `threads` threads, each on its own connection, for one load window per
// iteration: reads per second, and the fewest and most one thread did (per second).
void BM_ReadsThroughput_GetCusProd(benchmark::State& state, Backend backend) {
    try {
        auto& env = BenchEnvironment::get(backend);
        const auto threads = static_cast<std::size_t>(state.range(0));
        std::vector<std::unique_ptr<db::Database>> connections;
        connections.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i)
            connections.push_back(db::Database::open(env.databaseLocation()));
        double seconds = 0;
        double reads = 0;
        double minRate = std::numeric_limits<double>::max();
        double maxRate = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            const auto counts = readWindow(connections, env.cases(), start + loadWindow());
            const double window =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(window);
            seconds += window;
            for (const auto n : counts)
                reads += static_cast<double>(n);
            const auto [lo, hi] = std::minmax_element(counts.begin(), counts.end());
            minRate = std::min(minRate, static_cast<double>(*lo) / window);
            maxRate = std::max(maxRate, static_cast<double>(*hi) / window);
        }
        state.counters["calls_per_s"] = seconds > 0 ? reads / seconds : 0;
        state.counters["conn_min_per_s"] = minRate;
        state.counters["conn_max_per_s"] = maxRate;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

void registerReadThroughput(Backend backend) {
    const std::string name = std::string("BM_ReadsThroughput_GetCusProd/") + backendName(backend);
    benchmark::RegisterBenchmark(name.c_str(),
                                 [backend](benchmark::State& s) { BM_ReadsThroughput_GetCusProd(s, backend); })
        ->ArgName("threads")
        ->Arg(kServerWorkerThreads)
        // The server may run this many calls at once: its workers and, inline, all its network threads but
        // one (appserver/workers/InlineCalls.h).
        ->Arg(kServerWorkerThreads + kServerIoThreads - 1)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}

} // namespace evolcusto::bench
