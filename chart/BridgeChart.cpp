/*
 * Turns a cost change between two dates into a bridge of bars: the starting total, one floating
 * bar per large contribution, one for the rest, and the final total. bridgeSteps does the
 * arithmetic without drawing, and setSplit keeps its steps and draws them as plot items. Each
 * floating bar starts where the one before it ended, so the order of the steps is part of the
 * result.
 */
#include "chart/BridgeChart.h"

#include "chart/ChangeRowsModel.h"
#include "host/chart/FormatFloat.h"

#include <algorithm>
#include <cmath>

namespace Cli_vtr51401 {

// With an initial cost of 100, contributions of +8, -5 and +1 and largest 2, the steps are 100,
// 100 to 108, 108 to 103, Demais (1) from 103 to 104, and the final total.
QList<BridgeStep> bridgeSteps(const ChangeSplit& split, int largest) {
    QList<BridgeStep> steps;
    if (split.rows.isEmpty())
        return steps;
    QList<int> parts = split.childrenOf(0);
    // Ordered by size whatever the sign, so a large saving ranks with a large rise; equal sizes
    // keep the order of the split.
    std::stable_sort(parts.begin(), parts.end(), [&](int a, int b) {
        return std::fabs(split.rows[a].contribution) > std::fabs(split.rows[b].contribution);
    });
    double running = split.initial();
    steps << BridgeStep{evolcusto::host::DateToStr(split.from), 0, running, true};
    double rest = 0;
    int restCount = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const ChangeRow& r = split.rows[parts[i]];
        // A row of kind O goes into the rest whatever its size, yet still uses up its place among
        // the largest.
        if (i < largest && r.kind != QLatin1String("O")) {
            const QString name = r.description.isEmpty() ? r.code : r.description;
            steps << BridgeStep{name, running, running + r.contribution, false};
            running += r.contribution;
        } else {
            rest += r.contribution;
            ++restCount;
        }
    }
    if (restCount > 0) {
        steps << BridgeStep{QStringLiteral("Demais (%1)").arg(restCount), running, running + rest, false};
        running += rest;
    }
    steps << BridgeStep{evolcusto::host::DateToStr(split.to), 0, split.final(), true};
    return steps;
}

BridgeChart::BridgeChart(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("bchPorQueMudou"));
    setMinimumHeight(220);
    yAxis->setLabel(QStringLiteral("Custo (R$)"));
    xAxis->grid()->setVisible(false);
}

void BridgeChart::setSplit(const ChangeSplit& split) {
    clearItems();
    m_steps = bridgeSteps(split);
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const BridgeStep& s : m_steps) {
        if (!s.total) {
            low = std::min({low, s.from, s.to});
            high = std::max({high, s.from, s.to});
        } else {
            // Only the value of a total counts; its from is 0 and would stretch the axis down to
            // zero.
            low = std::min(low, s.to);
            high = std::max(high, s.to);
        }
    }
    // Without steps low is still infinite, and an axis range needs finite ends.
    if (!std::isfinite(low)) {
        low = 0;
        high = 1;
    }
    // The small term keeps the span above zero when all values are equal. For values from 100 to
    // 108 it is 8, so the axis runs from 95.2 to 110, with room for the labels above the bars.
    const double span = std::max(high - low, std::fabs(high) * 1e-6 + 1e-9);
    // The totals are drawn from just below the lowest running value, so that the small steps show.
    const double floor = low - span * 0.6;
    for (int i = 0; i < m_steps.size(); ++i) {
        const BridgeStep& s = m_steps[i];
        const double bottom = s.total ? floor : std::min(s.from, s.to);
        const double top = s.total ? s.to : std::max(s.from, s.to);
        auto* bar = new QCPItemRect(this);
        bar->topLeft->setCoords(i + 0.6, top);
        bar->bottomRight->setCoords(i + 1.4, bottom);
        const QColor colour = s.total ? QColor(70, 110, 170) : s.to >= s.from ? QColor(200, 60, 50) : QColor(40, 150, 70);
        bar->setBrush(colour);
        bar->setPen(QPen(colour.darker(130)));
        auto* label = new QCPItemText(this);
        label->position->setCoords(i + 1, top);
        label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        label->setText(s.total ? formatCost(s.to) : formatCost(s.to - s.from));
        label->setFont(QFont(font().family(), 8));
        label->setClipToAxisRect(false);
        QString name = s.label;
        if (name.size() > 18)
            name = name.left(17) + QChar(0x2026);
        ticker->addTick(i + 1, name);
    }
    xAxis->setTicker(ticker);
    xAxis->setTickLabelRotation(30);
    xAxis->setRange(0.3, static_cast<double>(m_steps.size()) + 0.7);
    yAxis->setRange(floor, high + span * 0.25);
    replot();
}

} // namespace Cli_vtr51401
