#include "module/ScreenLifecycle.h"

#include "chart/TfrmGraficoCusto.h"
#include "filter/ResolutionRule.h"
#include "filter/TfrmEvolucaoCusto.h"

#include "host/services/Exceptions.h"
#include "host/services/TApplication.h"

namespace evolcusto::module {

namespace {

// Puts the default cursor back however the caller leaves: a failed creation must not leave the
// hourglass on.
class DefaultCursorOnExit {
public:
    DefaultCursorOnExit() = default;
    DefaultCursorOnExit(const DefaultCursorOnExit&) = delete;
    DefaultCursorOnExit& operator=(const DefaultCursorOnExit&) = delete;
    ~DefaultCursorOnExit() { evolcusto::host::Application().SetCursor(evolcusto::host::crDefault); }
};

} // namespace

void openFilterScreen() {
    using namespace Cli_vtr51400;
    DefaultCursorOnExit cursor;
    evolcusto::host::TApplication& app = evolcusto::host::Application();

    if (!boIDCriado) {
        // A failing FormCreate (the cost server out of reach) leaves no screen: CreateForm disposes of it
        // and the flag stays false, so the next IniProc tries again.
        app.CreateForm(frmEvolucaoCusto);
        frmEvolucaoCusto->SetChartOpener(&openChartScreen);
        frmEvolucaoCusto->Show();
        boIDCriado = true;
    }
    app.SetCursor(evolcusto::host::crDefault);
    applyResolutionRule(*frmEvolucaoCusto);
    frmEvolucaoCusto->Show();
}

void openChartScreen(const Cli_vtr51401::ChartRequest& request) {
    using namespace Cli_vtr51401;
    DefaultCursorOnExit cursor;
    evolcusto::host::TApplication& app = evolcusto::host::Application();

    app.SetCursor(evolcusto::host::crHourGlass);
    // Always a new screen: it shows this request, and a closed one is already released.
    app.CreateForm(frmGraficoCusto, request);
    boIDCriado = true;
    frmGraficoCusto->ShowModal();
    app.SetCursor(evolcusto::host::crDefault);
}

void openChartFromFilterScreen() {
    if (!Cli_vtr51400::boIDCriado || !Cli_vtr51400::frmEvolucaoCusto)
        throw evolcusto::host::Exception(
            QStringLiteral("O gráfico é aberto pela tela \"Evolução de Custo\", que "
                           "não está aberta."));
    openChartScreen(Cli_vtr51400::frmEvolucaoCusto->chartRequest());
}

} // namespace evolcusto::module
