#pragma once
// The chart screen "Gráfico de Evolução de Custo" (VTR51401): a modal, maximized screen on the host's
// TfrmPadrGraf. Its design (TfrmGraficoCustoDesign.cpp) holds the 90 series of SeriesTable.h and the
// message table. FormCreate reads the filter screen frmEvolucaoCusto: it writes the title, plots the cost
// dataset of the chosen kind (Empresa to Servico into every series; Receita and Produto feed Series11 to
// Series90 from the recipe and product datasets, days without a figure as gaps), opens in the lines style and
// scales the cost axis (CostAxisRule.h). mnuGrafLinhasClick switches the series of the clicked style on.
//
// Callers may rely on: FormClose releases the screen and clears Cli_vtr51401::boIDCriado before it asks
// the server to delete the branch's cost records (DelCustRec); a failure of that call is shown once the
// screen is gone, and every chart request builds a fresh screen.

#include "chart/Cli_vtr51401.h"

#include "host/controls/TMessages.h"
#include "host/screens/TfrmPadrGraf.h"

#include <array>

namespace Cli_vtr51401 {

class TfrmGraficoCusto : public evolcusto::host::TfrmPadrGraf {
    Q_OBJECT
public:
    explicit TfrmGraficoCusto(QWidget* parent = nullptr);
    ~TfrmGraficoCusto() override;

    void FormCreate(QObject* Sender) override;
    void FormClose(QObject* Sender, evolcusto::host::TCloseAction& Action) override;
    void mnuGrafLinhasClick(QObject* Sender) override;

    // Series<number>, 1 to 90.
    evolcusto::host::TChartSeries* SeriesNumber(int number) const;

    evolcusto::host::TMessages* msgPadrao;

private:
    // Design parts (TfrmGraficoCustoDesign.cpp).
    void createSeries();
    void designChart();
    void fillMessageTable();

    // Receita and Produto: Series11 to Series90 from the recipe and product datasets.
    void feedRecipeAndProductSeries();
    // The chart title: line1, then the filter's date range.
    void writeDateRangeTitle(const QString& line1);
    void selectProductSeries(int firstOfGroup, int secondOfGroup);
    void selectRecipeSeries(int firstOfGroup);

    std::array<evolcusto::host::TChartSeries*, 91> m_byNumber{};
};

} // namespace Cli_vtr51401
