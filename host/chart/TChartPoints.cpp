/*
 * Stores points as parallel arrays in which one index means one point; Add and Clear change them
 * together. Add also keeps two running facts, whether X is ascending and whether the colours
 * agree, so that queries need not scan the points. The containers for QCustomPlot are built from
 * the arrays on first request and cached until Add or Clear drops them.
 */
#include "host/chart/TChartPoints.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace evolcusto::host {

// Leaves out the cached containers, so the copy builds its own when asked and does not share the
// original's.
TChartPoints::TChartPoints(const TChartPoints& other)
    : m_x(other.m_x), m_y(other.m_y), m_labels(other.m_labels), m_colors(other.m_colors),
      m_colorState(other.m_colorState), m_uniform(other.m_uniform), m_ascending(other.m_ascending) {}

void TChartPoints::Reserve(int count) {
    // A negative count would become a huge size in the cast, so it is raised to 0.
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    m_x.reserve(n);
    m_y.reserve(n);
    m_labels.reserve(n);
    m_colors.reserve(n);
}

void TChartPoints::Add(double x, double y, const QString& label, const QColor& color) {
    // Equal X values still count as ascending. Once lost, the flag returns only with Clear.
    if (!m_x.empty() && x < m_x.back())
        m_ascending = false;
    m_x.push_back(x);
    m_y.push_back(y);
    m_labels.push_back(label);
    // QColor::rgb() is opaque, so 0 is free to mean "no colour" and black remains a usable colour.
    const QRgb rgb = color.isValid() ? color.rgb() : 0;
    m_colors.push_back(rgb);
    if (m_x.size() == 1) {
        m_colorState = rgb ? ColorState::Uniform : ColorState::None;
        m_uniform = rgb;
    } else if (m_colorState != ColorState::Mixed && rgb != m_uniform) {
        m_colorState = ColorState::Mixed;
    }
    invalidate();
}

void TChartPoints::Clear() {
    m_x.clear();
    m_y.clear();
    m_labels.clear();
    m_colors.clear();
    m_colorState = ColorState::None;
    m_uniform = 0;
    m_ascending = true;
    invalidate();
}

bool TChartPoints::IsNull(int i) const {
    return std::isnan(Y(i));
}

QColor TChartPoints::Color(int i) const {
    const QRgb rgb = m_colors[static_cast<std::size_t>(i)];
    return rgb ? QColor::fromRgb(rgb) : QColor();
}

std::optional<QColor> TChartPoints::UniformColor() const {
    if (m_colorState == ColorState::Uniform)
        return QColor::fromRgb(m_uniform);
    return std::nullopt;
}

int TChartPoints::IndexNear(double x) const {
    if (m_x.empty())
        return -1;
    // The binary search below needs sorted X, so unsorted points are searched one by one.
    if (!m_ascending) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < m_x.size(); ++i)
            if (std::fabs(m_x[i] - x) < std::fabs(m_x[best] - x))
                best = i;
        return static_cast<int>(best);
    }
    const auto it = std::lower_bound(m_x.begin(), m_x.end(), x);
    if (it == m_x.begin())
        return 0;
    if (it == m_x.end())
        return Count() - 1;
    const auto after = static_cast<int>(it - m_x.begin());
    // On a tie the earlier point wins: for X values 10 and 12, x = 11 gives the point at 10.
    return (x - m_x[static_cast<std::size_t>(after - 1)] <= m_x[static_cast<std::size_t>(after)] - x)
               ? after - 1
               : after;
}

QString TChartPoints::LabelAt(double x) const {
    const int i = IndexNear(x);
    // The tolerance absorbs floating-point noise, while a position between two points gets no
    // label.
    if (i < 0 || std::fabs(X(i) - x) > 1e-9)
        return QString();
    return Label(i);
}

// When no value is found, lowest and highest are left as the caller had them.
bool TChartPoints::YRange(double& lowest, double& highest) const {
    bool found = false;
    for (double y : m_y) {
        if (std::isnan(y))
            continue;
        if (!found) {
            lowest = highest = y;
            found = true;
        } else {
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
    }
    return found;
}

QSharedPointer<QCPGraphDataContainer> TChartPoints::GraphData() const {
    if (!m_graphData) {
        QVector<QCPGraphData> data;
        data.reserve(static_cast<qsizetype>(m_x.size()));
        for (std::size_t i = 0; i < m_x.size(); ++i)
            data.append(QCPGraphData(m_x[i], m_y[i]));
        m_graphData = QSharedPointer<QCPGraphDataContainer>::create();
        // The flag tells QCustomPlot whether it can skip sorting. Unsorted points are sorted in
        // the container, so its positions need not match the indexes here.
        m_graphData->set(data, m_ascending);
    }
    return m_graphData;
}

QSharedPointer<QCPBarsDataContainer> TChartPoints::BarsData() const {
    if (!m_barsData) {
        QVector<QCPBarsData> data;
        data.reserve(static_cast<qsizetype>(m_x.size()));
        for (std::size_t i = 0; i < m_x.size(); ++i)
            if (!std::isnan(m_y[i]))
                data.append(QCPBarsData(m_x[i], m_y[i]));
        m_barsData = QSharedPointer<QCPBarsDataContainer>::create();
        m_barsData->set(data, m_ascending);
    }
    return m_barsData;
}

// Drops just this object's references: a plot item that already holds a container keeps showing
// the old data until it is given a new one.
void TChartPoints::invalidate() {
    m_graphData.reset();
    m_barsData.reset();
}

} // namespace evolcusto::host
