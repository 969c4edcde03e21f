#pragma once
// The filter screen's resolution rule: maximized when the display is exactly 640 x 480, normal at any
// other size (640 x 400 and 800 x 480 included). The display size is the application object's, which tests
// and the batch mode may override.

#include "filter/Boundary.h"

#if !defined(EVOLCUSTO_FILTER_INTERNALS)
#error "Only the filter screen and the module use the resolution rule; include filter/TfrmEvolucaoCusto.h"
#endif

#include "host/screens/TForm.h"

namespace Cli_vtr51400 {

evolcusto::host::TWindowState windowStateForDisplay(int width, int height);
// Sets the form's window state for the application's current display size.
void applyResolutionRule(evolcusto::host::TForm& form);

} // namespace Cli_vtr51400
