#pragma once
// The filter screen's unit: its one instance and its existence flag. boIDCriado is true from the screen's
// creation until its close handler runs; the reference is left as it was when the screen closes, so only
// the flag tells whether a live screen exists. The module opens and brings forward the screen through
// frmEvolucaoCusto; the chart screen never reads it (it is built from the request the filter screen fills).

#include "filter/Boundary.h"

namespace Cli_vtr51400 {

class TfrmEvolucaoCusto;

extern TfrmEvolucaoCusto* frmEvolucaoCusto;
extern bool boIDCriado;

} // namespace Cli_vtr51400
