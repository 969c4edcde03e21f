#pragma once
// What the chart request tests share: the filter screen open on the real server, every cost call recorded
// with its arguments and answer, the filters filled and their lookup rows positioned as the entry checks
// leave them, and a chart request that inspects the modal chart screen before closing it.

#include "tests/modulesupport/ModuleSession.h"

#include <QJsonArray>
#include <QJsonValue>
#include <functional>
#include <vector>

namespace moduletest {

struct RecordedCall {
    QString method;
    QJsonArray params;
    QJsonValue result;
};

// Sample rows the tests chart (branch 0001 of the small sample).
inline constexpr const char* kBranch = "0001";
inline constexpr const char* kAirline = "ASU"; // CDCIA 0001
inline constexpr const char* kAirlineCode = "0001";
inline constexpr const char* kManual = "0001"; // "Manual 2025"
inline constexpr const char* kFlight = "1500";
inline constexpr const char* kService = "5010010001";
inline constexpr const char* kRecipe = "4010010001";   // has an airline composition for ASU
inline constexpr const char* kProduct = "1010010001";  // bought from 01/01/2025, unit KG
inline constexpr const char* kProduct2 = "2020020001"; // first bought on 17/07/2025, unit UN

class ChartTest : public ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void setDates(const QString& start, const QString& end);
    void chooseAirline(const char* sgCia = kAirline);
    void chooseManual(const char* manual = kManual);
    void chooseFlight(const char* flight = kFlight);
    void chooseService(const char* service = kService);
    void chooseRecipe(const char* recipe = kRecipe);
    void chooseProducts(const char* first, const char* second = nullptr);

    // Clicks the chart button. When a chart screen opens, inspect runs on it while it is modal, then the
    // screen is closed as the user closes it. True when a chart screen opened.
    bool request(const std::function<void(Cli_vtr51401::TfrmGraficoCusto&)>& inspect = {});

    // The cost calls (the entry checks' list calls GetVoo, GetServico and GetReceita left out).
    QStringList methods() const;
    std::vector<RecordedCall> costCalls() const;
    const RecordedCall* lastCall(const QString& method) const;

    Cli_vtr51400::TfrmEvolucaoCusto* form = nullptr;
    std::vector<RecordedCall> calls;
};

// Names of the active series, in list order.
QStringList activeSeries(Cli_vtr51401::TfrmGraficoCusto& chart);

} // namespace moduletest
