// PRODUTO (the product tree with items, recipes and services) and ITRECEITA, written from the plan.

#include "db/sample/Generator.h"

#include "db/BulkInsert.h"
#include "db/sample/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace evolcusto::db::sample::detail {

using namespace catalog;

// Writes the planned products and then the recipe compositions, drawing nothing and reading only
// the catalog and the lists the build phases filled. Groups go first, then items, recipes and
// services at level 4, all through one inserter that keeps this order. writeRecipes has to follow
// writeProducts, since its rows name product codes on both sides.
void Generator::writeProducts() {
    BulkInsert p(m_db, "PRODUTO",
                 {"CDPRODUTO", "CDARVPROD", "CDNVPRODUTO", "NMPRODUTO", "SGUNIDADE", "IDPRODCOMISS",
                  "IDTPPRODUTO", "VRAPROVEIT", "QTRENDIMENTO"});
    auto group = [&](const std::string& code, const char* name) {
        p.add({code, code, levelOf(code), name, std::monostate{}, std::monostate{}, std::monostate{}, 1.0,
               1.0});
    };
    for (const auto& g : upperGroups())
        group(g.code, g.name);
    for (const auto& g : itemGroups())
        group(g.code, g.name);
    for (const auto& g : recipeGroups())
        group(g.code, g.name);
    for (const auto& g : serviceGroups())
        group(g.code, g.name);
    // Here the item's usable fraction varies and the yield is fixed at 1.0; for recipes below it
    // is the other way round.
    for (const auto& it : m_items)
        p.add({it.code, it.code, "4", it.name, it.unit,
               it.code == kProductComissao ? Value{std::string("S")} : Value{}, std::string("I"),
               it.usableFraction, 1.0});
    for (const auto& r : m_recipes) {
        // This unit stays when no recipe group matches the recipe's.
        std::string unit = "PORÇÃO";
        for (const auto& g : recipeGroups())
            if (r.group == g.code)
                unit = g.unit;
        p.add({r.code, r.code, "4", r.name, unit, Value{}, std::string("R"), 1.0, r.yield});
    }
    for (const auto& s : m_services)
        p.add({s.code, s.code, "4", m_serviceNames[s.code], std::string("UN"), Value{}, std::string("S"), 1.0,
               1.0});
    p.flush();
}

void Generator::writeRecipes() {
    BulkInsert ir(m_db, "ITRECEITA", {"CDPRODUTO", "CDCIA", "CDPRODCOMP", "QTCOMPONENTE"});
    for (const auto& r : m_recipes) {
        for (const auto& [code, qty] : r.standard)
            ir.add({r.code, std::string(), code, qty});
        // An airline's composition is written as rows of its own beside the standard ones, told
        // apart by CDCIA; it doesn't replace them.
        for (const auto& [airline, comp] : r.byAirline)
            for (const auto& [code, qty] : comp)
                ir.add({r.code, airline, code, qty});
    }
    ir.flush();
}

} // namespace evolcusto::db::sample::detail
