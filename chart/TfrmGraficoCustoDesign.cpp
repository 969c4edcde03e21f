// The chart screen's design: the chart's settings, its 90 series from the series table (in list order, every
// one inactive, each titled in words) and the message table.

#include "chart/TfrmGraficoCusto.h"

#include "chart/SeriesTable.h"

namespace Cli_vtr51401 {

namespace host = evolcusto::host;

namespace {

// What the base series plot, by chart kind (Receita and Produto show them never).
QString baseTitle(ChartKind kind) {
    // The cases cover each kind by name with no default label; a new kind needs its own case here
    // or its base series get the generic title at the end.
    switch (kind) {
    case ChartKind::Empresa:
        return QStringLiteral("Custo unitário da cozinha");
    case ChartKind::Companhia:
        return QStringLiteral("Custo da companhia");
    case ChartKind::Voo:
        return QStringLiteral("Custo do trecho");
    case ChartKind::Servico:
        return QStringLiteral("Custo unitário do serviço");
    case ChartKind::Receita:
        return QStringLiteral("Custo da receita");
    case ChartKind::Produto:
        return QStringLiteral("Custo do produto");
    }
    // Reached only when the value matches none of the cases above.
    return QStringLiteral("Custo");
}

// The cost a product or recipe series plots, by its place in its group: the message table's words.
constexpr const char* kProductPlaceKeys[] = {"CusCmpLiq", "CusCmpbru", "CusMedLiq", "CusMedBru"};
// The order must match kRecipePlaces in the style handler, since a place is an index into both:
// place 5 is index 4, CusCmpLiqC, in each. The spelling must match the keys in fillMessageTable.
constexpr const char* kRecipePlaceKeys[] = {"CusCmpLiqP", "CusCmpBruP", "CusMedLiqP", "CusMedBruP",
                                            "CusCmpLiqC", "CusCmpBruC", "CusMedLiqC", "CusMedBruC"};

} // namespace

// Looks its words up in msgPadrao, so the message table has to be filled before createSeries calls
// this. A chart that compares costs or two products later overwrites the titles of the series it
// switches on; a single-cost chart keeps this one.
QString TfrmGraficoCusto::designTitle(const SeriesDesign& d) const {
    // Places count from 1. Anything lower is caught here, before the subtraction below could wrap
    // round in the unsigned index.
    if (d.feed == SeriesFeed::Base || d.place < 1)
        return baseTitle(m_request.kind);
    const bool recipe = d.feed == SeriesFeed::Recipe;
    const auto place = static_cast<std::size_t>(d.place - 1);
    // The remainder keeps the index inside the array: product place 3 gives index 2, CusMedLiq,
    // and a place 5 would start again at index 0.
    const char* key = recipe ? kRecipePlaceKeys[place % std::size(kRecipePlaceKeys)]
                             : kProductPlaceKeys[place % std::size(kProductPlaceKeys)];
    // The price basis the Set calls priced the costs with.
    const QString basis =
        m_request.comAproveitamento ? QStringLiteral("com aproveitamento") : QStringLiteral("sem aproveitamento");
    // Product place 3 with comAproveitamento set reads "Custo Médio Líquido - com aproveitamento".
    return msgPadrao->Msg(QLatin1String(key)) + QStringLiteral(" - ") + basis;
}

void TfrmGraficoCusto::designChart() {
    host::TDBChart& chart = *dchPadrao;
    // A copy is edited, so the changes count only once SetFont hands it back.
    QFont titleFont = chart.Title().Font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    chart.Title().SetFont(titleFont);
    // One empty line as a placeholder; writeDateRangeTitle clears it before adding its two lines.
    chart.Title().SetLines({QString()});

    host::TChartAxis& bottom = chart.BottomAxis();
    bottom.SetTitle(QStringLiteral("Data"));
    bottom.SetTitleColor(QColor(0, 0, 255));
    bottom.SetDateTimeFormat(QStringLiteral("DD/MM/YYYY"));
    bottom.SetIncrement(15);
    bottom.SetLabelStyle(host::TAxisLabelStyle::talText);

    host::TChartAxis& left = chart.LeftAxis();
    left.SetTitle(QStringLiteral("Custo"));
    left.SetTitleColor(QColor(0, 0, 255));
    // Automatic scaling is off for the axis and both its ends, so the limits are set by code: the
    // maximum below is the starting value until FormCreate scales the axis.
    left.SetAutomatic(false);
    left.SetAutomaticMaximum(false);
    left.SetAutomaticMinimum(false);
    left.SetAxisValuesFormat(QStringLiteral("R$#,##0.###"));
    left.SetMaximum(558);

    host::TChartAxis& right = chart.RightAxis();
    right.SetAxisValuesFormat(QStringLiteral("DD/MM/YYYY"));
    right.SetLabelStyle(host::TAxisLabelStyle::talText);

    chart.Legend().SetShadowSize(1);
}

void TfrmGraficoCusto::createSeries() {
    // The 90 series styled and taken out of the legend in bulk (TDBChart::BeginUpdate), each once.
    dchPadrao->BeginUpdate();
    // Table order matters: mnuGrafLinhasClick picks the base series by their position in the
    // chart's list, not by name.
    for (const SeriesDesign& d : seriesDesigns()) {
        // The name is also the way back to the design: designOf compares it with the table's
        // numbers to explain a series.
        const QString name = QStringLiteral("Series%1").arg(d.number);
        host::TChartSeries* series = nullptr;
        // The class built here is what the style handler's isOfType tests. A new type needs a
        // case, because series is null until one assigns it and is used right after the switch.
        switch (d.type) {
        case host::TSeriesType::Line:
            series = new host::TLineSeries(dchPadrao, name);
            break;
        case host::TSeriesType::Bar:
            series = new host::TBarSeries(dchPadrao, name);
            break;
        case host::TSeriesType::Area:
            series = new host::TAreaSeries(dchPadrao, name);
            series->SetAreaFilled(true);
            break;
        case host::TSeriesType::Point:
            series = new host::TPointSeries(dchPadrao, name);
            series->SetPointerStyle(host::TPointerStyle::Rectangle);
            break;
        case host::TSeriesType::FastLine:
            series = new host::TFastLineSeries(dchPadrao, name);
            break;
        }
        series->SetSeriesColor(d.color);
        series->SetPointerVisible(d.type == host::TSeriesType::Point);
        // An invalid colour in the table means the series keeps its own pointer brush.
        if (d.pointerBrush.isValid())
            series->SetPointerBrushColor(d.pointerBrush);
        series->SetMarksVisible(d.marksVisible);
        if (d.marksArrowLength > 0)
            series->SetMarksArrowLength(d.marksArrowLength);
        series->SetValueFormat(QLatin1String(d.valueFormat));
        series->SetXValuesDateTime(d.xDateTime);
        // Without a cost field the series gets no data sources. With one, explain reads the field
        // name back through YValueSource to find the measure.
        if (d.ySource) {
            series->SetXLabelsSource(QStringLiteral("DTCUSTOAP"));
            series->SetXValueSource(QStringLiteral("DTCUSTOAP"));
            series->SetYValueSource(QLatin1String(d.ySource));
        }
        // The form data leaves the titles empty; the legend, the tooltip and the CSV read these.
        series->SetTitle(designTitle(d));
        // Stays off until the style handler switches on the series that fit the chosen style and
        // measure.
        series->SetActive(false);
        // Indexed by the number itself, so slot 0 stays null and numbers must lie within 1 to 90.
        m_byNumber[static_cast<std::size_t>(d.number)] = series;
    }
    dchPadrao->EndUpdate();
}

// Each line is a key, a bar and the text shown. designTitle and the style handler look texts up by
// key, so renaming a key means changing their tables as well.
void TfrmGraficoCusto::fillMessageTable() {
    msgPadrao->SetLines({
        QStringLiteral("Voo|Custo dos Serviços do Vôo"),
        QStringLiteral("Rec|Receita Padrão"),
        QStringLiteral("Rec1|Receita Personalizada"),
        QStringLiteral("CusMedLiq|Custo Médio Líquido"),
        QStringLiteral("CusMedBru|Custo Médio Bruto"),
        QStringLiteral("CusCmpLiq|Custo de Compra Líquido"),
        QStringLiteral("CusCmpbru|Custo de Compra Bruto"),
        QStringLiteral("CusMedLiqP|Custo Médio Líquido (Padrão)"),
        QStringLiteral("CusMedBruP|Custo Médio Bruto (Padrão)"),
        QStringLiteral("CusCmpLiqP|Custo Ult.Compra Líquido (Padrão)"),
        QStringLiteral("CusCmpBruP|Custo Ult.Compra Bruto (Padrão)"),
        QStringLiteral("CusMedLiqC|Custo Médio Líquido (Cia)"),
        QStringLiteral("CusMedBruC|Custo Médio Bruto (Cia)"),
        QStringLiteral("CusCmpLiqC|Custo Ult.Compra Líquido (Cia)"),
        QStringLiteral("CusCmpBruC|Custo Ult.Compra Bruto (Cia)"),
    });
}

} // namespace Cli_vtr51401
