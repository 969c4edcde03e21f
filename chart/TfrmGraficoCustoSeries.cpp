// The style menu's handler: which series each chart kind, cost measure and style switches on, with the
// recipe and product charts' titles.

#include "chart/TfrmGraficoCusto.h"

#include "chart/SeriesTable.h"
#include "filter/TfrmEvolucaoCusto.h"

#include "host/chart/FormatFloat.h"

namespace Cli_vtr51401 {

namespace host = evolcusto::host;
using Cli_vtr51400::frmEvolucaoCusto;

namespace {

constexpr int kReceita = 4;
constexpr int kProduto = 5;

// The base series visited for kinds 0 to 3, at positions 0, 2, 4, 6 and 8 of the series list.
constexpr int kBasePositions[] = {0, 2, 4, 6, 8};

// The series type a style item's Tag stands for (kinds 0 to 3); false for any other Tag.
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

// Product measure 0 to 7: the place switched on. 8 switches places 1 to 4.
int productPlace(int measure) {
    switch (measure % 4) {
    case 0:
        return 3;
    case 1:
        return 4;
    case 2:
        return 1;
    default:
        return 2;
    }
}

// Recipe measure 0 to 7: the place switched on.
constexpr int kRecipePlace[] = {3, 4, 1, 2, 7, 8, 5, 6};
// The title key of each place of a recipe group.
constexpr const char* kRecipeTitleKey[] = {"CusCmpLiqP", "CusCmpBruP", "CusMedLiqP", "CusMedBruP",
                                           "CusCmpLiqC", "CusCmpBruC", "CusMedLiqC", "CusMedBruC"};
// The title key of each place of a first-product group (measure 8).
constexpr const char* kProductTitleKey[] = {"CusCmpLiq", "CusCmpbru", "CusMedLiq", "CusMedBru"};

} // namespace

void TfrmGraficoCusto::mnuGrafLinhasClick(QObject* Sender) {
    host::TDBChart& chart = *dchPadrao;
    for (int i = 0; i < chart.SeriesCount(); ++i)
        chart.Series(i)->SetActive(false);
    auto* item = qobject_cast<host::TMenuItem*>(Sender);
    if (item)
        item->SetChecked(true);

    const Cli_vtr51400::TfrmEvolucaoCusto& f = *frmEvolucaoCusto;
    const int kind = f.cbbTipoGrafico->ItemIndex();
    if (kind == kProduto || kind == kReceita) {
        const int measure = kind == kProduto ? f.cbbTipoProduto->ItemIndex() : f.cbbTipoReceita->ItemIndex();
        if (kind == kReceita)
            writeDateRangeTitle(f.edtDsReceita->Text());
        else if (measure >= 4 && measure <= 7)
            writeDateRangeTitle(f.edtNmProduto->Text() + QStringLiteral(" x ") + f.edtNmProduto2->Text());
        else
            writeDateRangeTitle(f.edtNmProduto->Text());

        const host::TMenuItem* styles[] = {mnuGrafLinhas, mnuGrafBarras, mnuGrafArea, mnuGrafPontos,
                                           mnuGrafLinhasRapidas};
        for (std::size_t s = 0; s < std::size(styles); ++s) {
            if (item != styles[s])
                continue;
            const StyleGroups& group = styleGroups()[s];
            if (kind == kProduto)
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
    const Cli_vtr51400::TfrmEvolucaoCusto& f = *frmEvolucaoCusto;
    dchPadrao->Title().Clear();
    dchPadrao->Title().Add(line1);
    dchPadrao->Title().Add(QStringLiteral("(") + host::DateToStr(f.depInicial->GetDate()) +
                           QStringLiteral(" - ") + host::DateToStr(f.depFinal->GetDate()) +
                           QStringLiteral(")"));
}

void TfrmGraficoCusto::selectProductSeries(int firstOfGroup, int secondOfGroup) {
    const Cli_vtr51400::TfrmEvolucaoCusto& f = *frmEvolucaoCusto;
    const int measure = f.cbbTipoProduto->ItemIndex();
    if (measure >= 0 && measure <= 3) {
        SeriesNumber(firstOfGroup + productPlace(measure) - 1)->SetActive(true);
    }
    if (measure >= 4 && measure <= 7) {
        const int place = productPlace(measure);
        host::TChartSeries* first = SeriesNumber(firstOfGroup + place - 1);
        host::TChartSeries* second = SeriesNumber(secondOfGroup + place - 1);
        first->SetActive(true);
        second->SetActive(true);
        first->SetTitle(f.edtNmProduto->Text());
        second->SetTitle(f.edtNmProduto2->Text());
    }
    if (measure == 8) {
        for (int place = 1; place <= 4; ++place) {
            host::TChartSeries* series = SeriesNumber(firstOfGroup + place - 1);
            series->SetActive(true);
            series->SetTitle(msgPadrao->Msg(QLatin1String(kProductTitleKey[place - 1])));
        }
    }
}

void TfrmGraficoCusto::selectRecipeSeries(int firstOfGroup) {
    const Cli_vtr51400::TfrmEvolucaoCusto& f = *frmEvolucaoCusto;
    const int measure = f.cbbTipoReceita->ItemIndex();
    if (measure >= 0 && measure <= 7)
        SeriesNumber(firstOfGroup + kRecipePlace[measure] - 1)->SetActive(true);
    if (measure == 8)
        for (int place = 1; place <= 8; ++place) {
            host::TChartSeries* series = SeriesNumber(firstOfGroup + place - 1);
            series->SetActive(true);
            series->SetTitle(msgPadrao->Msg(QLatin1String(kRecipeTitleKey[place - 1])));
        }
}

} // namespace Cli_vtr51401
