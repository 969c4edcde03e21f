/*
 * Keeps the title's lines and visibility and pushes them to the chart's text element through
 * apply; the font is kept in that element alone.
 */
#include "host/chart/TChartTitle.h"

#include "host/chart/TDBChart.h"

namespace evolcusto::host {

void TChartTitle::Clear() {
    m_lines.clear();
    apply();
}

// The list starts with one empty line, so without a Clear first the added line shows under a blank
// one.
void TChartTitle::Add(const QString& line) {
    m_lines << line;
    apply();
}

void TChartTitle::SetLines(const QStringList& lines) {
    m_lines = lines;
    apply();
}

QFont TChartTitle::Font() const {
    return m_chart->titleElement() ? m_chart->titleElement()->font() : QFont();
}

void TChartTitle::SetFont(const QFont& font) {
    if (QCPTextElement* element = m_chart->titleElement())
        element->setFont(font);
    m_chart->Invalidate();
}

void TChartTitle::SetVisible(bool visible) {
    m_visible = visible;
    apply();
}

void TChartTitle::apply() {
    if (QCPTextElement* element = m_chart->titleElement()) {
        element->setText(m_lines.join(QLatin1Char('\n')));
        element->setVisible(m_visible);
    }
    m_chart->Invalidate();
}

} // namespace evolcusto::host
