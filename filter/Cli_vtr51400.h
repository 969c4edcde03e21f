#pragma once
// The filter screen's unit: its one instance and its existence flag. boIDCriado is true from the screen's
// creation until its close handler runs; the reference is left as it was when the screen closes, so only
// the flag tells whether a live screen exists. The chart screen reads the filter screen through
// frmEvolucaoCusto while it is open (it is modal over it).

#include "filter/Boundary.h"

namespace Cli_vtr51400 {

class TfrmEvolucaoCusto;

extern TfrmEvolucaoCusto* frmEvolucaoCusto;
extern bool boIDCriado;

} // namespace Cli_vtr51400
