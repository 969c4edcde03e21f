#pragma once
// Included first by every header of the filter screen: the chart screen is built from its request
// (chart/ChartRequest.h) and must not read the filter screen, so the chart's build stops here.

#if defined(EVOLCUSTO_CHART_BUILD)
#error "The chart screen reads its ChartRequest (chart/ChartRequest.h), never a header of the filter screen."
#endif
