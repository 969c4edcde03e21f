/*
 * Keeps the size decision in a function of two plain numbers, apart from the application object
 * that applyResolutionRule() reads and the form it changes.
 */
#include "filter/ResolutionRule.h"

#include "host/services/TApplication.h"

namespace Cli_vtr51400 {

evolcusto::host::TWindowState windowStateForDisplay(int width, int height) {
    return (width == 640 && height == 480) ? evolcusto::host::wsMaximized : evolcusto::host::wsNormal;
}

void applyResolutionRule(evolcusto::host::TForm& form) {
    const evolcusto::host::TApplication& app = evolcusto::host::Application();
    form.SetWindowState(windowStateForDisplay(app.screenWidth(), app.screenHeight()));
}

} // namespace Cli_vtr51400
