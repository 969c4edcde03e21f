#pragma once
// The chart screen "Gráfico de Evolução de Custo" (VTR51401): a modal, maximized screen on the host's
// TfrmPadrGraf, built from one ChartRequest (ChartRequest.h) and nothing else. Its design
// (TfrmGraficoCustoDesign.cpp) holds the 90 series of SeriesTable.h and the message table. FormCreate
// writes the title, plots the request's cost figures (Empresa to Servico into every series; Receita and
// Produto feed Series11 to Series90 from the recipe and product figures, days without a figure as gaps),
// opens in the lines style and scales the cost axis (CostAxisRule.h). mnuGrafLinhasClick switches the
// series of the clicked style on. Every series carries a title in words from the design (what it plots;
// for recipes and products the cost measure and the price basis), where the style handler writes none.
// A product chart of an average cost with the interval "Mensal" plots one point per calendar month, the
// average of that month's daily figures, labelled MM/YYYY (MonthlyAverages).
//
// Callers may rely on: FormClose releases the screen and clears Cli_vtr51401::boIDCriado before it runs
// the request's deleteCostRecords (the server's DelCustRec); a failure of that call is shown once the
// screen is gone.

#include "chart/Boundary.h"

#include "chart/ChartRequest.h"
#include "chart/Cli_vtr51401.h"

#include "host/controls/TMessages.h"
#include "host/screens/ChangeExplaining.h"
#include "host/screens/TfrmPadrGraf.h"

#include <QPoint>
#include <QPointer>
#include <array>

namespace Cli_vtr51401 {

struct SeriesDesign;

// One point per calendar month of the daily points, in order: at the month's first day, labelled MM/YYYY,
// the average of the month's figures (a month without any is a gap).
evolcusto::host::TChartPointsPtr MonthlyAverages(const evolcusto::host::TChartPoints& daily);

class TfrmPorQueMudou;

class TfrmGraficoCusto : public evolcusto::host::TfrmPadrGraf, public evolcusto::host::ChangeExplaining {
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

    // "Por que mudou?" (TfrmGraficoCustoExplain.cpp): the toolbar's and the context menu's action opens the
    // explanation of the series under the pointer (else the first shown) between the first and the last
    // day of the visible range.
    void actPorQueMudouClick();
    void ExplainChange(const QDate& from, const QDate& to, bool byItem, const QString& series) override;
    evolcusto::host::ChangeExplanation* OpenExplanation() const override;
    QAction* actPorQueMudou = nullptr;

private:
    void createExplainAction();
    // The active series nearest to `at` (chart coordinates) within a few pixels, else the first active one.
    evolcusto::host::TChartSeries* seriesAt(const QPoint& at) const;
    void explain(evolcusto::host::TChartSeries& series, const QDate& from, const QDate& to, bool byItem);

    // Design parts (TfrmGraficoCustoDesign.cpp).
    void createSeries();
    void designChart();
    void fillMessageTable();
    // A series' title in the design: what it plots, in words (and the price basis for recipes and products).
    QString designTitle(const SeriesDesign& d) const;

    // Receita and Produto: Series11 to Series90 from the recipe and product figures.
    void feedRecipeAndProductSeries();
    // The chart title: line1, then the request's date range.
    void writeDateRangeTitle(const QString& line1);
    void selectProductSeries(int firstOfGroup, int secondOfGroup);
    void selectRecipeSeries(int firstOfGroup);

    ChartRequest m_request;
    std::array<evolcusto::host::TChartSeries*, 91> m_byNumber{};
    QPoint m_menuAt{-1, -1}; // where the context menu was last asked for, in chart coordinates
    QPointer<TfrmPorQueMudou> m_explanation;
};

} // namespace Cli_vtr51401
