#pragma once
// What the batch mode's dump shows of an open chart screen: its title lines, the cost axis's current scale
// (min, max, and fit: whether it is fitted to the values), the scale hint when the chart shows it, the
// checked style item and, per series by name, whether it is active, its title (the legend's text), its
// point count and its first and last points (x as YYYY-MM-DD, y or null, label, color as #rrggbb).

#include <QJsonObject>

namespace evolcusto::host {
class TfrmPadrGraf;
}

namespace evolcusto::hostapp {

QJsonObject describeChartScreen(host::TfrmPadrGraf& screen);

} // namespace evolcusto::hostapp
