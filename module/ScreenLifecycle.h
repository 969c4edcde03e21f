#pragma once
// How the module's two screens are created, shown and brought forward. These throw: the exported entry
// points (EntryPoints.h) are the boundary that shows a failure. Both restore the default cursor on every
// way out; a screen whose creation handler failed is disposed of by the application object and its flag
// stays false.

namespace Cli_vtr51401 {
struct ChartRequest;
}

namespace evolcusto::module {

// The filter screen: created once (Cli_vtr51400::boIDCriado), handed the way to open a chart, then the
// resolution rule and Show.
void openFilterScreen();
// A new chart screen built from the request, shown modally under the hourglass; returns when it is closed.
void openChartScreen(const Cli_vtr51401::ChartRequest& request);
// A new chart screen from the open filter screen's current request (its fields and cost datasets as
// they stand); throws when no filter screen is open.
void openChartFromFilterScreen();

} // namespace evolcusto::module
