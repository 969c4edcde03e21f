// The filter screen's lifecycle, control states, colour rule and clearing rule. Each handler does its
// steps in the design's order and lets failures leave as exceptions for the host's handler boundary.

#include "filter/TfrmEvolucaoCusto.h"

#include "filter/ResolutionRule.h"

#include "host/controls/Colors.h"
#include "host/services/LoginValues.h"
#include "host/services/Routines.h"
#include "host/services/ShowAvi.h"
#include "host/services/TApplication.h"

#include <QLabel>

namespace Cli_vtr51400 {

// Builds the filter form, prepares it when it is created and keeps its inputs in step with the
// chosen chart. The constructor sets up widgets, data sets and events; FormCreate() then opens the
// connection, sets the masks, selects the first items and fills in the branch. EnableControls()
// works out from the three selections which inputs apply, and MudaCor() shows that as colour. The
// text handlers empty whatever depends on a changed code, so code that fills in both must write
// the code before its description.
TfrmEvolucaoCusto* frmEvolucaoCusto = nullptr;
bool boIDCriado = false;

TfrmEvolucaoCusto::TfrmEvolucaoCusto(QWidget* parent) : evolcusto::host::TfrmDadosGraf(parent) {
    setObjectName(QStringLiteral("frmEvolucaoCusto"));
    SetCaption(QStringLiteral("Evolução de Custo"));
    SetClientSize(595, 352);
    SetHelpContext(10051400);
    lblCodTela->setText(QStringLiteral("VTR51400"));
    sbtGrafico->setToolTip(QStringLiteral("Gráfico de Evolução de Custo"));

    // The steps below work on these widgets, so this comes before the colours, the data setup, the
    // event binding and the focus.
    setupUi(grbDadosRel);
    configureControls();
    evolcusto::host::applyDesignColors(grbDadosRel);

    createConnection();
    createLookupQueries();
    createLookupLists();
    createCostDataSets();
    createDataSources();
    fillMessageTable();
    bindEvents();

    // The first stop of the tab order holds the focus when the screen first becomes active.
    cbbTipoGrafico->setFocus();
}

TfrmEvolucaoCusto::~TfrmEvolucaoCusto() = default;

void TfrmEvolucaoCusto::Show() {
    // Before the first showing frame() is the form itself. The start position is applied only if
    // the base Show() has put it in a separate frame; later calls find that frame already there
    // and leave the window where it is.
    const bool firstShow = frame() == this;
    evolcusto::host::TfrmDadosGraf::Show();
    if (firstShow && frame() != this)
        frame()->move(388, 198);
}

void TfrmEvolucaoCusto::FormCreate(QObject* Sender) {
    evolcusto::host::TfrmDadosGraf::FormCreate(Sender);

    // Reach the cost server first: without it the screen has nothing to show.
    {
        // The inner braces end the animation as soon as Open() returns or throws. If it throws,
        // none of the setup below runs.
        const evolcusto::host::WaitAnimationScope wait(kConnectingAnimation);
        netEvolCusto->Open();
    }

    const QString pictProduto = evolcusto::host::DBPict(kProductPicture);
    // The edits and the product fields of the lists share one picture, so a code looks the same in
    // both; only the recipe list takes its own.
    medCdServico->SetEditMask(pictProduto);
    medCdReceita->SetEditMask(pictProduto);
    medCdProduto->SetEditMask(pictProduto);
    medCdProduto2->SetEditMask(pictProduto);
    cdsServicoCDPRODUTO->SetEditMask(pictProduto);
    qryProdutoCDARVPROD->SetEditMask(pictProduto);
    qryProduto2CDARVPROD->SetEditMask(pictProduto);
    cdsReceitaCDARVPROD->SetEditMask(evolcusto::host::DBPict(kRecipeListPicture));

    // From code, so no change handler runs.
    cbbTipoGrafico->SetItemIndex(0);
    cbbTipoReceita->SetItemIndex(0);
    cbbTipoProduto->SetItemIndex(0);
    cbbIntervalo->SetItemIndex(0);

    // Called by hand because the selections above ran no handler. It must follow them, since it
    // reads their indexes.
    EnableControls();

    // Code first: its change empties the name, which is written after it.
    const evolcusto::host::LoginValues& login = evolcusto::host::Login();
    edtCdFilial->SetText(login.FiliProc);
    edtNmFilial->SetText(login.NomeFiliProc);

    // When ModuFili is set, the login's branch stays in the field but cannot be changed.
    const bool filialLivre = !login.ModuFili;
    lblFilial->setEnabled(filialLivre);
    edtCdFilial->setEnabled(filialLivre);
    btpFilial->setEnabled(filialLivre);
}

// The window state is worked out again at each activation, so it follows the display size of that
// moment.
void TfrmEvolucaoCusto::FormActivate(QObject* Sender) {
    evolcusto::host::TfrmDadosGraf::FormActivate(Sender);
    repaint();
    // This is the screen frmEvolucaoCusto refers to; using this spares a dangling reference after a close.
    applyResolutionRule(*this);
}

void TfrmEvolucaoCusto::FormClose(QObject* Sender, evolcusto::host::TCloseAction& Action) {
    // Lowered first, so the flag is already false if closing the connection throws.
    boIDCriado = false;
    netEvolCusto->Close();
    evolcusto::host::TfrmDadosGraf::FormClose(Sender, Action);
}

void TfrmEvolucaoCusto::netEvolCustoBeforeConnect() {
    // Login() is read on each call, so the connection takes the port and host current at that
    // time.
    netEvolCusto->SetPort(evolcusto::host::Login().WebPort);
    netEvolCusto->SetHost(evolcusto::host::Login().WebURL);
}

ChartKind TfrmEvolucaoCusto::chartKind() const {
    // The list order must match the enumerator values, here and in the two methods below. A value
    // that matches no enumerator fails each comparison in EnableControls() and leaves the inputs
    // it governs disabled.
    return static_cast<ChartKind>(cbbTipoGrafico->ItemIndex());
}
RecipeMeasure TfrmEvolucaoCusto::recipeMeasure() const {
    return static_cast<RecipeMeasure>(cbbTipoReceita->ItemIndex());
}
ProductMeasure TfrmEvolucaoCusto::productMeasure() const {
    return static_cast<ProductMeasure>(cbbTipoProduto->ItemIndex());
}

// Order matters: the main inputs are set first, and later lines copy their state with isEnabled(),
// which in Qt is also false while a parent is disabled. For example, Produto with a measure that
// compares two products enables the price group, the product measure and both product codes, and
// disables airline, flight, service and recipe.
void TfrmEvolucaoCusto::EnableControls() {
    const ChartKind kind = chartKind();
    const bool receita = kind == ChartKind::Receita;
    const bool produto = kind == ChartKind::Produto;

    grbPreco->setEnabled(receita || produto);
    rbtCom->setEnabled(grbPreco->isEnabled());
    rbtSem->setEnabled(grbPreco->isEnabled());
    cbbTipoReceita->setEnabled(receita);
    // A recipe chart needs the airline only for some measures, hence the extra test; the manual
    // and its button follow the airline.
    edtSgCia->setEnabled(kind == ChartKind::Companhia || kind == ChartKind::Voo ||
                         kind == ChartKind::Servico || (receita && usesAirline(recipeMeasure())));
    edtManual->setEnabled(edtSgCia->isEnabled());
    btnManual->setEnabled(edtSgCia->isEnabled());
    cbbIntervalo->setEnabled(produto && usesInterval(productMeasure()));
    cbbTipoProduto->setEnabled(produto);
    edtNrVoo->setEnabled(kind == ChartKind::Voo);
    medCdServico->setEnabled(kind == ChartKind::Servico);
    medCdReceita->setEnabled(receita);
    medCdProduto->setEnabled(produto);
    medCdProduto2->setEnabled(medCdProduto->isEnabled() && comparesTwoProducts(productMeasure()));

    sbtCompanhia->setEnabled(edtSgCia->isEnabled());
    sbtVoo->setEnabled(edtNrVoo->isEnabled());
    sbtServico->setEnabled(medCdServico->isEnabled());
    sbtReceita->setEnabled(medCdReceita->isEnabled());
    sbtProduto->setEnabled(medCdProduto->isEnabled());
    sbtProduto2->setEnabled(medCdProduto2->isEnabled());

    lblManual->setEnabled(edtManual->isEnabled());
    lblSgCia->setEnabled(edtSgCia->isEnabled());
    lblNrVoo->setEnabled(edtNrVoo->isEnabled());
    lblCdServico->setEnabled(medCdServico->isEnabled());
    lblCdReceita->setEnabled(medCdReceita->isEnabled());
    lblCdProduto->setEnabled(medCdProduto->isEnabled());
    lblProdutoFin->setEnabled(medCdProduto2->isEnabled());
    lblIntervalo->setEnabled(cbbIntervalo->isEnabled());

    // Runs last because MudaCor() reads the final enabled state. The casts give the list a single
    // element type.
    for (QWidget* control : {static_cast<QWidget*>(cbbTipoReceita), static_cast<QWidget*>(cbbTipoProduto),
                             static_cast<QWidget*>(cbbIntervalo), static_cast<QWidget*>(edtSgCia),
                             static_cast<QWidget*>(edtManual), static_cast<QWidget*>(edtNrVoo),
                             static_cast<QWidget*>(medCdServico), static_cast<QWidget*>(medCdReceita),
                             static_cast<QWidget*>(medCdProduto), static_cast<QWidget*>(medCdProduto2)})
        MudaCor(control);
}

void TfrmEvolucaoCusto::MudaCor(QWidget* control) {
    evolcusto::host::setColor(control,
                              control->isEnabled() ? evolcusto::host::clInfoBk : evolcusto::host::clBtnFace);
    control->repaint();
}

// Each of the three selections can change which inputs apply, so their handlers recompute the full
// set instead of patching single controls.
void TfrmEvolucaoCusto::cbbTipoGraficoChange() {
    EnableControls();
}
void TfrmEvolucaoCusto::cbbTipoReceitaChange() {
    EnableControls();
}
void TfrmEvolucaoCusto::cbbTipoProdutoChange() {
    EnableControls();
}

// Keeps the name from describing an earlier code.
void TfrmEvolucaoCusto::edtCdFilialChange() {
    edtNmFilial->SetText(QString());
}

void TfrmEvolucaoCusto::edtSgCiaChange() {
    // The manual stays: it belongs to the airline's code, not to what is typed here.
    edtNmCia->SetText(QString());
    // Emptying these codes also empties the flight's edtTrecho and the service and recipe
    // descriptions, through their own change handlers. The product codes stay as they are.
    edtNrVoo->SetText(QString());
    medCdServico->SetText(QString());
    medCdReceita->SetText(QString());
}

void TfrmEvolucaoCusto::edtManualChange() {
    edtDsManual->SetText(QString());
}
void TfrmEvolucaoCusto::edtNrVooChange() {
    edtTrecho->SetText(QString());
}
void TfrmEvolucaoCusto::medCdServicoChange() {
    edtDsServico->SetText(QString());
}
void TfrmEvolucaoCusto::medCdReceitaChange() {
    edtDsReceita->SetText(QString());
}
void TfrmEvolucaoCusto::medCdProdutoChange() {
    edtNmProduto->SetText(QString());
}
// Touches only the second product's name; the first has its own handler, so the two can be changed
// independently.
void TfrmEvolucaoCusto::medCdProduto2Change() {
    edtNmProduto2->SetText(QString());
}

} // namespace Cli_vtr51400
