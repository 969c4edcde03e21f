// The sample's recipes and their compositions, planned before PRODUTO and ITRECEITA are written.

#include "db/sample/Generator.h"

#include "db/BulkInsert.h"
#include "db/sample/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace evolcusto::db::sample::detail {

using namespace catalog;

// Draws every recipe from one generator seeded for this step and hands that same generator to the
// airline compositions, so the sequence of draws decides the sample: one draw added or moved here
// changes all the values after it.
void Generator::buildRecipes() {
    Prng rng(kSeed + 2);
    std::map<std::string, std::string> codeByName; // per copy
    for (int copy = 0; copy < m_p.recipeCopies; ++copy) {
        // Sub-recipe names resolve within one copy only. Without the clear, a name used too early
        // in a later copy would find the previous copy's code instead of raising the error in
        // drawComposition().
        codeByName.clear();
        for (const auto& g : recipeGroups()) {
            const auto candidates = coreItemsOf(g.itemGroups);
            int index = 0;
            for (const auto& design : g.recipes) {
                Recipe r;
                r.group = g.code;
                // Copies continue the numbering inside each group: with 12 recipes in a group, the
                // first recipe of copy 0 gets number 1 and the first of copy 1 gets 1 * 12 + 1 =
                // 13, so codes do not collide.
                r.code = std::string(g.code) + seq4(copy * static_cast<int>(g.recipes.size()) + ++index);
                r.name = design.name;
                if (copy > 0)
                    r.name += " (" + std::to_string(copy + 1) + ")";
                r.yield = std::string(g.unit) == "PORÇÃO" ? std::round(rng.range(g.yieldLo, g.yieldHi))
                                                          : rounded(rng.range(g.yieldLo, g.yieldHi), 1);
                r.standard = drawComposition(rng, design, candidates, codeByName);
                // Registered only after its own composition is drawn, so a recipe can use just
                // those defined before it and no cycle can arise.
                codeByName[design.name] = r.code;
                m_recipes.push_back(std::move(r));
            }
        }
    }

    // Both calls need the full m_recipes: the first looks recipes up by code and the second draws
    // among all of them.
    addNamedAirlineCompositions();
    addFurtherAirlineCompositions(rng);
}

// Builds the composition in three passes: sub-recipes, the design's fixed items, then random
// extras. The `used` set is shared by the passes, so an item already present is not added again.
Composition Generator::drawComposition(Prng& rng, const RecipeSpec& design,
                                       const std::vector<const Item*>& candidates,
                                       const std::map<std::string, std::string>& codeByName) const {
    Composition standard;
    std::set<std::string> used;
    for (const char* sub : design.subRecipes) {
        auto found = codeByName.find(sub);
        if (found == codeByName.end())
            throw Error(std::string("amostra: sub-receita não definida antes do uso: ") + sub);
        standard.emplace_back(found->second, rounded(rng.range(0.5, 2.5), 3));
        used.insert(found->second);
    }
    for (const char* base : design.items) {
        const Item& it = itemByBase(base);
        // The quantity is drawn only when the code is new, so a repeated item does not advance the
        // generator for its quantity.
        if (used.insert(it.code).second)
            standard.emplace_back(it.code, itemQuantity(rng, it));
    }
    // A draw that hits a used item is not repeated, which makes randomItems an upper limit: 4
    // draws with one repeat add 3 items.
    for (int n = 0; n < design.randomItems && !candidates.empty(); ++n) {
        const Item& it =
            *candidates[static_cast<std::size_t>(rng.between(0, static_cast<int>(candidates.size()) - 1))];
        if (used.insert(it.code).second)
            standard.emplace_back(it.code, itemQuantity(rng, it));
    }
    return standard;
}

// Works on copies of the standard compositions, which therefore stay as drawn, and stores the
// edited copies under the airline.
void Generator::addNamedAirlineCompositions() {
    // The named airline compositions: a bigger portion and extra butter for airline 0001, and a richer
    // Molho Madeira below it, so that "(Cia)" differs from "(Padrão)" at two depths.
    Recipe& file = recipe(kRecipeWithAirline);
    // The yield belongs to the recipe, not to a composition, so this value replaces the drawn one
    // for the standard and the airline alike.
    file.yield = 10;
    Composition fileCia = file.standard;
    for (auto& [code, qty] : fileCia)
        if (code == kItemFileMignon)
            qty = rounded(qty * 1.25, 3);
    fileCia.emplace_back(itemByBase("Queijo Parmesão").code, 0.3);
    file.byAirline[kAirline1] = fileCia;

    Recipe& molho = recipe(kRecipeMolhoMadeira);
    Composition molhoCia = molho.standard;
    for (auto& [code, qty] : molhoCia)
        if (code == itemByBase("Vinho Madeira").code)
            qty = rounded(qty * 1.5, 3);
    molhoCia.emplace_back(itemByBase("Creme de Leite").code, 0.5);
    molho.byAirline[kAirline1] = molhoCia;

    // Takes both recipes out of the pool of randomRecipe(), so no service receives by chance a
    // recipe whose cost is missing at one kitchen or before a certain day. It must happen before
    // the services are built.
    recipe(kRecipeLateStart).usableInServices = false;
    recipe(kRecipeOnlyBranch1).usableInServices = false;
}

void Generator::addFurtherAirlineCompositions(Prng& rng) {
    // Further airline compositions spread over the other recipes and airlines.
    const std::set<std::string> named = {kRecipeWithAirline, kRecipeMolhoMadeira, kRecipeCaldoLegumes,
                                         kRecipeLateStart, kRecipeOnlyBranch1};
    // This counts attempts, not results: draws of a named recipe are dropped, and a repeated
    // recipe and airline pair replaces its earlier composition.
    const int extra = 12 * m_p.recipeCopies;
    for (int n = 0; n < extra; ++n) {
        Recipe& r =
            m_recipes[static_cast<std::size_t>(rng.between(0, static_cast<int>(m_recipes.size()) - 1))];
        if (named.count(r.code))
            continue;
        // Starting at index 1 leaves out the first airline, so at least two airlines are needed.
        const std::string airline =
            airlines()[static_cast<std::size_t>(rng.between(1, m_p.airlines - 1))].code;
        Composition c;
        // Keeps the standard's components and varies only the quantities: 2.0 becomes something
        // between 1.6 and 2.5.
        for (const auto& [code, qty] : r.standard)
            c.emplace_back(code, rounded(qty * rng.range(0.8, 1.25), 3));
        r.byAirline[airline] = std::move(c);
    }
}

// Returns a reference into m_recipes for editing in place; it stops being valid if the vector
// grows.
Recipe& Generator::recipe(const std::string& code) {
    for (auto& r : m_recipes)
        if (r.code == code)
            return r;
    throw Error("amostra: receita inexistente " + code);
}

// Picks among the group's recipes still marked usable in services. The group must have at least
// one.
const Recipe& Generator::randomRecipe(Prng& rng, const std::string& group) const {
    std::vector<const Recipe*> pool;
    for (const auto& r : m_recipes)
        if (r.group == group && r.usableInServices)
            pool.push_back(&r);
    return *pool[static_cast<std::size_t>(rng.between(0, static_cast<int>(pool.size()) - 1))];
}

// Merges a repeated code into its existing entry, so 0.12 plus 0.15 gives one line of 0.27. New
// codes go to the end, and the first component therefore keeps its place.
void Generator::addComponent(Composition& c, const std::string& code, double qty) {
    for (auto& [existing, q] : c)
        if (existing == code) {
            q = rounded(q + qty, 3);
            return;
        }
    c.emplace_back(code, qty);
}

} // namespace evolcusto::db::sample::detail
