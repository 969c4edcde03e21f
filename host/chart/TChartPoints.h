#pragma once
// The points of one or more chart series: X (a date-time number), Y (NaN where the day has no figure, drawn
// as a gap), a text label and a colour per point (an invalid colour means "the series' own"). Series that
// show the same data column share one TChartPoints, and the plot containers made from it are shared as
// well: 90 series of one column hold their points once.

#include <QColor>
#include <QSharedPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

template <class DataType> class QCPDataContainer;
class QCPGraphData;
class QCPBarsData;

namespace evolcusto::host {

class TChartPoints {
public:
    TChartPoints() = default;
    TChartPoints(const TChartPoints& other);
    TChartPoints& operator=(const TChartPoints&) = delete;

    void Reserve(int count);
    void Add(double x, double y, const QString& label, const QColor& color = QColor());
    void Clear();

    int Count() const { return static_cast<int>(m_x.size()); }
    bool IsEmpty() const { return m_x.empty(); }
    double X(int i) const { return m_x[static_cast<std::size_t>(i)]; }
    double Y(int i) const { return m_y[static_cast<std::size_t>(i)]; }
    bool IsNull(int i) const;
    QString Label(int i) const { return m_labels[static_cast<std::size_t>(i)]; }
    // The point's own colour, invalid when it takes the series' colour.
    QColor Color(int i) const;
    // The colour every point carries, when they all carry the same one.
    std::optional<QColor> UniformColor() const;
    bool Ascending() const { return m_ascending; }

    // The point at or nearest to x (points in ascending X order); -1 when there are none.
    int IndexNear(double x) const;
    // The label of the point whose X is x, or empty when no point has it.
    QString LabelAt(double x) const;
    // Lowest and highest Y that is not null; false when every point is null.
    bool YRange(double& lowest, double& highest) const;

    // The plot containers of these points, made on first use and shared by every series that shows them.
    // Null Y values become NaN (a gap) in the graph; bars leave them out.
    QSharedPointer<QCPDataContainer<QCPGraphData>> GraphData() const;
    QSharedPointer<QCPDataContainer<QCPBarsData>> BarsData() const;

private:
    void invalidate();

    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<QString> m_labels;
    std::vector<QRgb> m_colors; // alpha 0: the series' own colour
    enum class ColorState { None, Uniform, Mixed } m_colorState = ColorState::None;
    QRgb m_uniform = 0;
    bool m_ascending = true;
    mutable QSharedPointer<QCPDataContainer<QCPGraphData>> m_graphData;
    mutable QSharedPointer<QCPDataContainer<QCPBarsData>> m_barsData;
};

using TChartPointsPtr = std::shared_ptr<TChartPoints>;

} // namespace evolcusto::host
