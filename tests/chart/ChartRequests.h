#pragma once
// Chart requests as the filter screen builds them, for the chart screen's tests: texts and dates of a
// filled filter, cost packets written out by hand, the screen built and created from the request alone.

#include "chart/ChartRequest.h"
#include "chart/TfrmGraficoCusto.h"

#include "qtsupport/RecordingMessageSink.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace charttest {

// One record of a cost packet: its day and its figures in field order (nullopt: no figure).
struct CostRow {
    QDate day;
    std::vector<std::optional<double>> figures;
};

// A cost packet as the server sends it: the date field first, then the float fields.
evolcusto::server::DataPacket costPacket(const QString& dateField, const QStringList& valueFields,
                                         const std::vector<CostRow>& rows);

// The packet of kinds Empresa to Servico, in the field order of that kind's dataset.
evolcusto::server::DataPacket kindPacket(Cli_vtr51401::ChartKind kind, const std::vector<CostRow>& rows);

// A request of the kind and measures, dated 01/02/2025 to 28/02/2025, with the texts of a filled filter
// ("Companhia A", "Produto A", "Receita R", ...) and no figures.
Cli_vtr51401::ChartRequest requestFor(Cli_vtr51401::ChartKind kind, int recipeMeasure = 0,
                                      int productMeasure = 0);

// The chart screen built from the request, its creation handler run.
std::unique_ptr<Cli_vtr51401::TfrmGraficoCusto> createdChart(const Cli_vtr51401::ChartRequest& request);

// Names of the active series, in list order.
QStringList activeSeries(const Cli_vtr51401::TfrmGraficoCusto& chart);

// Messages recorded instead of shown; every chart screen still open closed after.
class ChartScreenTest : public ::testing::Test {
protected:
    void TearDown() override;
    qtsupport::RecordingMessageSink messages;
};

} // namespace charttest
