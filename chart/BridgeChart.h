#pragma once
// The bridge (waterfall) chart of a change: the cost at A, then the ten largest contributions of the
// whole's parts, each a bar from the running total to the next (red up, green down), the rest together
// ("Demais"), and the cost at B.

#include "chart/ChangeSplit.h"

#include <qcustomplot.h>

namespace Cli_vtr51401 {

struct BridgeStep {
    QString label;
    double from = 0; // the running total before it
    double to = 0;   // after it
    bool total = false;
};

// The bars of `split`: A, the ten largest parts by size, "Demais" when more remain, B.
QList<BridgeStep> bridgeSteps(const ChangeSplit& split, int largest = 10);

class BridgeChart : public QCustomPlot {
    Q_OBJECT
public:
    explicit BridgeChart(QWidget* parent = nullptr);
    void setSplit(const ChangeSplit& split);
    const QList<BridgeStep>& steps() const { return m_steps; }

private:
    QList<BridgeStep> m_steps;
};

} // namespace Cli_vtr51401
