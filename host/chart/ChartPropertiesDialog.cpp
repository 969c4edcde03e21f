/*
 * Lets the user edit a few settings of one chart: the constructor fills the controls from the
 * chart's current state, and apply() writes them back and refreshes it. Nothing reaches the chart
 * while the user edits, so cancelling needs no undo. The chart is held by plain pointer and must
 * outlive the dialog's use.
 */
#include "host/chart/ChartPropertiesDialog.h"

#include "host/chart/TDBChart.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace evolcusto::host {

ChartPropertiesDialog::ChartPropertiesDialog(TDBChart* chart, QWidget* parent)
    : QDialog(parent), m_chart(chart) {
    setObjectName(QStringLiteral("dlgPropriedadesGrafico"));
    setWindowTitle(QStringLiteral("Propriedades do Gráfico"));
    auto* form = new QFormLayout(this);

    m_title = new QPlainTextEdit(this);
    m_title->setObjectName(QStringLiteral("edtTitulo"));
    m_title->setPlainText(chart->Title().Lines().join(QLatin1Char('\n')));
    m_title->setFixedHeight(m_title->fontMetrics().lineSpacing() * 4 + 12);
    form->addRow(QStringLiteral("Título (uma linha por linha do gráfico):"), m_title);

    m_legend = new QCheckBox(QStringLiteral("Mostrar a legenda"), this);
    m_legend->setObjectName(QStringLiteral("chkLegenda"));
    m_legend->setChecked(chart->Legend().Visible());
    form->addRow(m_legend);

    m_grid = new QCheckBox(QStringLiteral("Mostrar as linhas de grade"), this);
    m_grid->setObjectName(QStringLiteral("chkGrade"));
    // One box stands for both axes: it is read from the left axis, and apply() writes it to the
    // left and the bottom one.
    m_grid->setChecked(chart->LeftAxis().GridVisible());
    form->addRow(m_grid);

    m_fit = new QCheckBox(QStringLiteral("Ajustar escala aos valores"), this);
    m_fit->setObjectName(QStringLiteral("chkAjustarEscala"));
    m_fit->setChecked(chart->LeftAxis().FitToValues());
    form->addRow(m_fit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // The values are written before accept() closes the dialog, so the chart is already up to date
    // when the caller sees the result.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void ChartPropertiesDialog::apply() {
    // An emptied editor splits into a single empty string, so the title then gets one blank line,
    // not an empty list.
    m_chart->Title().SetLines(m_title->toPlainText().split(QLatin1Char('\n')));
    m_chart->Legend().SetVisible(m_legend->isChecked());
    m_chart->LeftAxis().SetGridVisible(m_grid->isChecked());
    m_chart->BottomAxis().SetGridVisible(m_grid->isChecked());
    // The zoom is reset only when the choice really changes; editing just the title or the grid
    // keeps the section the user zoomed into.
    if (m_chart->LeftAxis().FitToValues() != m_fit->isChecked()) {
        m_chart->LeftAxis().SetFitToValues(m_fit->isChecked());
        m_chart->ResetZoom();
    }
    m_chart->Refresh();
}

} // namespace evolcusto::host
