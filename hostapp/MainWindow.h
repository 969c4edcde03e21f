#pragma once
// The host application's MDI main window: the menu "Módulos" with the item "Evolução de Custo", which
// loads the module and calls its IniProc. A failure to load shows a message; the window stays.

#include "hostapp/ModuleLoader.h"

#include <QMainWindow>

class QMdiArea;

namespace evolcusto::hostapp {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ModuleLoader& module, QWidget* parent = nullptr);

    QMdiArea* mdiArea() const { return m_mdiArea; }

    // What the menu item does.
    void mnuEvolucaoCustoClick();

private:
    ModuleLoader& m_module;
    QMdiArea* m_mdiArea;
};

} // namespace evolcusto::hostapp
