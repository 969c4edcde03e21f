#pragma once
// The chart's title: its lines and font, drawn in the text element over the plot.

#include <QFont>
#include <QStringList>

namespace evolcusto::host {

class TDBChart;

// The chart's title: its lines and font.
class TChartTitle {
public:
    explicit TChartTitle(TDBChart* chart) : m_chart(chart) {}
    void Clear();
    void Add(const QString& line);
    QStringList Lines() const { return m_lines; }
    void SetLines(const QStringList& lines);
    QFont Font() const;
    void SetFont(const QFont& font);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

private:
    void apply();
    TDBChart* m_chart;
    QStringList m_lines{QString()};
    bool m_visible = true;
};

} // namespace evolcusto::host
