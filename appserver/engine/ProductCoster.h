#pragma once
// Daily cost of items and recipes for one request, each computed once and kept.
//
// Item: the item's series from its movements (ItemSeries.h); under PriceBasis::Usable an item's cost is
// divided by its VRAPROVEIT, e.g. 12.00 at 0.80 usable -> 15.00 a usable unit. Only items are divided, and
// only there, so a recipe never divides twice.
// Recipe: sum over components of QTCOMPONENTE * the component's cost that day (items under the basis,
// sub-recipes by this same rule), divided by QTRENDIMENTO; known on a day only when every component is.
// Example: recipe R yields 4 from 2 kg of A (10.00/kg) and 1 unit of sub-recipe S (6.00) -> (20 + 6) / 4
// = 6.50. Composition: with an empty airline the standard one throughout; with an airline, for the recipe and
// each sub-recipe, that airline's own composition where it has one, else the standard one. A recipe without
// any composition, a component that is neither an item nor a recipe, a VRAPROVEIT or a QTRENDIMENTO not above
// zero: the figure is not known. A composition cycle throws CompositionCycle.

#include "appserver/engine/CostInputs.h"
#include "appserver/engine/ItemSeries.h"
#include "appserver/engine/Measure.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace evolcusto::appserver::engine {

class ProductCoster {
public:
    /// `inputs` must outlive the coster.
    explicit ProductCoster(const CostInputs& inputs);

    DayRange range() const { return m_inputs.range; }

    /// The item's four measures as bought.
    const ItemCosts& itemCosts(const std::string& item);

    /// Any product: an item under `basis`, a recipe in `airline`'s composition (empty: standard);
    /// anything else has no cost.
    const DailySeries& cost(const std::string& product, Measure m, PriceBasis basis,
                            const std::string& airline);

    const DailySeries& recipeCost(const std::string& recipe, Measure m, PriceBasis basis,
                                  const std::string& airline);

private:
    const DailySeries& itemCost(const Product& item, Measure m, PriceBasis basis);
    DailySeries computeRecipe(const Product& recipe, Measure m, PriceBasis basis, const std::string& airline);

    using RecipeKey = std::tuple<std::string, std::size_t, PriceBasis, std::string>;
    using UsableKey = std::tuple<std::string, std::size_t>;

    const CostInputs& m_inputs;
    const DailySeries m_unknown;
    std::unordered_map<std::string, ItemCosts> m_items;
    std::map<UsableKey, DailySeries> m_usable;
    std::map<RecipeKey, DailySeries> m_recipes;
    std::vector<std::string> m_path; // recipes being costed, outermost first: finds cycles at any depth
};

} // namespace evolcusto::appserver::engine
