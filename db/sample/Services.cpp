// The sample's services and the components every manual starts from.

#include "db/sample/Generator.h"

#include "db/BulkInsert.h"
#include "db/sample/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace evolcusto::db::sample::detail {

using namespace catalog;

// Runs after buildRecipes(), because its dishes come from m_recipes. It has a seed of its own, so
// its random sequence does not depend on how many draws the recipes took.
void Generator::buildServices() {
    Prng rng(kSeed + 3);
    for (const auto& g : serviceGroups()) {
        int index = 0;
        for (const auto& design : g.services) {
            Service s;
            s.code = std::string(g.code) + seq4(++index);
            s.group = g.code;
            s.loadLo = g.loadLo;
            s.loadHi = g.loadHi;
            // Each dish counts 1; if two groups draw the same recipe, addComponent() turns it into
            // one component of 2.
            for (const char* rg : design.recipeGroups)
                addComponent(s.components, randomRecipe(rng, rg).code, 1);
            for (const char* ig : design.itemGroups) {
                const auto pool = coreItemsOf({ig});
                const Item& it =
                    *pool[static_cast<std::size_t>(rng.between(0, static_cast<int>(pool.size()) - 1))];
                addComponent(s.components, it.code,
                             it.wholeUnits ? rng.between(1, 2) : rounded(rng.range(0.05, 0.2), 3));
            }
            m_serviceNames[s.code] = design.name;
            m_services.push_back(std::move(s));
        }
    }
    // Refeição Quente Econômica always serves Filé ao Molho Madeira as its hot dish.
    Service& hot = m_services.front();
    // Recipe groups are added before items, so the front component is the first dish drawn. Only
    // its code is replaced and its quantity stays. This relies on the first service of the catalog
    // listing a recipe group first.
    hot.components.front().first = kRecipeWithAirline;
}

} // namespace evolcusto::db::sample::detail
