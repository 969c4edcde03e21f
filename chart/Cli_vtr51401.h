#pragma once
// The chart screen's unit: its instance and its existence flag, true from the screen's creation until its
// close handler runs. Every chart request builds a new screen from its request (the module's
// openChartScreen); a closed one is released, so none is ever shown twice.

#include "chart/Boundary.h"

namespace Cli_vtr51401 {

class TfrmGraficoCusto;

extern TfrmGraficoCusto* frmGraficoCusto;
extern bool boIDCriado;

} // namespace Cli_vtr51401
