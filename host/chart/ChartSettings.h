#pragma once
// The chart's choices remembered per user, in the host application's QSettings (organization "evolcusto",
// application "evolcusto-host", beside the remembered login): whether the cost axis is fitted to the
// values, applied to the next chart.

namespace evolcusto::host {

bool RememberedFitToValues();
void RememberFitToValues(bool fit);

} // namespace evolcusto::host
