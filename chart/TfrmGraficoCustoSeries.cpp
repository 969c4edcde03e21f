// The style menu's handler: which series each chart kind, cost measure and style switches on, with the
// recipe and product charts' titles.

#include "chart/TfrmGraficoCusto.h"

#include "chart/SeriesTable.h"

#include "host/chart/FormatFloat.h"

namespace Cli_vtr51401 {

namespace host = evolcusto::host;

namespace {

// The base series visited for the kinds Empresa to Servico, at positions 0, 2, 4, 6 and 8 of the series
// list.
constexpr int kBasePositions[] = {0, 2, 4, 6, 8};

// The series type a style item's Tag stands for (kinds Empresa to Servico); false for any other Tag.
bool typeOfTag(int tag, host::TSeriesType& type) {
    switch (tag) {
    case 0:
        type = host::TSeriesType::Line;
        return true;
    case 1:
        type = host::TSeriesType::Bar;
        return true;
    case 3:
        type = host::TSeriesType::Area;
        return true;
    case 4:
        type = host::TSeriesType::Point;
        return true;
    case 6:
        type = host::TSeriesType::FastLine;
        return true;
    default:
        return false;
    }
}

// The type test of the chart pack: each series class stands for one type.
bool isOfType(host::TChartSeries* series, host::TSeriesType type) {
    switch (type) {
    case host::TSeriesType::Line:
        return qobject_cast<host::TLineSeries*>(series) != nullptr;
    case host::TSeriesType::Bar:
        return qobject_cast<host::TBarSeries*>(series) != nullptr;
    case host::TSeriesType::Area:
        return qobject_cast<host::TAreaSeries*>(series) != nullptr;
    case host::TSeriesType::Point:
        return qobject_cast<host::TPointSeries*>(series) != nullptr;
    case host::TSeriesType::FastLine:
        return qobject_cast<host::TFastLineSeries*>(series) != nullptr;
    }
    return false;
}

// The places of a first-product group, in order: the measure that switches the
// place on alone, the comparison that switches it on in both products' groups, and its title when
// ProductMeasure::ComparativoEntreCustos switches on every place.
struct ProductPlace {
    ProductMeasure alone;
    ProductMeasure compared;
    const char* titleKey;
};
constexpr ProductPlace kProductPlaces[] = {
    {ProductMeasure::CompraLiquido, ProductMeasure::ComparativoCompraLiquido, "CusCmpLiq"},
    {ProductMeasure::CompraBruto, ProductMeasure::ComparativoCompraBruto, "CusCmpbru"},
    {ProductMeasure::MedioLiquido, ProductMeasure::ComparativoMedioLiquido, "CusMedLiq"},
    {ProductMeasure::MedioBruto, ProductMeasure::ComparativoMedioBruto, "CusMedBru"},
};

// The places of a recipe group, in order: the measure that switches the place on,
// and its title when RecipeMeasure::ComparativoEntreCustos switches on every place.
struct RecipePlace {
    RecipeMeasure measure;
    const char* titleKey;
};
constexpr RecipePlace kRecipePlaces[] = {
    {RecipeMeasure::UltCompraLiquidoPadrao, "CusCmpLiqP"},
    {RecipeMeasure::UltCompraBrutoPadrao, "CusCmpBruP"},
    {RecipeMeasure::MedioLiquidoPadrao, "CusMedLiqP"},
    {RecipeMeasure::MedioBrutoPadrao, "CusMedBruP"},
    {RecipeMeasure::UltCompraLiquidoCia, "CusCmpLiqC"},
    {RecipeMeasure::UltCompraBrutoCia, "CusCmpBruC"},
    {RecipeMeasure::MedioLiquidoCia, "CusMedLiqC"},
    {RecipeMeasure::MedioBrutoCia, "CusMedBruC"},
};

// The 1-based place a one-cost product measure switches on; 0 for any other.
int productPlace(ProductMeasure measure) {
    for (std::size_t i = 0; i < std::size(kProductPlaces); ++i)
        if (kProductPlaces[i].alone == measure || kProductPlaces[i].compared == measure)
            return static_cast<int>(i) + 1;
    return 0;
}

// The 1-based place a one-cost recipe measure switches on; 0 for any other.
int recipePlace(RecipeMeasure measure) {
    for (std::size_t i = 0; i < std::size(kRecipePlaces); ++i)
        if (kRecipePlaces[i].measure == measure)
            return static_cast<int>(i) + 1;
    return 0;
}

} // namespace

void TfrmGraficoCusto::mnuGrafLinhasClick(QObject* Sender) {
    host::TDBChart& chart = *dchPadrao;
    for (int i = 0; i < chart.SeriesCount(); ++i)
        chart.Series(i)->SetActive(false);
    auto* item = qobject_cast<host::TMenuItem*>(Sender);
    if (item)
        item->SetChecked(true);

    const ChartTitleTexts& texts = m_request.texts;
    const ChartKind kind = m_request.kind;
    if (kind == ChartKind::Produto || kind == ChartKind::Receita) {
        if (kind == ChartKind::Receita)
            writeDateRangeTitle(texts.recipe);
        else if (comparesTwoProducts(m_request.productMeasure))
            writeDateRangeTitle(texts.product + QStringLiteral(" x ") + texts.product2);
        else
            writeDateRangeTitle(texts.product);

        const host::TMenuItem* styles[] = {mnuGrafLinhas, mnuGrafBarras, mnuGrafArea, mnuGrafPontos,
                                           mnuGrafLinhasRapidas};
        for (std::size_t s = 0; s < std::size(styles); ++s) {
            if (item != styles[s])
                continue;
            const StyleGroups& group = styleGroups()[s];
            if (kind == ChartKind::Produto)
                selectProductSeries(group.firstProduct, group.secondProduct);
            else
                selectRecipeSeries(group.recipe);
            break;
        }
    } else {
        host::TSeriesType type;
        if (item && typeOfTag(item->Tag(), type))
            for (int position : kBasePositions) {
                host::TChartSeries* series = chart.Series(position);
                series->SetActive(isOfType(series, type));
            }
    }
    chart.Invalidate();
}

void TfrmGraficoCusto::writeDateRangeTitle(const QString& line1) {
    dchPadrao->Title().Clear();
    dchPadrao->Title().Add(line1);
    dchPadrao->Title().Add(QStringLiteral("(") + host::DateToStr(m_request.start) + QStringLiteral(" - ") +
                           host::DateToStr(m_request.end) + QStringLiteral(")"));
}

void TfrmGraficoCusto::selectProductSeries(int firstOfGroup, int secondOfGroup) {
    const ProductMeasure measure = m_request.productMeasure;
    if (const int place = productPlace(measure)) {
        host::TChartSeries* first = SeriesNumber(firstOfGroup + place - 1);
        first->SetActive(true);
        if (comparesTwoProducts(measure)) {
            host::TChartSeries* second = SeriesNumber(secondOfGroup + place - 1);
            second->SetActive(true);
            first->SetTitle(m_request.texts.product);
            second->SetTitle(m_request.texts.product2);
        }
    } else if (measure == ProductMeasure::ComparativoEntreCustos) {
        for (int place = 1; place <= static_cast<int>(std::size(kProductPlaces)); ++place) {
            host::TChartSeries* series = SeriesNumber(firstOfGroup + place - 1);
            series->SetActive(true);
            series->SetTitle(msgPadrao->Msg(QLatin1String(kProductPlaces[place - 1].titleKey)));
        }
    }
}

void TfrmGraficoCusto::selectRecipeSeries(int firstOfGroup) {
    const RecipeMeasure measure = m_request.recipeMeasure;
    if (const int place = recipePlace(measure))
        SeriesNumber(firstOfGroup + place - 1)->SetActive(true);
    else if (measure == RecipeMeasure::ComparativoEntreCustos)
        for (int place = 1; place <= static_cast<int>(std::size(kRecipePlaces)); ++place) {
            host::TChartSeries* series = SeriesNumber(firstOfGroup + place - 1);
            series->SetActive(true);
            series->SetTitle(msgPadrao->Msg(QLatin1String(kRecipePlaces[place - 1].titleKey)));
        }
}

} // namespace Cli_vtr51401
