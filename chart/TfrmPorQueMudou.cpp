/*
 * Lays out and drives the window that explains a cost change between two dates. The constructor
 * only builds widgets; FormCreate sets the dates and obtains the first split. Splits are kept in
 * m_splits, one slot per tab, filled by ensure() through the m_fetch callback and dropped together
 * once new dates have been answered. showSplit() carries the current tab's split to the labels,
 * the row model and the bridge chart, so that tab's slot must be filled before it runs. Copy,
 * export and Describe read the same kept split and fetch nothing.
 */
#include "chart/TfrmPorQueMudou.h"

#include "host/chart/FormatFloat.h"
#include "host/services/Exceptions.h"
#include "host/services/Guard.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace Cli_vtr51401 {

namespace host = evolcusto::host;

namespace {

// An absent figure becomes JSON null, so the key stays in the object and "unknown" is not confused
// with 0.
QJsonValue jsonNumber(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue();
}

QTreeView* makeView(const char* name, QWidget* parent) {
    auto* view = new QTreeView(parent);
    view->setObjectName(QLatin1String(name));
    // Lets the view take one row's height for all of them instead of measuring thousands; valid
    // only while every row is equally tall.
    view->setUniformRowHeights(true);
    view->setAlternatingRowColors(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

// Column widths fitted to their figures once, not measured over every row (a kitchen's split has thousands),
// and never narrower than the column's title (the dates' titles are the longest).
void sizeColumns(QTreeView* view) {
    // One width per model column, in column order. The loop runs to ColumnCount, so a column added
    // to the model needs an entry here too, or the read goes past the array. A title needing 140
    // pixels in a 125 column gets 140.
    const int widths[] = {330, 110, 95, 85, 125, 125, 125, 95};
    for (int c = 0; c < ChangeRowsModel::ColumnCount; ++c)
        view->header()->resizeSection(c, std::max(widths[c], view->header()->sectionSizeHint(c)));
}

QString money(double v) {
    return QStringLiteral("R$ ") + formatCost(v);
}

} // namespace

TfrmPorQueMudou::TfrmPorQueMudou(QWidget* chartScreen, QString series, ChangeQuestion question, Fetch fetch,
                                 OpenProduct openProduct)
    : host::TForm(chartScreen), m_series(std::move(series)), m_question(question), m_fetch(std::move(fetch)),
      m_openProduct(std::move(openProduct)) {
    setObjectName(QStringLiteral("frmPorQueMudou"));
    // A window of its own over the chart screen, not blocked by the chart's modality.
    setWindowFlag(Qt::Window, true);
    SetCaption(QStringLiteral("Por que mudou?"));
    build();
}

void TfrmPorQueMudou::build() {
    auto* layout = new QVBoxLayout(this);

    lblSerie = new QLabel(this);
    lblSerie->setObjectName(QStringLiteral("lblSerie"));
    QFont bold = lblSerie->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblSerie->setFont(bold);
    layout->addWidget(lblSerie);

    auto* dates = new QHBoxLayout;
    auto dateEdit = [this](const char* name) {
        auto* edit = new QDateEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return edit;
    };
    depDe = dateEdit("depDe");
    depAte = dateEdit("depAte");
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    dates->addWidget(new QLabel(QStringLiteral("De"), this));
    dates->addWidget(depDe);
    dates->addWidget(new QLabel(QStringLiteral("até"), this));
    dates->addWidget(depAte);
    dates->addWidget(btnAtualizar);
    dates->addSpacing(24);
    lblInicial = new QLabel(this);
    lblInicial->setObjectName(QStringLiteral("lblInicial"));
    lblFinal = new QLabel(this);
    lblFinal->setObjectName(QStringLiteral("lblFinal"));
    lblVariacao = new QLabel(this);
    lblVariacao->setObjectName(QStringLiteral("lblVariacao"));
    lblVariacao->setFont(bold);
    for (QLabel* l : {lblInicial, lblFinal, lblVariacao}) {
        dates->addWidget(l);
        dates->addSpacing(16);
    }
    dates->addStretch(1);
    layout->addLayout(dates);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    tabVisoes = new QTabWidget(splitter);
    tabVisoes->setObjectName(QStringLiteral("tabVisoes"));
    tvwComposicao = makeView("tvwComposicao", tabVisoes);
    m_tree = new ChangeRowsModel(ChangeRowsModel::Tree, this);
    tvwComposicao->setModel(m_tree);
    lvwItens = makeView("lvwItens", tabVisoes);
    lvwItens->setRootIsDecorated(false);
    m_list = new ChangeRowsModel(ChangeRowsModel::List, this);
    m_sortedList = new QSortFilterProxyModel(this);
    m_sortedList->setSourceModel(m_list);
    // The proxy compares the model's UserRole values rather than the displayed text, so formatted
    // figures are not ordered as strings.
    m_sortedList->setSortRole(Qt::UserRole);
    lvwItens->setModel(m_sortedList);
    lvwItens->setSortingEnabled(true);
    // The first tab added becomes current and emits currentChanged. The handler is connected
    // further down, after both tabs are in, so building the window does not trigger a fetch.
    tabVisoes->addTab(tvwComposicao, QStringLiteral("Por composição"));
    tabVisoes->addTab(lvwItens, QStringLiteral("Por item comprado"));
    bchPonte = new BridgeChart(splitter);
    splitter->addWidget(tabVisoes);
    splitter->addWidget(bchPonte);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    btnCopiar = new QPushButton(QStringLiteral("Copiar"), this);
    btnCopiar->setObjectName(QStringLiteral("btnCopiar"));
    btnCopiar->setToolTip(QStringLiteral("Copia as linhas da aba mostrada (texto separado por ';')"));
    btnExportar = new QPushButton(QStringLiteral("Exportar CSV..."), this);
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    buttons->addWidget(new QLabel(QStringLiteral("Clique duplo num item abre o gráfico do item no período."), this));
    buttons->addStretch(1);
    buttons->addWidget(btnCopiar);
    buttons->addWidget(btnExportar);
    buttons->addWidget(btnFechar);
    layout->addLayout(buttons);

    host::bindEvent(btnAtualizar, &QPushButton::clicked, this, &TfrmPorQueMudou::btnAtualizarClick);
    host::bindEvent(btnCopiar, &QPushButton::clicked, this, &TfrmPorQueMudou::btnCopiarClick);
    host::bindEvent(btnExportar, &QPushButton::clicked, this, &TfrmPorQueMudou::btnExportarClick);
    connect(btnFechar, &QPushButton::clicked, this, [this] { Close(); });
    // The other tab is asked for when first shown; a failure leaves the tab as it was.
    connect(tabVisoes, &QTabWidget::currentChanged, this, [this](int view) {
        host::guard(this, [&] {
            ensure(view);
            showSplit();
        });
    });
    host::bindEvent(tvwComposicao, &QTreeView::doubleClicked, this, &TfrmPorQueMudou::itemActivated);
    host::bindEvent(lvwItens, &QTreeView::doubleClicked, this, &TfrmPorQueMudou::itemActivated);
    resize(1180, 740);
}

// Fills the window for the first time. ensure() comes before the tab switch because showSplit()
// reads the slot of the current tab; an exception from the fetch leaves here before any split is
// drawn.
void TfrmPorQueMudou::FormCreate(QObject*) {
    depDe->setDate(m_question.from);
    depAte->setDate(m_question.to);
    lblSerie->setText(m_series);
    const int view = m_question.byItem ? 1 : 0;
    ensure(view);
    // The slot is already filled and showSplit() follows, so the tab's signal is held back;
    // otherwise opening on tab 1 would draw everything twice. The page itself still changes.
    const QSignalBlocker quiet(tabVisoes);
    tabVisoes->setCurrentIndex(view);
    showSplit();
}

void TfrmPorQueMudou::FormClose(QObject*, host::TCloseAction& Action) {
    Action = host::caFree;
}

// show() does nothing to a window already visible, so raise() and activateWindow() bring it
// forward when it is asked for again.
void TfrmPorQueMudou::Show() {
    show();
    raise();
    activateWindow();
}

// `view` must be 0 or 1, as it indexes m_splits unchecked. The slot is assigned only after both
// the fetch and the parsing succeed, so a failure leaves it empty and the next call asks again.
// The reference returned points into m_splits and holds until btnAtualizarClick replaces the
// slots.
const ChangeSplit& TfrmPorQueMudou::ensure(int view) {
    auto& slot = m_splits[static_cast<std::size_t>(view)];
    if (!slot) {
        // Works on a copy, so asking for one tab does not alter the byItem that m_question was
        // opened with.
        ChangeQuestion q = m_question;
        q.byItem = view == 1;
        slot = ChangeSplit::fromPacket(m_fetch(q), q.from, q.to);
    }
    return *slot;
}

// Replaces the period. The start must be strictly before the end: the same day in both edits is
// refused, before any fetch.
void TfrmPorQueMudou::btnAtualizarClick() {
    const QDate from = depDe->date(), to = depAte->date();
    if (!(from < to))
        throw host::Exception(QStringLiteral("A data inicial deve ser anterior à data final."));
    // Asked for before anything changes: a failure leaves the dates and rows shown.
    ChangeQuestion q = m_question;
    q.from = from;
    q.to = to;
    q.byItem = View() == 1;
    ChangeSplit fresh = ChangeSplit::fromPacket(m_fetch(q), from, to);
    m_question.from = from;
    m_question.to = to;
    // Both slots are emptied because the other tab's split belongs to the old dates. With tab 1
    // shown, slot 1 receives the fresh split and slot 0 stays empty until ensure(0) asks for it.
    m_splits = {};
    m_splits[static_cast<std::size_t>(View())] = std::move(fresh);
    showSplit();
}

// Any value but 0 and 1 is ignored without an error. ensure() runs before the switch, so when the
// fetch throws, the current tab and its rows stay in place.
void TfrmPorQueMudou::SetView(int view) {
    if (view < 0 || view > 1)
        return;
    ensure(view);
    const QSignalBlocker quiet(tabVisoes);
    tabVisoes->setCurrentIndex(view);
    showSplit();
}

void TfrmPorQueMudou::showSplit() {
    const ChangeSplit& split = Split();
    lblInicial->setText(QStringLiteral("Custo em %1: %2").arg(host::DateToStr(split.from), money(split.initial())));
    lblFinal->setText(QStringLiteral("Custo em %1: %2").arg(host::DateToStr(split.to), money(split.final())));
    const auto pct = split.percent();
    // The two-argument arg() substitutes both texts in one pass, so the percent sign inside the
    // second is not read as a place marker. Without a percentage the bracketed part is left out; a
    // percentage of 12.5 gets an explicit plus.
    lblVariacao->setText(QStringLiteral("Variação: %1%2")
                             .arg(money(split.change()),
                                  pct ? QStringLiteral(" (%1%2 %)")
                                            .arg(*pct > 0 ? QStringLiteral("+") : QString(),
                                                 host::FormatFloat(QStringLiteral("#,##0.00"), *pct))
                                      : QString()));
    // A rise in cost is red and a fall green. No change sets an empty sheet, which clears the
    // colour left by the split shown before.
    lblVariacao->setStyleSheet(split.change() > 0   ? QStringLiteral("color: rgb(180,30,30);")
                               : split.change() < 0 ? QStringLiteral("color: rgb(20,120,40);")
                                                    : QString());
    // Only the model of the shown tab is refilled. After a date change the hidden one still holds
    // the old rows until its tab is shown and this runs again.
    if (View() == 0) {
        m_tree->setSplit(split);
        // The whole's parts shown, each opened on demand.
        tvwComposicao->expandToDepth(0);
        sizeColumns(tvwComposicao);
    } else {
        m_list->setSplit(split);
        // The server's order (largest contribution in size first) until a header is clicked.
        lvwItens->header()->setSortIndicator(-1, Qt::AscendingOrder);
        // Column -1 takes the proxy back to the source model's order, undoing a sort left from the
        // previous split.
        m_sortedList->sort(-1);
        sizeColumns(lvwItens);
    }
    bchPonte->setSplit(split);
}

void TfrmPorQueMudou::itemActivated(const QModelIndex& index) {
    // The list's index belongs to the sorting proxy: the first row on screen may be the sixth in
    // m_list, so it is mapped back before rowOf(). The tree shows m_tree directly and needs no
    // mapping.
    const QModelIndex source = View() == 1 ? m_sortedList->mapToSource(index) : index;
    OpenItemChart((View() == 1 ? m_list : m_tree)->rowOf(source));
}

// `row` counts in split.rows, not in screen order. The kind is tested before the callback, so a
// double click on a row that is no item does nothing even where no product chart can be opened.
void TfrmPorQueMudou::OpenItemChart(int row) {
    const ChangeSplit& split = Split();
    if (row < 0 || row >= split.rows.size() || split.rows[row].kind != QLatin1String("I"))
        return;
    if (!m_openProduct)
        throw host::Exception(QStringLiteral("O gráfico do item não pode ser aberto daqui."));
    // Passes the split's own dates, not those in the edits, which may have been changed without
    // asking again.
    m_openProduct(split.rows[row].code, split.from, split.to);
}

// The text comes from the split, not from the view, so a sort clicked in the list's header does
// not carry over to it.
void TfrmPorQueMudou::btnCopiarClick() {
    QApplication::clipboard()->setText(Split().csv());
}

void TfrmPorQueMudou::btnExportarClick() {
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar a variação"),
                                                      QStringLiteral("variacao.csv"),
                                                      QStringLiteral("Arquivo CSV (*.csv)"));
    // A cancelled dialog returns an empty name, and then nothing is written.
    if (!file.isEmpty())
        SaveCsv(file);
}

void TfrmPorQueMudou::SaveCsv(const QString& file) const {
    QSaveFile out(file);
    bool saved = false;
    if (out.open(QIODevice::WriteOnly)) {
        out.write("\xEF\xBB\xBF"); // UTF-8 mark, so spreadsheets read the accents
        out.write(Split().csv().toUtf8());
        // QSaveFile writes to a temporary file and replaces the target only here. A failed write
        // makes commit() return false, so the writes above need no check of their own, and an
        // existing file keeps its contents on failure.
        saved = out.commit();
    }
    if (!saved)
        throw host::Exception(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\". Verifique a pasta e as permissões.").arg(file));
}

// Reports the tab shown as JSON, so a split must already be loaded. Quantity, initial and final
// may be null in a row, while contribution is a number in each.
QJsonObject TfrmPorQueMudou::Describe() const {
    const ChangeSplit& split = Split();
    QJsonArray rows;
    for (const ChangeRow& r : split.rows)
        rows.append(QJsonObject{{QStringLiteral("kind"), r.kind},
                                {QStringLiteral("code"), r.code},
                                {QStringLiteral("description"), r.description},
                                {QStringLiteral("level"), r.level},
                                {QStringLiteral("quantity"), jsonNumber(r.quantity)},
                                {QStringLiteral("initial"), jsonNumber(r.initial)},
                                {QStringLiteral("final"), jsonNumber(r.final)},
                                {QStringLiteral("contribution"), r.contribution}});
    return {{QStringLiteral("series"), m_series},
            {QStringLiteral("view"), View() == 1 ? QStringLiteral("items") : QStringLiteral("composition")},
            {QStringLiteral("from"), split.from.toString(Qt::ISODate)},
            {QStringLiteral("to"), split.to.toString(Qt::ISODate)},
            {QStringLiteral("initial"), split.initial()},
            {QStringLiteral("final"), split.final()},
            {QStringLiteral("change"), split.change()},
            {QStringLiteral("rows"), rows}};
}

} // namespace Cli_vtr51401
