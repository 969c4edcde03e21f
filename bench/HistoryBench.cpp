// One month at the end of the history, against how long the history is and whether cost snapshots are
// built: the small sample made with 1 and with 10 years of movements (`evolcusto-db create --sample small
// --years N`), each served by its own cost server process, one call at a time over a keep-alive loopback
// connection. Arguments: years of history, snapshots (0: none, the table emptied before the run; 1:
// `evolcusto-db snapshot` run before it). With EVOLCUSTO_BENCH_PG set to a PostgreSQL connection string
// whose role may create databases, the same cases run on PostgreSQL databases beside the SQLite files.
//
// The databases live under bench-data/ (history-1y.db, history-10y.db; PostgreSQL databases
// bench_history_1y and _10y) and are made on the first run; delete them to make them again.

#include "bench/BenchEnvironment.h"
#include "bench/Registry.h"

#include "db/Database.h"
#include "db/sample/Sample.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/RpcClient.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <boost/json/serialize.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace evolcusto::bench {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;

// One history length on one backend: its database, an operator, a running server and a logged-in client.
struct History {
    std::string location;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<testsupport::ServerProcess> server;
    std::unique_ptr<testsupport::RpcClient> client;
    std::string first, last; ///< the last month of the movements
    /// The airline's manual valid in that month: the 2025 one when the history is that one year, else the
    /// 2026 one, which the sample runs to the last day of a longer history.
    std::string manual;
    std::string password;

    History(const std::string& backend, int years) {
        const std::string dir = EVOLCUSTO_BENCH_DEFAULT_DIR;
        fs::create_directories(dir);
        const std::string tag = std::to_string(years) + "y";
        if (backend == "sqlite") {
            location = (fs::path(dir) / ("history-" + tag + ".db")).string();
            if (!fs::exists(location)) {
                const std::string partial = location + ".partial";
                for (const char* suffix : {"", "-wal", "-shm"})
                    fs::remove(partial + suffix);
                std::fprintf(stderr, "bench: making %s (once)...\n", location.c_str());
                runDbTool({"create", "--sample", "small", "--years", std::to_string(years), partial},
                          "evolcusto-db create");
                fs::rename(partial, location);
            }
        } else {
            location = postgresDatabase("bench_history_" + tag);
            auto probe = db::Database::open(location);
            // The sample is written in one transaction: movements present means a whole sample.
            if (!probe->hasTable("MOVESTOQUE") || probe->query("SELECT 1 FROM MOVESTOQUE LIMIT 1").empty()) {
                std::fprintf(stderr, "bench: making PostgreSQL database bench_history_%s (once)...\n",
                             tag.c_str());
                runDbTool(
                    {"create", "--sample", "small", "--years", std::to_string(years), "--replace", location},
                    "evolcusto-db create");
            }
        }
        db = db::Database::open(location);
        password = testsupport::randomHex(16);
        const std::string passwordFile =
            (fs::path(dir) / ("history-password-" + backend + "-" + tag)).string();
        testsupport::writePrivateFile(passwordFile, password + "\n");
        std::vector<std::string> args{
            "operator",        "add",        "HIST",  "--branch", db::sample::kBranch1,
            "--password-file", passwordFile, location};
        if (!db->query("SELECT 1 FROM OPERADOR WHERE CDOPERADOR = 'HIST'").empty())
            args.insert(args.end() - 1, "--replace");
        runDbTool(args, "evolcusto-db operator add");
        const int lastYear = 2024 + years;
        first = std::to_string(lastYear) + "-12-01";
        manual = years == 1 ? db::sample::kManual2025 : db::sample::kManual2026;
        last = std::to_string(lastYear) + "-12-31";
        server = std::make_unique<testsupport::ServerProcess>(location);
        client = std::make_unique<testsupport::RpcClient>(server->host(),
                                                          static_cast<unsigned short>(server->port()));
        client->login("HIST", password);
    }

    void setSnapshots(bool wanted) {
        if (wanted)
            runDbTool({"snapshot", location}, "evolcusto-db snapshot");
        else
            db->execute("DELETE FROM CUSTOSNAP");
    }
};

History& history(const std::string& backend, int years) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<History>> all;
    auto& slot = all[{backend, years}];
    if (!slot)
        slot = std::make_unique<History>(backend, years);
    return *slot;
}

json::array paramsFor(Method m, History& h) {
    const std::string b = db::sample::kBranch1;
    switch (m) {
    case Method::GetCusProd:
        return {db::sample::kItemFileMignon, h.first, h.last, b};
    case Method::GetCustoReceita:
        return {b, h.first, h.last};
    case Method::SetCustoReceita:
        return {h.client->result("GetCustoReceita", {b, h.first, h.last}),
                b,
                db::sample::kRecipeWithAirline,
                h.first,
                "HIST",
                true,
                db::sample::kAirline1,
                db::sample::kManual2026};
    case Method::GetEmpresa:
        return {b, h.first, h.last};
    case Method::GetCustoCiaMa:
        return {db::sample::kAirline1, h.manual, h.first, h.last, b};
    case Method::GetServicoVooMa:
        return {db::sample::kAirline1, db::sample::kFlight, db::sample::kLeg1, h.first, h.last, h.manual, b};
    case Method::GetCustoSeMa:
        return {db::sample::kService, db::sample::kAirline1, h.manual, h.first, h.last, b};
    case Method::GetVoo:
        break;
    }
    return {};
}

void measure(benchmark::State& state, const std::string& backend, Method m) {
    try {
        if (backend == "postgres" && !std::getenv("EVOLCUSTO_BENCH_PG"))
            return state.SkipWithError("EVOLCUSTO_BENCH_PG is not set");
        History& h = history(backend, static_cast<int>(state.range(0)));
        h.setSnapshots(state.range(1) != 0);
        const std::string method = methodName(m);
        const json::array params = paramsFor(m, h);
        const std::string request = testsupport::rpcRequest(method, params);
        const json::value first = h.client->result(method, params);
        if (first.as_object().at("rows").as_array().empty())
            return state.SkipWithError((method + " answered no rows").c_str());
        std::size_t bytes = 0;
        for (auto _ : state) {
            const testsupport::HttpReply reply = h.client->post(request);
            if (reply.status != 200 || reply.body.find("\"result\":") == std::string::npos)
                return state.SkipWithError((method + ": " + reply.body.substr(0, 300)).c_str());
            bytes = reply.body.size();
            benchmark::DoNotOptimize(reply.body.data());
        }
        if (m == Method::SetCustoReceita)
            h.client->result("DelCustRec", json::array{db::sample::kBranch1, "0000000000"});
        state.counters["answer_bytes"] = static_cast<double>(bytes);
        state.counters["snapshots"] =
            static_cast<double>(db::asInt(h.db->query("SELECT count(*) FROM CUSTOSNAP").rows.at(0).at(0)));
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

void registerHistoryBenchmarks() {
    for (const char* backend : {"sqlite", "postgres"})
        for (const Method m : costMethods()) {
            const std::string name = std::string("BM_History_") + methodName(m) + "/" + backend;
            benchmark::RegisterBenchmark(name.c_str(), [backend = std::string(backend),
                                                        m](benchmark::State& s) { measure(s, backend, m); })
                ->ArgNames({"years", "snapshots"})
                ->Args({1, 0})
                ->Args({1, 1})
                ->Args({10, 0})
                ->Args({10, 1})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
}

} // namespace evolcusto::bench
