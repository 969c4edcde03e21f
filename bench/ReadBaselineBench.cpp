// Read-only baselines: the time the bench database takes just to read the rows a method needs, through
// the server's own data reads (appserver/data, the same prepared SQL the method runs) on a connection of
// this process, results consumed into the plain structs, no cost engine, no JSON, no HTTP. Each method's
// full call (ServerCallBench.cpp) is compared with the baseline of the same name.
#include "bench/BenchEnvironment.h"

#include "appserver/data/CostInputsReader.h"
#include "appserver/data/CostRecords.h"
#include "appserver/data/LoadReads.h"
#include "appserver/data/Lookups.h"
#include "db/sample/Sample.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

namespace evolcusto::bench {

namespace data = appserver::data;
namespace engine = appserver::engine;
namespace {

engine::Day parseDay(const std::string& iso) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(iso.c_str(), "%d-%u-%u", &y, &m, &d) != 3)
        throw std::runtime_error("bad date " + iso);
    return std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
}

// What GetCusProd reads: the item and its movements at the branch up to the range's end.
std::size_t readGetCusProd(db::Database& db, const BenchCases& c) {
    data::CostInputsReader reader(db, c.branch, {parseDay(c.twoYearsFrom), parseDay(c.twoYearsTo)});
    reader.addProduct(c.item);
    return reader.inputs().movements.at(c.item).size();
}

// What SetCustoReceita reads: the recipe's row, its airline's manual, then the recipe tree in the standard
// and the airline compositions with every item's movements (its CUSTOREC write is not a read: left out).
std::size_t readSetCustoReceita(db::Database& db, const BenchCases& c) {
    const auto row = data::readProductRow(db, c.recipe);
    benchmark::DoNotOptimize(row);
    if (!data::manualExists(db, c.branch, c.airline, db::sample::kManual2026))
        throw std::runtime_error("the bench airline has no 2026 manual");
    data::CostInputsReader reader(db, c.branch, {parseDay(c.oneYearFrom), parseDay(c.oneYearTo)});
    reader.addProduct(c.recipe);
    reader.addProduct(c.recipe, c.airline);
    std::size_t movements = 0;
    for (const auto& [item, list] : reader.inputs().movements)
        movements += list.size();
    return movements;
}

// What GetEmpresa reads: the kitchen's loads under its valid manuals, then each manual with the services
// loaded under it and everything those are made of.
std::size_t readGetEmpresa(db::Database& db, const BenchCases& c) {
    const engine::DayRange range{parseDay(c.oneYearFrom), parseDay(c.oneYearTo)};
    const auto loads = data::readKitchenLoads(db, c.branch, range);
    std::map<engine::ManualKey, std::set<std::string>> byManual;
    for (const auto& l : loads)
        byManual[{l.airline, l.manual}].insert(l.service);
    data::CostInputsReader reader(db, c.branch, range);
    for (const auto& [key, services] : byManual)
        reader.addManual(std::get<0>(key), std::get<1>(key), services);
    std::size_t movements = 0;
    for (const auto& [item, list] : reader.inputs().movements)
        movements += list.size();
    return movements + loads.size();
}

// What SetCustoReceita writes after it has computed: its answer's rows (one a day of the year, eight
// figures each) replacing the session's earlier rows of the branch and recipe in CUSTOREC, in one
// transaction. Not part of any read baseline: shown beside them because it is part of the method's time.
std::size_t writeSetCustoReceita(db::Database& db, const BenchCases& c) {
    static const std::string session = "bench-write-baseline";
    std::vector<data::RecipeCostRecord> rows;
    for (engine::Day d = parseDay(c.oneYearFrom); d <= parseDay(c.oneYearTo); d += std::chrono::days(1))
        rows.push_back({d, {12.5, 13.5, 12.25, 13.25, 12.75, 13.75, 12.5, 13.5}});
    data::replaceRecipeCosts(db, session, c.branch, c.recipe, rows);
    return rows.size();
}

// What GetVoo reads: the airline's legs at the branch with their airports' names.
std::size_t readGetVoo(db::Database& db, const BenchCases& c) {
    return data::readLegs(db, c.branch, c.airline, std::nullopt).size();
}

void measureReads(benchmark::State& state, std::size_t (*read)(db::Database&, const BenchCases&)) {
    try {
        auto& env = BenchEnvironment::get();
        std::size_t rows = 0;
        for (auto _ : state) {
            rows = read(env.database(), env.cases());
            benchmark::DoNotOptimize(rows);
        }
        state.counters["rows_read"] = static_cast<double>(rows);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_Reads_GetCusProd(benchmark::State& state) {
    measureReads(state, readGetCusProd);
}
void BM_Reads_SetCustoReceita(benchmark::State& state) {
    measureReads(state, readSetCustoReceita);
}
void BM_Reads_GetEmpresa(benchmark::State& state) {
    measureReads(state, readGetEmpresa);
}
void BM_Reads_GetVoo(benchmark::State& state) {
    measureReads(state, readGetVoo);
}
void BM_Writes_SetCustoReceita(benchmark::State& state) {
    measureReads(state, writeSetCustoReceita);
    try {
        auto& env = BenchEnvironment::get();
        data::deleteCostRecords(env.database(), "bench-write-baseline", env.cases().branch, std::nullopt);
    } catch (const std::exception&) {
        // The environment failed: measureReads has reported it.
    }
}

} // namespace

BENCHMARK(BM_Reads_GetCusProd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reads_SetCustoReceita)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reads_GetEmpresa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reads_GetVoo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Writes_SetCustoReceita)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace evolcusto::bench
