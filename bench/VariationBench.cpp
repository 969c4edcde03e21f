// The six GetVar calls, both views, each right after the chart call of the same kind over the month that
// ends at B (the bench period "1m": A and B its first and last days), one call at a time over one keep-alive
// loopback connection to the real server, as BM_Call_ times them.
//
// Names: BM_VarChart_METHOD/BACKEND/1m (the chart's own call: GetEmpresa, GetCustoCiaMa, GetServicoVooMa,
// GetCustoSeMa, SetCustoReceita for the recipe figure, GetCusProd for the item's), then
// BM_Var_GetVarMETHOD/BACKEND/view:0 and view:1.
#include "bench/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

namespace evolcusto::bench {

namespace json = boost::json;

namespace {

using CallMaker = std::function<ServerCall(const BenchCases&, const Period&, testsupport::RpcClient&,
                                           const std::string& operatorCode, int view)>;

// Shared by the chart and the variation benchmarks: make builds the call, one untimed request
// shows that it answers with rows, then the same request text is posted over and over in the timed
// loop. A missing PostgreSQL setting, an answer without rows, a bad reply or an exception ends as
// a skipped benchmark carrying its reason, so the benchmarks registered after it still run.
void measure(benchmark::State& state, Backend backend, const CallMaker& make, int view) {
    try {
        if (backend == Backend::Postgres && !std::getenv("EVOLCUSTO_BENCH_PG"))
            return state.SkipWithError("EVOLCUSTO_BENCH_PG is not set");
        auto& env = BenchEnvironment::get(backend);
        testsupport::RpcClient connection("127.0.0.1", env.port());
        connection.setToken(env.token());
        // Call and request text are made before the loop, so the time covers the round trip and
        // the check of the reply but not the building of JSON. The token is set first because a
        // maker is handed this same connection.
        const ServerCall call = make(env.cases(), benchPeriods().front(), connection, env.operatorCode(), view);
        const std::string request = testsupport::rpcRequest(call.method, call.params);
        // Asked once outside the timing, for the row count and to turn down a case that would only
        // time an empty answer. rows refers into first, so first must live until the counters are
        // set after the loop.
        const json::value first = connection.result(call.method, call.params);
        const auto& rows = first.as_object().at("rows").as_array();
        if (rows.empty())
            return state.SkipWithError((call.method + " answered no rows for the bench case").c_str());
        std::size_t bytes = 0;
        for (auto _ : state) {
            const testsupport::HttpReply reply = connection.post(request);
            // Status 200 is not enough, since a JSON-RPC error can arrive with it too; one such
            // reply stops the benchmark instead of counting as a fast call.
            if (reply.status != 200 || !isResult(reply.body))
                return state.SkipWithError((call.method + ": " + reply.body.substr(0, 300)).c_str());
            bytes = reply.body.size();
            benchmark::DoNotOptimize(reply.body.data());
        }
        // A prefix test that, of the calls in kinds(), only SetCustoReceita passes. The delete
        // runs once after the loop, so its cost stays out of the times.
        if (call.method.rfind("Set", 0) == 0)
            connection.result("DelCustRec", json::array{env.cases().branch, "0000000000"});
        state.counters["rows"] = static_cast<double>(rows.size());
        state.counters["answer_bytes"] = static_cast<double>(bytes);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// One pair to compare. The two strings only form the benchmark names; the method really sent is
// the one the makers put in their ServerCall, so a renamed method must be changed in both places.
struct Kind {
    const char* chart;   // the chart's own call
    const char* variation;
    CallMaker chartCall; // view ignored
    CallMaker varCall;
};

// Built on first use and never changed afterwards. The registered benchmarks keep references to
// these elements and run later, so the vector must stay static and must not grow.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"GetEmpresa", "GetVarEmpresa",
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int) {
             return ServerCall{"GetEmpresa", json::array{c.branch, p.from, p.to}};
         },
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int view) {
             // Parameters go by position: the variation call repeats the chart's list and adds
             // view at the end, so both calls cover the same branch and period.
             return ServerCall{"GetVarEmpresa", json::array{c.branch, p.from, p.to, view}};
         }},
        {"GetCustoCiaMa", "GetVarCustoCiaMa",
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int) {
             return ServerCall{"GetCustoCiaMa", json::array{c.airline, c.manual, p.from, p.to, c.branch}};
         },
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int view) {
             return ServerCall{"GetVarCustoCiaMa", json::array{c.airline, c.manual, p.from, p.to, c.branch, view}};
         }},
        {"GetServicoVooMa", "GetVarServicoVooMa",
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int) {
             // Here the manual comes after the dates, while GetCustoCiaMa takes it before them;
             // keep each method's own order when copying an entry.
             return ServerCall{"GetServicoVooMa",
                               json::array{c.airline, c.flight, c.leg, p.from, p.to, c.manual, c.branch}};
         },
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int view) {
             return ServerCall{"GetVarServicoVooMa",
                               json::array{c.airline, c.flight, c.leg, p.from, p.to, c.manual, c.branch, view}};
         }},
        {"GetCustoSeMa", "GetVarCustoSeMa",
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int) {
             return ServerCall{"GetCustoSeMa", json::array{c.service, c.airline, c.manual, p.from, p.to, c.branch}};
         },
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int view) {
             return ServerCall{"GetVarCustoSeMa",
                               json::array{c.service, c.airline, c.manual, p.from, p.to, c.branch, view}};
         }},
        // The recipe chart's figures come from SetCustoReceita (GetCustoReceita only gives the days).
        {"SetCustoReceita", "GetVarCustoReceita",
         [](const BenchCases& c, const Period& p, testsupport::RpcClient& rpc, const std::string& op, int) {
             // The one maker that uses the connection and the operator code; callOf needs both to
             // prepare this call, and it does so before the timing starts.
             return callOf(Method::SetCustoReceita, c, p.from, p.to, op, rpc);
         },
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int view) {
             return ServerCall{"GetVarCustoReceita",
                               json::array{c.branch, p.from, p.to, c.recipe, 4, true, c.airline, c.manual, view}};
         }},
        {"GetCusProd", "GetVarCusProd",
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int) {
             return ServerCall{"GetCusProd", json::array{c.item, p.from, p.to, c.branch}};
         },
         [](const BenchCases& c, const Period& p, testsupport::RpcClient&, const std::string&, int view) {
             // Two more fixed arguments stand between the chart's list and view, so view is the
             // seventh parameter here and not the fifth.
             return ServerCall{"GetVarCusProd", json::array{c.item, p.from, p.to, c.branch, 0, false, view}};
         }},
    };
    return all;
}

} // namespace

// Registers three benchmarks per kind and backend, 3 x 6 x 2 = 36 in all. Google Benchmark runs
// them in the order of registration by default, which is what puts each variation right after its
// chart call. Real time is used because this thread mostly waits for the server, and its own CPU
// time would leave that wait out.
void registerVariationBenchmarks() {
    for (const Backend backend : {Backend::SQLite, Backend::Postgres}) {
        const std::string b = backendName(backend);
        for (const Kind& k : kinds()) {
            benchmark::RegisterBenchmark(("BM_VarChart_" + std::string(k.chart) + "/" + b + "/1m").c_str(),
                                         [backend, &k](benchmark::State& s) { measure(s, backend, k.chartCall, 0); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            // k is captured by reference, which is sound because it names an element of the static
            // vector; backend and view are loop variables and have to be copied.
            for (int view : {0, 1})
                benchmark::RegisterBenchmark(
                    ("BM_Var_" + std::string(k.variation) + "/" + b + "/view:" + std::to_string(view)).c_str(),
                    [backend, &k, view](benchmark::State& s) { measure(s, backend, k.varCall, view); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        }
    }
}

} // namespace evolcusto::bench
