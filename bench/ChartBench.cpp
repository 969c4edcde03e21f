// The chart screen with 365, 3,650 and 36,500 records in all 90 series: opening it through its first
// paint (FormCreate over an airline chart request's cost packet, then the first drawing) and a style switch,
// each beside a bare baseline in the same run: the same points put into 90 plain QCustomPlot plot items
// in bulk (one copy per item, the screen's mix of 72 graphs and 18 bar plots, the first one shown) and
// drawn once. Peak heap (max_bytes_used) comes from the heap counter.
//
// Run: build/bin/evolcusto-chart-bench   (offscreen Qt; see docs/benchmarks.md)

#include "bench/HeapCounter.h"

#include "chart/TfrmGraficoCusto.h"

#include "host/chart/FormatFloat.h"
#include "server/DataPacket.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <cmath>
#include <memory>
#include <utility>

namespace {

using evolcusto::server::DataPacket;
using evolcusto::server::FieldType;

constexpr int kWidth = 1280;
constexpr int kHeight = 760;

// A year of days per 365 records, from 01/01/1990 on, with a cost that drifts.
DataPacket costPacket(int records) {
    DataPacket packet;
    packet.fields = {{"DTCUSTOMA", FieldType::DateTime, 0}, {"VALOR", FieldType::Float, 0}};
    packet.rows.reserve(records);
    const QDate first(1990, 1, 1);
    for (int i = 0; i < records; ++i)
        packet.rows.append({first.addDays(i), 1000.0 + 200.0 * std::sin(i / 45.0) + i * 0.01});
    return packet;
}

std::unique_ptr<Cli_vtr51401::TfrmGraficoCusto> openChart(const DataPacket& packet) {
    // An airline chart over the packet, as the filter screen asks for it.
    Cli_vtr51401::ChartRequest request;
    request.kind = Cli_vtr51401::ChartKind::Companhia;
    request.texts.airline = QStringLiteral("Aerosul Linhas Aéreas");
    request.start = QDate(1990, 1, 1);
    request.end = QDate(2089, 12, 31);
    request.costs = packet;
    auto chart = std::make_unique<Cli_vtr51401::TfrmGraficoCusto>(std::move(request));
    chart->FormCreate(chart.get());
    chart->dchPadrao->resize(kWidth, kHeight);
    chart->dchPadrao->Refresh();
    return chart;
}

void BM_ChartScreen_Open(benchmark::State& state) {
    const DataPacket packet = costPacket(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<Cli_vtr51401::TfrmGraficoCusto> chart = openChart(packet);
        benchmark::DoNotOptimize(chart.get());
        state.PauseTiming();
        chart.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 90);
}

// The same points into 90 bare plot items, in bulk, drawn once.
std::unique_ptr<QCustomPlot> bareChart(const DataPacket& packet) {
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(kWidth, kHeight);
    const auto n = packet.rows.size();
    QVector<double> keys(n), values(n);
    for (qsizetype i = 0; i < n; ++i) {
        keys[i] = evolcusto::host::DateToDateTime(packet.rows[i][0].toDate());
        values[i] = packet.rows[i][1].toDouble();
    }
    for (int i = 0; i < 90; ++i) {
        // As in the screen's list, positions 2, 3, 14 to 17, 34 to 37 and 58 to 65 are bars.
        const bool bar = i == 2 || i == 3 || (i >= 14 && i < 50 && (i - 14) % 20 < 4) || (i >= 58 && i < 66);
        QCPAbstractPlottable* item = nullptr;
        if (bar) {
            auto* bars = new QCPBars(plot->xAxis, plot->yAxis);
            bars->setData(keys, values, true);
            item = bars;
        } else {
            auto* graph = new QCPGraph(plot->xAxis, plot->yAxis);
            graph->setData(keys, values, true);
            item = graph;
        }
        item->setVisible(i == 0);
    }
    plot->xAxis->setRange(keys.first(), keys.last());
    plot->yAxis->setRange(0, 9000);
    plot->replot(QCustomPlot::rpImmediateRefresh);
    return plot;
}

void BM_Baseline_Open(benchmark::State& state) {
    const DataPacket packet = costPacket(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<QCustomPlot> plot = bareChart(packet);
        benchmark::DoNotOptimize(plot.get());
        state.PauseTiming();
        plot.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 90);
}

// Lines to bars and back: every series switched off, the style's on, the chart drawn.
void BM_ChartScreen_StyleSwitch(benchmark::State& state) {
    const DataPacket packet = costPacket(static_cast<int>(state.range(0)));
    std::unique_ptr<Cli_vtr51401::TfrmGraficoCusto> chart = openChart(packet);
    bool bars = false;
    for (auto _ : state) {
        bars = !bars;
        (bars ? chart->mnuGrafBarras : chart->mnuGrafLinhas)->Click();
        chart->dchPadrao->Refresh();
    }
}

void BM_Baseline_StyleSwitch(benchmark::State& state) {
    const DataPacket packet = costPacket(static_cast<int>(state.range(0)));
    std::unique_ptr<QCustomPlot> plot = bareChart(packet);
    QCPAbstractPlottable* line = plot->plottable(0);
    QCPAbstractPlottable* bar = plot->plottable(2);
    bool bars = false;
    for (auto _ : state) {
        bars = !bars;
        line->setVisible(!bars);
        bar->setVisible(bars);
        plot->replot(QCustomPlot::rpImmediateRefresh);
    }
}

BENCHMARK(BM_ChartScreen_Open)->Arg(365)->Arg(3650)->Arg(36500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_Open)->Arg(365)->Arg(3650)->Arg(36500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartScreen_StyleSwitch)->Arg(365)->Arg(3650)->Arg(36500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_StyleSwitch)->Arg(365)->Arg(3650)->Arg(36500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    evolcusto::bench::HeapCounter heap;
    benchmark::RegisterMemoryManager(&heap);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::RegisterMemoryManager(nullptr);
    benchmark::Shutdown();
    return 0;
}
