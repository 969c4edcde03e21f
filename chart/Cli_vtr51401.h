#pragma once
// The chart screen's unit: its instance and its existence flag, true from the screen's creation until its
// close handler runs. A new chart screen is made for every chart request.

namespace Cli_vtr51401 {

class TfrmGraficoCusto;

extern TfrmGraficoCusto* frmGraficoCusto;
extern bool boIDCriado;

} // namespace Cli_vtr51401
