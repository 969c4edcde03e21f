/*
 * Builds the chart window and runs it modally. The constructor lays out toolbar, hint, chart and
 * screen code, then fills the menus and the toolbar, whose actions call the matching methods
 * through guard. ShowModal waits in a local event loop that m_loop points to; closing the screen
 * leads through FormClose and caFree to dispose, which ends that loop and schedules the deletion.
 * The result is then read from the screen before the deferred deletion takes place. Saving goes
 * from the file dialog to SaveChartTo, which can also be called directly with a path.
 */
#include "host/screens/TfrmPadrGraf.h"
#include "host/chart/ChartPropertiesDialog.h"
#include "host/services/Guard.h"
#include "host/services/MessageSink.h"
#include "host/services/TApplication.h"

#include <QActionGroup>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QDir>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace evolcusto::host {

TfrmPadrGraf::TfrmPadrGraf(QWidget* parent) : TForm(parent) {
    // Keeps the screen a top-level window even when it has a parent; without the flag it would be
    // drawn inside the parent.
    setWindowFlag(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    tlbGrafico = new QToolBar(this);
    tlbGrafico->setObjectName(QStringLiteral("tlbGrafico"));
    tlbGrafico->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(tlbGrafico);

    lblDicaEscala = new QLabel(this);
    lblDicaEscala->setObjectName(QStringLiteral("lblDicaEscala"));
    lblDicaEscala->hide();
    layout->addWidget(lblDicaEscala);

    dchPadrao = new TDBChart(this);
    // Without this policy the chart would not emit customContextMenuRequested, and pmnGrafico
    // would never open.
    dchPadrao->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(dchPadrao, 1);

    lblCodTela = new QLabel(this);
    lblCodTela->setObjectName(QStringLiteral("lblCodTela"));
    lblCodTela->setAlignment(Qt::AlignRight);
    layout->addWidget(lblCodTela);

    pmnTipoGraf = new QMenu(this);
    pmnTipoGraf->setObjectName(QStringLiteral("pmnTipoGraf"));
    // The order matters from here on. pmnGrafico takes over the style actions that exist at that
    // moment, so they are created first; createToolBar hangs pmnTipoGraf on its button;
    // createScaleActions comes last because it appends its action to both the toolbar and
    // pmnGrafico, after what they already hold.
    createStyleMenu();
    pmnGrafico = new QMenu(this);
    pmnGrafico->setObjectName(QStringLiteral("pmnGrafico"));
    pmnGrafico->addActions(pmnTipoGraf->actions());
    createToolBar();
    createScaleActions();
    connect(dchPadrao, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmnGrafico->popup(dchPadrao->mapToGlobal(at)); });

    // Esc closes the screen, as the close box does (an open menu or dialog takes its own Esc first).
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, [this] { Close(); });
}

// Covers a screen deleted directly while ShowModal is waiting: the loop ends, and ShowModal finds
// its QPointer null.
TfrmPadrGraf::~TfrmPadrGraf() {
    if (m_loop)
        m_loop->quit();
}

// Creates each style item from a table row, stores it in the member the row points to and appends
// it to m_styleItems, which keeps the menu order. Names are plain ASCII, while captions such as
// "Área" need UTF-8.
void TfrmPadrGraf::createStyleMenu() {
    struct Item {
        TMenuItem** item;
        const char* name;
        const char* caption;
        int tag;
    };
    const Item items[] = {
        {&mnuGrafLinhas, "mnuGrafLinhas", "Linhas", 0},
        {&mnuGrafBarras, "mnuGrafBarras", "Barras", 1},
        {&mnuGrafBarHoriz, "mnuGrafBarHoriz", "Barras Horizontais", 2},
        {&mnuGrafArea, "mnuGrafArea", "Área", 3},
        {&mnuGrafPontos, "mnuGrafPontos", "Pontos", 4},
        {&mnuGrafPizza, "mnuGrafPizza", "Pizza", 5},
        {&mnuGrafLinhasRapidas, "mnuGrafLinhasRapidas", "Linhas Rápidas", 6},
        {&mnuGrafFormas, "mnuGrafFormas", "Formas", 7},
        {&mnuGrafGantt, "mnuGrafGantt", "Gantt", 8},
        {&mnuGrafBolhas, "mnuGrafBolhas", "Bolhas", 9},
        {&mnuGrafSetas, "mnuGrafSetas", "Setas", 10},
    };
    auto* group = new QActionGroup(this);
    // Checking one item unchecks the others, so CheckedStyleItem has at most one to find.
    group->setExclusive(true);
    for (const Item& design : items) {
        auto* item =
            new TMenuItem(QLatin1String(design.name), QString::fromUtf8(design.caption), design.tag, this);
        item->setCheckable(true);
        group->addAction(item);
        pmnTipoGraf->addAction(item);
        *design.item = item;
        m_styleItems << item;
        // The item is captured because it becomes the Sender. The call is virtual, so a derived
        // screen's override receives the click.
        connect(item, &QAction::triggered, this,
                [this, item] { guard(this, [&] { mnuGrafLinhasClick(item); }); });
    }
}

void TfrmPadrGraf::createToolBar() {
    auto* style = new QToolButton(tlbGrafico);
    style->setObjectName(QStringLiteral("btnEstilo"));
    style->setText(QStringLiteral("Estilo"));
    style->setToolTip(QStringLiteral("Tipo de gráfico"));
    style->setMenu(pmnTipoGraf);
    style->setPopupMode(QToolButton::InstantPopup);
    tlbGrafico->addWidget(style);
    tlbGrafico->addSeparator();

    struct Tool {
        const char* name;
        const char* caption;
        const char* hint;
        void (TfrmPadrGraf::*run)();
        QKeySequence keys;
    };
    const Tool tools[] = {
        {"actCopiar", "Copiar", "Copia o gráfico para a área de transferência", &TfrmPadrGraf::CopiarGrafico,
         QKeySequence::Copy},
        {"actSalvar", "Salvar...", "Salva o gráfico como imagem (PNG, SVG, PDF) ou os dados (CSV)",
         &TfrmPadrGraf::SalvarGrafico, QKeySequence::Save},
        {"actImprimir", "Imprimir...", "Imprime o gráfico, com visualização", &TfrmPadrGraf::ImprimirGrafico,
         QKeySequence::Print},
        {"actPropriedades", "Propriedades...", "Título, legenda e grade do gráfico",
         &TfrmPadrGraf::PropriedadesGrafico, QKeySequence()},
        {"actVerTudo", "Ver tudo", "Volta à visão completa depois de ampliar ou arrastar (ou clique duplo)",
         &TfrmPadrGraf::VerTudo, QKeySequence(Qt::Key_Home)},
    };
    for (const Tool& tool : tools) {
        QAction* action = tlbGrafico->addAction(QString::fromUtf8(tool.caption));
        action->setObjectName(QLatin1String(tool.name));
        action->setToolTip(QString::fromUtf8(tool.hint));
        if (!tool.keys.isEmpty()) {
            action->setShortcut(tool.keys);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // Copied out of the row because the table is local to this method, while the lambda lives
        // as long as the connection; capturing the row by reference would leave it dangling.
        const auto run = tool.run;
        connect(action, &QAction::triggered, this, [this, run] { guard(this, [&] { (this->*run)(); }); });
    }
}

void TfrmPadrGraf::FormCreate(QObject*) {}

// ShowModal relies on caFree: the waiting loop is ended by dispose or the destructor, so a derived
// screen that chooses caHide would leave ShowModal waiting behind a hidden window.
void TfrmPadrGraf::FormClose(QObject*, TCloseAction& Action) {
    Action = caFree;
}

// A Sender that is not a TMenuItem is ignored. Calling this from code checks the item just as a
// click does.
void TfrmPadrGraf::mnuGrafLinhasClick(QObject* Sender) {
    if (auto* item = qobject_cast<TMenuItem*>(Sender))
        item->SetChecked(true);
}

// Returns nullptr until a style has been checked, since createStyleMenu checks none.
TMenuItem* TfrmPadrGraf::CheckedStyleItem() const {
    for (TMenuItem* item : m_styleItems)
        if (item->Checked())
            return item;
    return nullptr;
}

TMenuItem* TfrmPadrGraf::FindStyleItem(const QString& name) const {
    for (TMenuItem* item : m_styleItems)
        if (item->objectName() == name)
            return item;
    return nullptr;
}

void TfrmPadrGraf::CopiarGrafico() {
    dchPadrao->CopyToClipboard();
}

namespace {

// A file name from the chart's title lines: characters no file system takes become '-', blanks are folded.
QString fileNameFromTitle(const QStringList& lines) {
    // simplified() turns tabs and line breaks into single blanks first, so the loop replaces only
    // the control characters left over. The lines "Custo: A/B" and " 2024 " give "Custo- A-B
    // 2024"; a title with no text gives "Gráfico".
    QString name = lines.join(QLatin1Char(' ')).simplified();
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name)
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Gráfico") : name;
}

} // namespace

QString TfrmPadrGraf::SuggestedSavePath() const {
    // The location can be empty or name a folder that does not exist; the home folder is offered
    // then.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileNameFromTitle(dchPadrao->Title().Lines()) + QStringLiteral(".png"));
}

void TfrmPadrGraf::SalvarGrafico() {
    QString chosenFilter;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Salvar Gráfico"), SuggestedSavePath(),
        QStringLiteral("Imagem PNG (*.png);;Imagem SVG (*.svg);;Documento PDF (*.pdf);;Dados CSV (*.csv)"),
        &chosenFilter);
    // An empty path means that the user cancelled, so nothing is written and no message appears.
    if (path.isEmpty())
        return;
    SaveChartTo(path, chosenFilter);
}

QString TfrmPadrGraf::SaveChartTo(const QString& path, const QString& chosenFilter) {
    QString file = path;
    if (QFileInfo(file).suffix().isEmpty()) {
        // The type chosen in the dialog gives the extension the name lacks.
        const qsizetype star = chosenFilter.indexOf(QLatin1String("*."));
        // Takes the dot and three letters after the star: in "Imagem SVG (*.svg)" the star is at
        // index 12, so mid(13, 4) gives ".svg". A longer extension in a filter would be cut. With
        // no filter the name stays as it is.
        if (star >= 0)
            file += chosenFilter.mid(star + 1, 4);
    }
    // Saving comes before the message, so an exception thrown here leaves the user without a false
    // "Arquivo salvo".
    dchPadrao->SaveToFile(file);
    QString written = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    messageSink().showMessage(MessageKind::Information, QStringLiteral("Arquivo salvo em %1.").arg(written),
                              this);
    return written;
}

void TfrmPadrGraf::ImprimirGrafico() {
    // Declared before the preview, which keeps a pointer to it, so that it is destroyed after the
    // preview.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(windowTitle());
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(QStringLiteral("Visualizar Impressão"));
    // The preview asks for the pages again whenever it needs them, for instance after a change of
    // page setup, so the chart is drawn anew each time onto the printer passed in. guard keeps
    // exceptions from passing through Qt's signal code.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { guard(this, [&] { dchPadrao->Print(*target); }); });
    preview.exec();
}

void TfrmPadrGraf::PropriedadesGrafico() {
    ChartPropertiesDialog dialog(dchPadrao, this);
    dialog.exec();
}

void TfrmPadrGraf::VerTudo() {
    dchPadrao->ResetZoom();
}

void TfrmPadrGraf::Show() {
    // Without a window manager nothing maximizes a window: it would open at its small layout size. The
    // screen's available area is set first, so that the maximized screen covers it either way.
    if (const QScreen* where = screen())
        setGeometry(where->availableGeometry());
    showMaximized();
    raise();
    activateWindow();
}

// Blocks the caller while events go on being handled, until the screen is closed or deleted.
// Returns m_modalResult, which is 0 unless SetModalResult changed it, or 0 when the screen no
// longer exists.
int TfrmPadrGraf::ShowModal() {
    QPointer<TfrmPadrGraf> self(this);
    QEventLoop loop;
    m_loop = &loop;
    m_inModal = true;
    // Must be set before Show, because Qt does not apply a change of modality to a window already
    // visible.
    setWindowModality(Qt::ApplicationModal);
    // The modal loop shows the normal pointer and gives the hourglass back when it ends.
    const bool hourGlass = Application().Cursor() == crHourGlass;
    // Override cursors form a stack: the arrow is pushed over the hourglass and popped after the
    // loop. The flag is kept from before the loop so that the pop happens exactly when there was a
    // push.
    if (hourGlass)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    Show();
    loop.exec(QEventLoop::DialogExec);
    if (hourGlass)
        QApplication::restoreOverrideCursor();
    // The pointer is null if the screen was deleted during the loop, and no member may be touched
    // then. The cursor is restored before this check because it belongs to the application, not to
    // the screen.
    if (!self)
        return 0;
    // The loop is a local variable about to go out of scope. The destructor normally runs later,
    // through deleteLater, and would call quit on a dead loop if the pointer stayed set.
    m_loop = nullptr;
    m_inModal = false;
    return m_modalResult;
}

// quit only marks the loop to end; exec returns after the close event has been handled, so the
// base still hides the window first. m_loop is null when the screen was opened with Show alone.
void TfrmPadrGraf::dispose() {
    if (m_loop)
        m_loop->quit();
    TForm::dispose();
}

} // namespace evolcusto::host
