#include "host/screens/TfrmPadrGraf.h"
#include "host/services/TApplication.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace evolcusto::host {

TfrmPadrGraf::TfrmPadrGraf(QWidget* parent) : TForm(parent) {
    setWindowFlag(Qt::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    dchPadrao = new QWidget(this);
    dchPadrao->setObjectName(QStringLiteral("dchPadrao"));
    dchPadrao->setAutoFillBackground(true);
    dchPadrao->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(dchPadrao, 1);

    lblCodTela = new QLabel(this);
    lblCodTela->setObjectName(QStringLiteral("lblCodTela"));
    lblCodTela->setAlignment(Qt::AlignRight);
    layout->addWidget(lblCodTela);

    pmnTipoGraf = new QMenu(this);
    pmnTipoGraf->setObjectName(QStringLiteral("pmnTipoGraf"));
    connect(dchPadrao, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmnTipoGraf->popup(dchPadrao->mapToGlobal(at)); });
}

TfrmPadrGraf::~TfrmPadrGraf() {
    if (m_loop)
        m_loop->quit();
}

void TfrmPadrGraf::FormCreate(QObject*) {}

void TfrmPadrGraf::FormClose(QObject*, TCloseAction& Action) {
    Action = caFree;
}

void TfrmPadrGraf::Show() {
    showMaximized();
    raise();
    activateWindow();
}

int TfrmPadrGraf::ShowModal() {
    QPointer<TfrmPadrGraf> self(this);
    QEventLoop loop;
    m_loop = &loop;
    m_inModal = true;
    setWindowModality(Qt::ApplicationModal);
    // The modal loop shows the normal pointer and gives the hourglass back when it ends.
    const bool hourGlass = Application().Cursor() == crHourGlass;
    if (hourGlass)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    Show();
    loop.exec(QEventLoop::DialogExec);
    if (hourGlass)
        QApplication::restoreOverrideCursor();
    if (!self)
        return 0;
    m_loop = nullptr;
    m_inModal = false;
    return m_modalResult;
}

void TfrmPadrGraf::dispose() {
    if (m_loop)
        m_loop->quit();
    TForm::dispose();
}

} // namespace evolcusto::host
