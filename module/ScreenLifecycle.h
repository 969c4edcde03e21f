#pragma once
// How the module's two screens are created, shown and brought forward. These throw: the exported entry
// points (EntryPoints.h) are the boundary that shows a failure. Both restore the default cursor on every
// way out; a screen whose creation handler failed is disposed of by the application object and its flag
// stays false.

namespace evolcusto::module {

// The filter screen: created once (Cli_vtr51400::boIDCriado), then the resolution rule and Show.
void openFilterScreen();
// A fresh chart screen, shown modally under the hourglass; returns when it is closed.
void openChartScreen();

} // namespace evolcusto::module
