#include "ResolutionRule.h"

#include "host/TApplication.h"

namespace Cli_vtr51400 {

host::TWindowState WindowStateForDisplay(int width, int height) {
    return (width == 640 && height == 480) ? host::wsMaximized : host::wsNormal;
}

void AplicaResolucao(host::TForm& form) {
    const host::TApplication& app = host::Application();
    form.SetWindowState(WindowStateForDisplay(app.ScreenWidth(), app.ScreenHeight()));
}

} // namespace Cli_vtr51400
