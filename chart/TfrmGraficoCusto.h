#pragma once
// The chart screen "Gráfico de Evolução de Custo" (VTR51401): a modal, maximized screen on the host's
// TfrmPadrGraf, opened with an empty chart area.
//
// Callers may rely on: FormClose clears Cli_vtr51401::boIDCriado and releases the screen (deferred until
// the close has been handled), so every chart request builds a fresh one.

#include "chart/Cli_vtr51401.h"

#include "host/screens/TfrmPadrGraf.h"

namespace Cli_vtr51401 {

class TfrmGraficoCusto : public evolcusto::host::TfrmPadrGraf {
    Q_OBJECT
public:
    explicit TfrmGraficoCusto(QWidget* parent = nullptr);
    ~TfrmGraficoCusto() override;

    void FormCreate(QObject* Sender) override;
    void FormClose(QObject* Sender, evolcusto::host::TCloseAction& Action) override;
};

} // namespace Cli_vtr51401
