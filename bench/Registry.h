#pragma once
// The benchmark families, registered by main in the order they run: the single calls side by side with
// their baselines, then the loads, then the history lengths. What they share across files is here.

#include "bench/BenchEnvironment.h"
#include "bench/EchoServer.h"
#include "bench/ServerCalls.h"

#include "db/Database.h"

#include <cstddef>
#include <string>

namespace evolcusto::bench {

/// For each backend, method and period: the bare echo of the call's sizes (SQLite pass only), the
/// method's reads (and SetCustoReceita's write), then the call itself (ServerCallBench.cpp).
void registerCallBenchmarks();
/// The echo, the server and the read baseline under load (EchoBench.cpp, ServerThroughputBench.cpp,
/// ReadBaselineBench.cpp).
void registerThroughputBenchmarks();
/// GetCusProd's reads on the server's worker count of threads, each with its own connection.
void registerReadThroughput(Backend backend);
/// The six GetVar calls, both views, each beside the chart call of its kind over the month (VariationBench.cpp).
void registerVariationBenchmarks();
/// One month at the end of 1 and 10 years of history, with and without snapshots (HistoryBench.cpp).
void registerHistoryBenchmarks();

/// The echo server every echo benchmark uses, started on first use with the cost server's I/O threads.
EchoServer& sharedEchoServer();
/// The echo server's target that asks for an answer body of `bytes` bytes.
std::string echoTarget(std::size_t bytes);

/// The real sizes of `m`'s call over `period` on the SQLite bench database (measured once, then kept).
CallSizes realSizes(Method m, const Period& period);

/// What `m` reads for [from, to] through the server's own data reads on `db`: the rows read.
std::size_t readsOf(Method m, db::Database& db, const BenchCases& c, const std::string& from,
                    const std::string& to);
/// SetCustoReceita's write for [from, to] (its answer's rows into CUSTOREC, in one transaction), under a
/// session of the benchmark's own; clearBaselineWrites removes what it wrote.
std::size_t writeOfSetCustoReceita(db::Database& db, const BenchCases& c, const std::string& from,
                                   const std::string& to);
void clearBaselineWrites(db::Database& db, const BenchCases& c);

} // namespace evolcusto::bench
