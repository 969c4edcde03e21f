#pragma once
// The chart screen "Gráfico de Evolução de Custo" (VTR51401): a modal, maximized screen on the host's
// TfrmPadrGraf, built from one ChartRequest (ChartRequest.h) and nothing else. Its design
// (TfrmGraficoCustoDesign.cpp) holds the 90 series of SeriesTable.h and the message table. FormCreate
// writes the title, plots the request's cost figures (Empresa to Servico into every series; Receita and
// Produto feed Series11 to Series90 from the recipe and product figures, days without a figure as gaps),
// opens in the lines style and scales the cost axis (CostAxisRule.h). mnuGrafLinhasClick switches the
// series of the clicked style on.
//
// Callers may rely on: FormClose releases the screen and clears Cli_vtr51401::boIDCriado before it runs
// the request's deleteCostRecords (the server's DelCustRec); a failure of that call is shown once the
// screen is gone.

#include "chart/Boundary.h"

#include "chart/ChartRequest.h"
#include "chart/Cli_vtr51401.h"

#include "host/controls/TMessages.h"
#include "host/screens/TfrmPadrGraf.h"

#include <array>

namespace Cli_vtr51401 {

class TfrmGraficoCusto : public evolcusto::host::TfrmPadrGraf {
    Q_OBJECT
public:
    explicit TfrmGraficoCusto(ChartRequest request, QWidget* parent = nullptr);
    ~TfrmGraficoCusto() override;

    void FormCreate(QObject* Sender) override;
    void FormClose(QObject* Sender, evolcusto::host::TCloseAction& Action) override;
    void mnuGrafLinhasClick(QObject* Sender) override;

    // Series<number>, 1 to 90.
    evolcusto::host::TChartSeries* SeriesNumber(int number) const;

    // What the screen shows.
    const ChartRequest& Request() const { return m_request; }

    evolcusto::host::TMessages* msgPadrao;

private:
    // Design parts (TfrmGraficoCustoDesign.cpp).
    void createSeries();
    void designChart();
    void fillMessageTable();

    // Receita and Produto: Series11 to Series90 from the recipe and product figures.
    void feedRecipeAndProductSeries();
    // The chart title: line1, then the request's date range.
    void writeDateRangeTitle(const QString& line1);
    void selectProductSeries(int firstOfGroup, int secondOfGroup);
    void selectRecipeSeries(int firstOfGroup);

    ChartRequest m_request;
    std::array<evolcusto::host::TChartSeries*, 91> m_byNumber{};
};

} // namespace Cli_vtr51401
