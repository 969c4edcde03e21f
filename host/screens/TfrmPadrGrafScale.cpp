// The chart screen's cost-axis scale: the fit to the values (toolbar, context menu, properties dialog),
// remembered per user for the next chart, and the hint above the chart when the bounds the screen set
// leave the values a flat line at the bottom. Also the section of chart actions in the toolbar and the
// context menu that these and later chart actions share.

#include "host/screens/TfrmPadrGraf.h"

#include "host/chart/ChartSettings.h"
#include "host/services/Guard.h"

#include <QAction>
#include <QToolBar>

namespace evolcusto::host {

namespace {

// Below this share of the cost axis's height the values read as a flat line.
constexpr double kFlatShare = 0.1;

const QString kFitCaption = QStringLiteral("Ajustar escala aos valores");
const QString kHintText = QStringLiteral("Os valores ocupam menos de um décimo da altura do eixo de custo.");

} // namespace

void TfrmPadrGraf::AddChartAction(QAction* action) {
    if (!m_chartActionsSection) {
        tlbGrafico->addSeparator();
        pmnGrafico->addSeparator();
        m_chartActionsSection = true;
    }
    tlbGrafico->addAction(action);
    pmnGrafico->addAction(action);
}

void TfrmPadrGraf::createScaleActions() {
    actAjustarEscala = new QAction(kFitCaption, this);
    actAjustarEscala->setObjectName(QStringLiteral("actAjustarEscala"));
    actAjustarEscala->setToolTip(QStringLiteral("O eixo de custo vai do menor ao maior valor mostrado, com uma "
                                                "pequena margem; desligado, volta à escala do projeto"));
    actAjustarEscala->setCheckable(true);
    AddChartAction(actAjustarEscala);
    connect(actAjustarEscala, &QAction::toggled, this,
            [this](bool fit) { guard(this, [&] { AjustarEscala(fit); }); });

    lblDicaEscala->setTextFormat(Qt::RichText);
    lblDicaEscala->setText(kHintText + QStringLiteral(" <a href=\"ajustar\">") + kFitCaption +
                           QStringLiteral("</a>"));
    lblDicaEscala->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(lblDicaEscala, &QLabel::linkActivated, this,
            [this] { guard(this, [this] { AjustarEscala(true); }); });

    // Whoever switches the scale (this action, the properties dialog, a script), the action, the memory
    // and the hint follow; every drawing may change what the values fill.
    connect(dchPadrao, &TDBChart::ScaleChanged, this, [this] {
        const bool fit = EscalaAjustada();
        if (actAjustarEscala->isChecked() != fit)
            actAjustarEscala->setChecked(fit);
        RememberFitToValues(fit);
        updateScaleHint();
    });
    connect(dchPadrao, &TDBChart::Refreshed, this, &TfrmPadrGraf::updateScaleHint);

    // The last choice applies to this chart.
    dchPadrao->LeftAxis().SetFitToValues(RememberedFitToValues());
    actAjustarEscala->setChecked(EscalaAjustada());
}

void TfrmPadrGraf::AjustarEscala(bool fit) {
    dchPadrao->LeftAxis().SetFitToValues(fit);
    dchPadrao->ResetZoom();
}

bool TfrmPadrGraf::EscalaAjustada() const {
    return dchPadrao->LeftAxis().FitToValues();
}

QString TfrmPadrGraf::ScaleHintText() const {
    if (EscalaAjustada() || dchPadrao->ValuesShareOfScale() >= kFlatShare)
        return {};
    return kHintText + QLatin1Char(' ') + kFitCaption;
}

void TfrmPadrGraf::updateScaleHint() {
    lblDicaEscala->setVisible(!ScaleHintText().isEmpty());
}

} // namespace evolcusto::host
