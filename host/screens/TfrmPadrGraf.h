#pragma once
// The chart base screen: a modal window that opens maximized, with the screen code lblCodTela, the chart
// dchPadrao (host/chart/TDBChart.h), a toolbar and the style menu pmnTipoGraf. ShowModal returns when
// the screen is closed; while it runs the pointer is the normal one and the hourglass comes back after.
//
// The style menu holds eleven items, each with its Tag: mnuGrafLinhas 0, mnuGrafBarras 1,
// mnuGrafBarHoriz 2, mnuGrafArea 3, mnuGrafPontos 4, mnuGrafPizza 5, mnuGrafLinhasRapidas 6,
// mnuGrafFormas 7, mnuGrafGantt 8, mnuGrafBolhas 9, mnuGrafSetas 10. Every item's click runs
// mnuGrafLinhasClick with the item as Sender (through the handler boundary); a screen hides the items it
// does not offer. The menu opens with a right click on the chart and from the toolbar's "Estilo" button.
// The toolbar also copies the chart, saves it (PNG, SVG, PDF, or the series as CSV), prints it with a
// preview, opens the properties dialog and goes back to the full view after a zoom. Esc closes the screen.
// The right click on the chart opens pmnGrafico: the style items, then the chart's own actions.
//
// The cost axis's scale (TfrmPadrGrafScale.cpp): "Ajustar escala aos valores" (actAjustarEscala, in the
// toolbar's and the context menu's section of chart actions, and in the properties dialog) fits the cost
// axis to the shown values; off, the axis keeps the bounds the screen set. The choice is remembered per user
// and applies to the next chart. While the set bounds leave the values in less than a tenth of the axis,
// the one-line hint lblDicaEscala above the chart says so and offers the fit.
// Maximized, it covers the screen's available area even where no window manager maximizes it.

#include "host/chart/TDBChart.h"
#include "host/chart/TMenuItem.h"
#include "host/screens/TForm.h"

#include <QLabel>
#include <QMenu>

class QAction;
class QEventLoop;
class QToolBar;

namespace evolcusto::host {

class TfrmPadrGraf : public TForm {
    Q_OBJECT
public:
    explicit TfrmPadrGraf(QWidget* parent = nullptr);
    ~TfrmPadrGraf() override;

    void FormCreate(QObject* Sender) override;
    void FormClose(QObject* Sender, TCloseAction& Action) override;
    // The style items' click. The base checks the item; screens decide what each style shows.
    virtual void mnuGrafLinhasClick(QObject* Sender);

    void Show() override;
    // Shows the screen modally and returns its ModalResult when it is closed.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }
    bool IsModal() const { return m_inModal; }

    // The style items in menu order, and the checked one (nullptr when none).
    QList<TMenuItem*> StyleItems() const { return m_styleItems; }
    TMenuItem* CheckedStyleItem() const;
    TMenuItem* FindStyleItem(const QString& name) const;

    // The toolbar's actions, for the host's own menus and for tests.
    void CopiarGrafico();
    // Asks for a file (in the user's documents folder, named after the chart's title) and saves the chart
    // or its series by the chosen type, then says where the file went.
    void SalvarGrafico();
    // The file the save dialog offers first.
    QString SuggestedSavePath() const;
    // Saves to file (the extension of chosenFilter added when the name has none) and tells the user
    // where it went; the path written.
    QString SaveChartTo(const QString& file, const QString& chosenFilter = {});
    void ImprimirGrafico();
    void PropriedadesGrafico();
    void VerTudo();

    // The cost axis fitted to the values (true) or at the bounds the screen set (false); remembered.
    void AjustarEscala(bool fit);
    bool EscalaAjustada() const;
    // The hint shown above the chart, as plain text; empty when the scale needs none.
    QString ScaleHintText() const;
    // Adds an action of the chart to the toolbar and to the context menu, in their section of chart
    // actions (after the tools, after the styles).
    void AddChartAction(QAction* action);

    QLabel* lblCodTela;
    TDBChart* dchPadrao;
    QMenu* pmnTipoGraf;
    QMenu* pmnGrafico;
    QToolBar* tlbGrafico;
    QAction* actAjustarEscala;
    QLabel* lblDicaEscala;

    TMenuItem* mnuGrafLinhas;
    TMenuItem* mnuGrafBarras;
    TMenuItem* mnuGrafBarHoriz;
    TMenuItem* mnuGrafArea;
    TMenuItem* mnuGrafPontos;
    TMenuItem* mnuGrafPizza;
    TMenuItem* mnuGrafLinhasRapidas;
    TMenuItem* mnuGrafFormas;
    TMenuItem* mnuGrafGantt;
    TMenuItem* mnuGrafBolhas;
    TMenuItem* mnuGrafSetas;

protected:
    void dispose() override;

private:
    void createStyleMenu();
    void createToolBar();
    void createScaleActions();
    void updateScaleHint();

    QList<TMenuItem*> m_styleItems;
    bool m_chartActionsSection = false;
    int m_modalResult = 0;
    bool m_inModal = false;
    QEventLoop* m_loop = nullptr;
};

} // namespace evolcusto::host
