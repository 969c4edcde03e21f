/*
 * Builds the main window around an MDI area and connects its menu to the module loader. The
 * constructor reads the login values once for the title, so the login must be complete before the
 * window is created. The loader is held by reference and must outlive the window.
 */
#include "hostapp/MainWindow.h"

#include "host/services/Exceptions.h"
#include "host/services/Guard.h"
#include "host/services/LoginValues.h"

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

namespace evolcusto::hostapp {

MainWindow::MainWindow(ModuleLoader& module, QWidget* parent)
    : QMainWindow(parent), m_module(module), m_mdiArea(new QMdiArea(this)) {
    setObjectName(QStringLiteral("frmPrincipal"));
    const evolcusto::host::LoginValues& login = evolcusto::host::Login();
    setWindowTitle(QStringLiteral("Controle de Custos - %1 %2 - %3")
                       .arg(login.FiliProc, login.NomeFiliProc, login.Operador));
    m_mdiArea->setObjectName(QStringLiteral("mdiPrincipal"));
    setCentralWidget(m_mdiArea);
    // Not larger than the display, so that a small one (640 x 480) shows the whole window and its corner.
    resize(QSize(1024, 720).boundedTo(screen()->availableGeometry().size()));

    QMenu* modules = menuBar()->addMenu(QStringLiteral("&Módulos"));
    modules->setObjectName(QStringLiteral("mnuModulos"));
    QAction* evolucao = modules->addAction(QStringLiteral("Evolução de Custo"));
    evolucao->setObjectName(QStringLiteral("mnuEvolucaoCusto"));
    // The handler can throw, and Qt does not support exceptions leaving a slot, so a plain connect
    // would not do here.
    evolcusto::host::bindEvent(evolucao, &QAction::triggered, this, &MainWindow::mnuEvolucaoCustoClick);

    QMenu* session = menuBar()->addMenu(QStringLiteral("&Sistema"));
    QAction* quit = session->addAction(QStringLiteral("Sair"));
    quit->setObjectName(QStringLiteral("mnuSair"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::mnuEvolucaoCustoClick() {
    try {
        m_module.iniProc();
    } catch (const std::runtime_error& e) {
        // Turns the loader's standard exception into the host's own type. Both string conversions
        // use UTF-8, so accented letters in the message survive.
        throw evolcusto::host::Exception(QString::fromStdString(e.what()));
    }
}

} // namespace evolcusto::hostapp
