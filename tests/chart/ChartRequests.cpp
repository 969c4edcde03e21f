/*
 * Builds by hand the data a chart test starts from and turns it into a chart screen. A test takes
 * a request from requestFor, fills its cost packets through kindPacket or costPacket, and hands it
 * to createdChart, which runs the creation handler; activeSeries then reads back what is switched
 * on. Screens the application still lists after a test are closed in TearDown.
 */
#include "ChartRequests.h"

#include "host/services/TApplication.h"

#include "qtsupport/EventLoop.h"

namespace charttest {

using Cli_vtr51401::ChartKind;
using evolcusto::server::DataPacket;
using evolcusto::server::FieldType;

DataPacket costPacket(const QString& dateField, const QStringList& valueFields,
                      const std::vector<CostRow>& rows) {
    DataPacket packet;
    packet.fields.append({dateField, FieldType::DateTime, 0});
    for (const QString& field : valueFields)
        packet.fields.append({field, FieldType::Float, 0});
    for (const CostRow& row : rows) {
        QVariantList values{row.day};
        // A missing figure still adds a null QVariant, so later figures keep their columns: {1,
        // none, 4} gives day, 1, null, 4.
        for (const std::optional<double>& figure : row.figures)
            values << (figure ? QVariant(*figure) : QVariant());
        packet.rows.append(values);
    }
    return packet;
}

DataPacket kindPacket(ChartKind kind, const std::vector<CostRow>& rows) {
    switch (kind) {
    case ChartKind::Empresa: {
        // VRCUSUNITMA comes before DTCUSTOMA in this kind's dataset.
        DataPacket packet;
        packet.fields = {{"VRCUSUNITMA", FieldType::Float, 0}, {"DTCUSTOMA", FieldType::DateTime, 0}};
        // The first figure is read with at(0), so a row with an empty figure list throws; a
        // missing figure has to be passed as nullopt.
        for (const CostRow& row : rows)
            packet.rows.append({row.figures.at(0) ? QVariant(*row.figures.at(0)) : QVariant(), row.day});
        return packet;
    }
    case ChartKind::Companhia:
    case ChartKind::Voo:
        return costPacket("DTCUSTOMA", {"VALOR"}, rows);
    default:
        return costPacket("DTCUSTOMA", {"VRCUSUNITMA"}, rows);
    }
}

Cli_vtr51401::ChartRequest requestFor(ChartKind kind, int recipeMeasure, int productMeasure) {
    Cli_vtr51401::ChartRequest request;
    request.kind = kind;
    request.recipeMeasure = static_cast<Cli_vtr51401::RecipeMeasure>(recipeMeasure);
    request.productMeasure = static_cast<Cli_vtr51401::ProductMeasure>(productMeasure);
    request.start = QDate(2025, 2, 1);
    request.end = QDate(2025, 2, 28);
    request.texts = {"Companhia A", "1500",      "Refeição Quente", "Manual 2025",
                     "Receita R",   "Produto A", "Produto B"};
    return request;
}

std::unique_ptr<Cli_vtr51401::TfrmGraficoCusto> createdChart(const Cli_vtr51401::ChartRequest& request) {
    auto chart = std::make_unique<Cli_vtr51401::TfrmGraficoCusto>(request);
    chart->FormCreate(chart.get());
    return chart;
}

QStringList activeSeries(const Cli_vtr51401::TfrmGraficoCusto& chart) {
    QStringList names;
    for (evolcusto::host::TChartSeries* series : chart.dchPadrao->ActiveSeries())
        names << series->Name();
    return names;
}

void ChartScreenTest::TearDown() {
    for (evolcusto::host::TForm* form : evolcusto::host::Application().Forms())
        if (form)
            form->Close();
    // Deletions deferred with deleteLater wait for an event loop, and none runs between tests;
    // handling them here keeps closed screens out of the next test.
    qtsupport::processDeferredDeletes();
}

} // namespace charttest
