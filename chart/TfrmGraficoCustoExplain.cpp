// "Por que mudou?" on the chart screen: the action on the toolbar and in the context menu, which series and
// days it explains, and the explanation window (TfrmPorQueMudou.h) it opens.

#include "chart/TfrmGraficoCusto.h"

#include "chart/SeriesTable.h"
#include "chart/TfrmPorQueMudou.h"

#include "host/chart/FormatFloat.h"
#include "host/services/Exceptions.h"
#include "host/services/Guard.h"
#include "host/services/TApplication.h"

#include <QCursor>
#include <QHash>
#include <QToolBar>

#include <cmath>

namespace Cli_vtr51401 {

namespace host = evolcusto::host;

namespace {

// Pixels around a point within which the pointer names its series (as the tooltip finds it).
constexpr double kReach = 12.0;

// The cost each recipe and product field holds, as the filter's combo boxes number them.
int measureOfField(const QString& field) {
    static const QHash<QString, int> measures{
        {QStringLiteral("VRCUSMEDRLIQ"), 0},  {QStringLiteral("VRCUSMEDRBRU"), 1},
        {QStringLiteral("VRCUSULCRLIQ"), 2},  {QStringLiteral("VRCUSULCRBRU"), 3},
        {QStringLiteral("VRCUSMEDRCLIQ"), 4}, {QStringLiteral("VRCUSMEDRCBRU"), 5},
        {QStringLiteral("VRCUSULCRCLIQ"), 6}, {QStringLiteral("VRCUSULCRCBRU"), 7},
        {QStringLiteral("VRCUSTOMEDLIQ"), 0}, {QStringLiteral("VRCUSTOMEDBRU"), 1},
        {QStringLiteral("VRCUSTOCOMLIQ"), 2}, {QStringLiteral("VRCUSTOCOMBRU"), 3},
    };
    return measures.value(field.toUpper(), 0);
}

const SeriesDesign* designOf(const host::TChartSeries& series) {
    for (const SeriesDesign& d : seriesDesigns())
        if (series.Name() == QStringLiteral("Series%1").arg(d.number))
            return &d;
    return nullptr;
}

} // namespace

void TfrmGraficoCusto::createExplainAction() {
    if (actPorQueMudou)
        return;
    actPorQueMudou = new QAction(QStringLiteral("Por que mudou?"), this);
    actPorQueMudou->setObjectName(QStringLiteral("actPorQueMudou"));
    actPorQueMudou->setToolTip(QStringLiteral(
        "Mostra o que fez o custo da série mudar entre o primeiro e o último dia da parte visível do gráfico"));
    tlbGrafico->addSeparator();
    tlbGrafico->addAction(actPorQueMudou);
    pmnTipoGraf->addSeparator();
    pmnTipoGraf->addAction(actPorQueMudou);
    // Where the menu was asked for names the series under the pointer.
    connect(dchPadrao, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { m_menuAt = at; });
    connect(pmnTipoGraf, &QMenu::aboutToHide, this, [this] {
        // After the action (queued): a later toolbar click reads the pointer again.
        QMetaObject::invokeMethod(this, [this] { m_menuAt = {-1, -1}; }, Qt::QueuedConnection);
    });
    connect(actPorQueMudou, &QAction::triggered, this, [this] { host::guard(this, [&] { actPorQueMudouClick(); }); });
}

host::TChartSeries* TfrmGraficoCusto::seriesAt(const QPoint& at) const {
    const QList<host::TChartSeries*> active = dchPadrao->ActiveSeries();
    host::TChartSeries* best = nullptr;
    double bestDistance = kReach;
    if (dchPadrao->rect().contains(at)) {
        const double key = dchPadrao->xAxis->pixelToCoord(at.x());
        for (host::TChartSeries* series : active) {
            const host::TChartPoints& points = series->Points();
            const int i = points.IndexNear(key);
            if (i < 0 || points.IsNull(i))
                continue;
            const double distance = std::hypot(dchPadrao->xAxis->coordToPixel(points.X(i)) - at.x(),
                                               dchPadrao->yAxis->coordToPixel(points.Y(i)) - at.y());
            if (distance < bestDistance) {
                best = series;
                bestDistance = distance;
            }
        }
    }
    for (host::TChartSeries* series : active)
        if (!best && series->Points().Count() > 0)
            best = series;
    return best;
}

void TfrmGraficoCusto::actPorQueMudouClick() {
    // Drawn first: the axes then show what the user sees (a change sets the range only when drawn).
    dchPadrao->Refresh();
    const QPoint at = m_menuAt.x() >= 0 ? m_menuAt : dchPadrao->mapFromGlobal(QCursor::pos());
    host::TChartSeries* series = seriesAt(at);
    if (!series)
        throw host::Exception(QStringLiteral("Não há série com valores no gráfico para explicar."));
    // The first and the last day with a figure inside the visible range of dates.
    const QCPRange visible = dchPadrao->xAxis->range();
    const host::TChartPoints& points = series->Points();
    QDate from, to;
    for (int i = 0; i < points.Count(); ++i) {
        if (points.IsNull(i) || points.X(i) < visible.lower - 1e-9 || points.X(i) > visible.upper + 1e-9)
            continue;
        const QDate day = host::DateTimeToDate(points.X(i));
        if (!from.isValid() || day < from)
            from = day;
        if (!to.isValid() || day > to)
            to = day;
    }
    if (!from.isValid() || !(from < to))
        throw host::Exception(QStringLiteral("A parte visível do gráfico precisa mostrar ao menos dois dias com "
                                             "custo da série \"%1\".")
                                  .arg(series->Title()));
    explain(*series, from, to, false);
}

void TfrmGraficoCusto::ExplainChange(const QDate& from, const QDate& to, bool byItem, const QString& name) {
    host::TChartSeries* series = nullptr;
    if (name.isEmpty()) {
        series = seriesAt({-1, -1});
    } else {
        for (int i = 0; i < dchPadrao->SeriesCount() && !series; ++i)
            if (dchPadrao->Series(i)->Name() == name || dchPadrao->Series(i)->Title() == name)
                series = dchPadrao->Series(i);
    }
    if (!series)
        throw host::Exception(name.isEmpty() ? QStringLiteral("Não há série com valores no gráfico para explicar.")
                                             : QStringLiteral("O gráfico não tem a série \"%1\".").arg(name));
    if (!from.isValid() || !to.isValid() || !(from < to))
        throw host::Exception(QStringLiteral("A data inicial deve ser anterior à data final."));
    explain(*series, from, to, byItem);
}

host::ChangeExplanation* TfrmGraficoCusto::OpenExplanation() const {
    return m_explanation && m_explanation->isVisible() ? m_explanation.data() : nullptr;
}

void TfrmGraficoCusto::explain(host::TChartSeries& series, const QDate& from, const QDate& to, bool byItem) {
    if (!m_request.explainChange)
        throw host::Exception(QStringLiteral("Este gráfico não foi aberto com a explicação das variações."));
    ChangeQuestion question{from, to, byItem, 0, false};
    if (const SeriesDesign* design = designOf(series); design && design->feed != SeriesFeed::Base) {
        question.measure = measureOfField(series.YValueSource());
        question.secondProduct = design->feed == SeriesFeed::SecondProduct;
    } else if (m_request.kind == ChartKind::Receita || m_request.kind == ChartKind::Produto) {
        throw host::Exception(QStringLiteral("A série \"%1\" não mostra um custo que possa ser explicado.")
                                  .arg(series.Title()));
    }
    // The chart's title without its last line, the chart's own period: the window shows the days it explains.
    QStringList lines = dchPadrao->Title().Lines();
    if (lines.size() > 1)
        lines.removeLast();
    QString title = lines.join(QLatin1Char(' ')).simplified();
    if (series.HasTitle())
        title += QStringLiteral(" — ") + series.Title();

    // The item's own chart opens modally over this one and its close clears the screen's instance and flag:
    // both are this screen's again once it returns.
    const QPointer<TfrmGraficoCusto> self(this);
    auto openProduct = [self](const QString& product, const QDate& a, const QDate& b) {
        if (!self || !self->m_request.openProductChart)
            throw host::Exception(QStringLiteral("O gráfico do item não pode ser aberto deste gráfico."));
        struct Restore {
            QPointer<TfrmGraficoCusto> screen;
            ~Restore() {
                if (screen) {
                    frmGraficoCusto = screen;
                    boIDCriado = true;
                }
            }
        } restore{self};
        self->m_request.openProductChart(product, a, b);
    };

    if (m_explanation)
        m_explanation->Close();
    TfrmPorQueMudou* made = nullptr;
    host::Application().CreateForm(made, static_cast<QWidget*>(this), title, question, m_request.explainChange,
                                   openProduct);
    m_explanation = made;
    made->Show();
}

} // namespace Cli_vtr51401
