#include "chart/TfrmGraficoCusto.h"

#include <QLabel>

namespace Cli_vtr51401 {

TfrmGraficoCusto* frmGraficoCusto = nullptr;
bool boIDCriado = false;

TfrmGraficoCusto::TfrmGraficoCusto(QWidget* parent) : evolcusto::host::TfrmPadrGraf(parent) {
    setObjectName(QStringLiteral("frmGraficoCusto"));
    SetCaption(QStringLiteral("Gráfico de Evolução de Custo"));
    SetHelpContext(10051401);
    lblCodTela->setText(QStringLiteral("VTR51401"));
}

TfrmGraficoCusto::~TfrmGraficoCusto() = default;

void TfrmGraficoCusto::FormCreate(QObject* Sender) {
    evolcusto::host::TfrmPadrGraf::FormCreate(Sender);
}

void TfrmGraficoCusto::FormClose(QObject* Sender, evolcusto::host::TCloseAction& Action) {
    evolcusto::host::TfrmPadrGraf::FormClose(Sender, Action);
    // Released, not kept: the next request builds a new screen from the filter screen's datasets.
    Action = evolcusto::host::caFree;
    boIDCriado = false;
}

} // namespace Cli_vtr51401
