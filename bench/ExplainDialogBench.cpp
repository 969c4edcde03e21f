// "Por que mudou?" on the client: the kitchen's GetVarEmpresa call (composition view, the largest split)
// through the client's own remote object, then the explanation window made from that answer and painted
// (FormCreate over the split, both tabs' models, the bridge chart, one paint of the window), in one run on
// the bench database (as evolcusto-bench makes it: run that first) over the month that ends on its last day.
//
// Run: build/bin/evolcusto-explain-bench   (offscreen Qt; see docs/benchmarks.md)

#include "chart/TfrmPorQueMudou.h"

#include "db/sample/Sample.h"
#include "server/JsonRpcClient.h"
#include "server/RdmEvolCusto.h"
#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include "host/services/Routines.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QRandomGenerator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using evolcusto::server::DataPacket;

// The members are destroyed in reverse order, so rdm goes before the client it was built on, and
// the server before the temporary directory.
struct Session {
    testsupport::TempDir dir{"evolcusto-explain-bench"};
    std::unique_ptr<testsupport::ServerProcess> server;
    evolcusto::server::JsonRpcClient client;
    std::unique_ptr<evolcusto::server::RdmEvolCusto> rdm;
    QDate from = QDate::fromString(QString::fromLatin1(evolcusto::db::sample::kLastDay), Qt::ISODate).addDays(-30);
    QDate to = QDate::fromString(QString::fromLatin1(evolcusto::db::sample::kLastDay), Qt::ISODate);

    // Made on first use and shared by both benchmarks, so the operator, server and login are set
    // up once. If the constructor throws, the static stays unmade and the next call tries again.
    static Session& get() {
        static Session s;
        return s;
    }

private:
    // The order matters: the operator must be in the database before Login, and the client needs
    // the started server's host and port before rdm can call through it.
    Session() {
        const char* env = std::getenv("EVOLCUSTO_BENCH_DB");
        const std::string database = env ? env : std::string(EVOLCUSTO_BENCH_DEFAULT_DIR) + "/bench.db";
        if (!std::filesystem::exists(database))
            throw std::runtime_error(database + " does not exist: run evolcusto-bench once to make it");
        // A password of this run's own, never one written in the source.
        const QString password = QString::number(QRandomGenerator::system()->generate64(), 36) +
                                 QString::number(QRandomGenerator::system()->generate64(), 36);
        // The operator code is fixed and nothing here removes it, so a later run can meet it again
        // with a different password; hence the replace option below.
        const std::string passwordFile = dir.write("senha", password.toStdString() + "\n");
        testsupport::requireSuccess(testsupport::runProcess(testsupport::dbToolPath(),
                                                            {"operator", "add", "BENCHEXPL", "--branch", "0001",
                                                             "--password-file", passwordFile, "--replace",
                                                             database}),
                                    "evolcusto-db operator add");
        server = std::make_unique<testsupport::ServerProcess>(database);
        client.setEndpoint(QString::fromStdString(server->host()), server->port(),
                           evolcusto::server::endpointPath(QString::fromLatin1(evolcusto::server::kRdmEvolCustoName)));
        client.setTimeoutMs(60000);
        rdm = std::make_unique<evolcusto::server::RdmEvolCusto>(client);
        client.setToken(rdm->Login(QStringLiteral("BENCHEXPL"), password).token);
    }
};

// Asks about branch 0001, the one the operator was added to, over the session's dates. Both
// benchmarks fetch through here, so the window is measured on the same question that the call
// benchmark times.
DataPacket kitchenSplit(Session& s) {
    return evolcusto::host::CheckResultServ(s.rdm->GetVarEmpresa(QStringLiteral("0001"), s.from, s.to, 0), true)
        .value<DataPacket>();
}

// The session is obtained before the loop, so starting the server and logging in are not timed.
// Any std::exception on the way marks the benchmark as skipped with its message instead of ending
// the run.
void BM_ExplainCall_GetVarEmpresa(benchmark::State& state) {
    try {
        Session& s = Session::get();
        std::size_t rows = 0;
        for (auto _ : state) {
            const DataPacket p = kitchenSplit(s);
            rows = static_cast<std::size_t>(p.rows.size());
            benchmark::DoNotOptimize(rows);
        }
        state.counters["rows"] = static_cast<double>(rows);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_ExplainDialog_OpenAndPaint(benchmark::State& state) {
    try {
        Session& s = Session::get();
        // Fetched once, ahead of the loop, so that the server's time stays out of the window's
        // figures.
        DataPacket packet = kitchenSplit(s);
        QWidget owner;
        owner.resize(1280, 760);
        for (auto _ : state) {
            // Stands in for the remote call: whatever question the window asks, it gets a copy of
            // the packet already held.
            auto fetch = [&](const Cli_vtr51401::ChangeQuestion&) { return packet; };
            // The window is local to the loop body, so each iteration times its construction and
            // destruction as well as the paint. The owner is declared outside and outlives every
            // window.
            Cli_vtr51401::TfrmPorQueMudou window(&owner, QStringLiteral("Custo da Empresa"),
                                                 {s.from, s.to, false, 0, false}, fetch, {});
            window.FormCreate(&window);
            window.resize(1180, 740);
            // grab() renders the widget into a pixmap without showing it, which gives one full
            // paint at the size just set.
            const QPixmap painted = window.grab();
            benchmark::DoNotOptimize(painted.cacheKey());
        }
        state.counters["rows"] = static_cast<double>(packet.rows.size());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

} // namespace

// Wall-clock time is used because the server is a separate process: while the client waits for the
// answer, its own CPU time hardly advances.
BENCHMARK(BM_ExplainCall_GetVarEmpresa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExplainDialog_OpenAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Qt reads the platform name when the application object is built, so it must be set before
    // that. A value already in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Initialize takes the benchmark library's own flags out of argv, so what the next check finds
    // left over is a mistyped or unknown argument, and the run stops with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
