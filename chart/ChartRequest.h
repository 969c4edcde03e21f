#pragma once
// What the chart screen is opened with: one value holding everything it shows. The filter screen builds it
// from its combos, fields and cost datasets after the cost calls; the chart screen reads nothing else.
// Header only: the filter links it without linking the chart screen.
//
// Callers may rely on: kind, the measures and the interval hold the item indexes of the filter's combos
// as the enums below (-1, nothing selected, is no enumerator); costs holds the packet of the kind's cost
// dataset (Empresa to Servico: that kind's; Receita: the recipe's; Produto: the initial product's) and
// secondProductCosts the final product's when the product measure compares two products;
// deleteCostRecords asks the cost server to delete the cost records the Set calls left, and throws when it
// cannot.

#include "chart/ChangeQuestion.h"
#include "server/DataPacket.h"

#include <QDate>
#include <QString>
#include <functional>

namespace Cli_vtr51401 {

// The chart kinds, in the order of the filter's cbbTipoGrafico.
enum class ChartKind { Empresa, Companhia, Voo, Servico, Receita, Produto };

// The recipe cost measures (ChartKind::Receita), in the order of cbbTipoReceita: the standard recipe's
// costs, the airline's recipe costs, and the comparison of them all.
enum class RecipeMeasure {
    MedioLiquidoPadrao,
    MedioBrutoPadrao,
    UltCompraLiquidoPadrao,
    UltCompraBrutoPadrao,
    MedioLiquidoCia,
    MedioBrutoCia,
    UltCompraLiquidoCia,
    UltCompraBrutoCia,
    ComparativoEntreCustos,
};

// The product cost measures (ChartKind::Produto), in the order of cbbTipoProduto: one product's average
// and purchase costs, the same compared between two products, and the comparison of all four costs.
enum class ProductMeasure {
    MedioLiquido,
    MedioBruto,
    CompraLiquido,
    CompraBruto,
    ComparativoMedioLiquido,
    ComparativoMedioBruto,
    ComparativoCompraLiquido,
    ComparativoCompraBruto,
    ComparativoEntreCustos,
};

// The comparisons of two products: the final product takes part.
constexpr bool comparesTwoProducts(ProductMeasure m) {
    return m >= ProductMeasure::ComparativoMedioLiquido && m <= ProductMeasure::ComparativoCompraBruto;
}

// The interval of the average product costs, in the order of cbbIntervalo.
enum class CostInterval { Diario, Mensal };

// The texts the chart's titles take from the filter, as it shows them.
struct ChartTitleTexts {
    QString airline;  // the airline's name
    QString flight;   // the flight number
    QString service;  // the service's description
    QString manual;   // the manual's description
    QString recipe;   // the recipe's description
    QString product;  // the initial product's name
    QString product2; // the final product's name
};

struct ChartRequest {
    ChartKind kind = ChartKind::Empresa;
    RecipeMeasure recipeMeasure = RecipeMeasure::MedioLiquidoPadrao;
    ProductMeasure productMeasure = ProductMeasure::MedioLiquido;
    CostInterval interval = CostInterval::Diario;
    // The price basis: true "Com Aproveitamento", false "Sem Aproveitamento".
    bool comAproveitamento = true;
    QDate start;
    QDate end;
    ChartTitleTexts texts;
    evolcusto::server::DataPacket costs;
    evolcusto::server::DataPacket secondProductCosts;
    std::function<void()> deleteCostRecords;
    // "Por que mudou?" (chart/ChangeQuestion.h): the cost server's split of a series' figure between two
    // days, and a purchased item's own chart over a period (opened modally; returns when it is closed). Both
    // throw host::Exception with the user's message; empty when the opener offers them not.
    std::function<evolcusto::server::DataPacket(const ChangeQuestion&)> explainChange;
    std::function<void(const QString& product, const QDate& from, const QDate& to)> openProductChart;
};

} // namespace Cli_vtr51401
