#pragma once
// The chart's small properties dialog: the title's lines, the legend on or off, the grid on or off, the
// cost axis fitted to the values or at its set bounds.
// Accepting it applies the values to the chart.

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;

namespace evolcusto::host {

class TDBChart;

class ChartPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    ChartPropertiesDialog(TDBChart* chart, QWidget* parent = nullptr);

    QPlainTextEdit* titleEdit() const { return m_title; }
    QCheckBox* legendCheck() const { return m_legend; }
    QCheckBox* gridCheck() const { return m_grid; }
    QCheckBox* fitCheck() const { return m_fit; }

    // Writes the dialog's values into the chart.
    void apply();

private:
    TDBChart* m_chart;
    QPlainTextEdit* m_title;
    QCheckBox* m_legend;
    QCheckBox* m_grid;
    QCheckBox* m_fit;
};

} // namespace evolcusto::host
