#pragma once
// "Por que mudou?": what the chart screen asks its opener about one series, and the figure's split it
// gets back. Header only: the filter that answers it links it without the chart screen.

#include <QDate>
#include <QString>

namespace Cli_vtr51401 {

// The figure of one series between the days `from` (A) and `to` (B), split by composition or by purchased
// item. `measure` names the series' cost as the filter's combo box does: a recipe measure 0-7
// (cbbTipoReceita) or a product measure 0-3 (cbbTipoProduto); kinds Empresa to Servico have one figure.
struct ChangeQuestion {
    QDate from;
    QDate to;
    bool byItem = false;
    int measure = 0;
    bool secondProduct = false; // the final product's series of a comparison of two products
};

} // namespace Cli_vtr51401
