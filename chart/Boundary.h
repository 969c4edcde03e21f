#pragma once
// Included first by the chart screen's headers: the filter screen opens the chart through the opener the
// module hands it and knows only the request (chart/ChartRequest.h), so the filter's build stops here.

#if defined(EVOLCUSTO_FILTER_BUILD)
#error                                                                                                       \
    "The filter screen opens the chart with a ChartRequest through its opener, never the chart screen itself."
#endif
