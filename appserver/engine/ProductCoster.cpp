/*
 * Prices items and recipes day by day, keeping results in maps so that repeated requests reuse
 * them. cost looks up the product's type and hands over to itemCost or recipeCost; computeRecipe
 * calls cost again for each component, so nested recipes resolve by recursion with the same
 * measure, basis and airline. The recursion shares m_path, which holds the recipes still being
 * computed. The returned references point into the maps or at m_unknown and last as long as the
 * coster, since later insertions do not move map elements.
 */
#include "appserver/engine/ProductCoster.h"

#include "appserver/engine/CompositionCycle.h"

#include <algorithm>

namespace evolcusto::appserver::engine {

namespace {

std::size_t index(Measure m) {
    return static_cast<std::size_t>(m);
}

// Adds quantity * component cost into the running sum; a day already unknown, or unknown for the
// component, stays unknown.
void addScaled(std::vector<std::optional<double>>& sum, const DailySeries& component, double quantity) {
    // Days are matched by position, so both series must cover the same range. With quantity 2,
    // sums {5, 5} and component costs {10, unknown} become {25, unknown}.
    for (std::size_t i = 0; i < sum.size(); ++i) {
        if (!sum[i])
            continue;
        const auto& c = component.values[i];
        if (c)
            *sum[i] += quantity * *c;
        else
            sum[i].reset();
    }
}

} // namespace

ProductCoster::ProductCoster(const CostInputs& inputs) : m_inputs(inputs), m_unknown(inputs.range) {}

const ItemCosts& ProductCoster::itemCosts(const std::string& item) {
    auto found = m_items.find(item);
    if (found != m_items.end())
        return found->second;
    auto moves = m_inputs.movements.find(item);
    auto start = m_inputs.starts.find(item);
    auto costs = moves == m_inputs.movements.end()
                     ? ItemCosts(m_inputs.range)
                     : itemDailyCosts(moves->second, m_inputs.range,
                                      start == m_inputs.starts.end() ? nullptr : &start->second);
    return m_items.emplace(item, std::move(costs)).first->second;
}

const DailySeries& ProductCoster::cost(const std::string& product, Measure m, PriceBasis basis,
                                       const std::string& airline) {
    auto found = m_inputs.products.find(product);
    if (found == m_inputs.products.end())
        return m_unknown;
    switch (found->second.type) {
    case ProductType::Item:
        return itemCost(found->second, m, basis);
    case ProductType::Recipe:
        return recipeCost(product, m, basis, airline);
    default:
        return m_unknown;
    }
}

const DailySeries& ProductCoster::itemCost(const Product& item, Measure m, PriceBasis basis) {
    const ItemCosts& asBought = itemCosts(item.code);
    if (basis == PriceBasis::AsBought)
        return asBought[m];

    // Only usable costs are stored here, so the key needs no basis; as-bought costs have already
    // been returned from m_items.
    const UsableKey key{item.code, index(m)};
    auto found = m_usable.find(key);
    if (found != m_usable.end())
        return found->second;
    DailySeries usable(m_inputs.range);
    // A fraction of zero or less leaves every day unknown instead of dividing by it, and that
    // result is kept too.
    if (item.usableFraction > 0) {
        const auto& src = asBought[m].values;
        for (std::size_t i = 0; i < src.size(); ++i)
            if (src[i])
                usable.values[i] = *src[i] / item.usableFraction;
    }
    return m_usable.emplace(key, std::move(usable)).first->second;
}

const DailySeries& ProductCoster::recipeCost(const std::string& recipe, Measure m, PriceBasis basis,
                                             const std::string& airline) {
    const RecipeKey key{recipe, index(m), basis, airline};
    auto found = m_recipes.find(key);
    if (found != m_recipes.end())
        return found->second;

    auto product = m_inputs.products.find(recipe);
    if (product == m_inputs.products.end() || product->second.type != ProductType::Recipe)
        return m_unknown;
    // This runs after the memo lookup, which holds only finished recipes, so a recipe met again
    // while in progress always gets here. If R contains S and S contains R, the path is {R, S}
    // when R comes round again, and it throws.
    if (std::find(m_path.begin(), m_path.end(), recipe) != m_path.end())
        throw CompositionCycle(recipe);

    m_path.push_back(recipe);
    DailySeries result = [&] {
        try {
            return computeRecipe(product->second, m, basis, airline);
        } catch (...) {
            // The path must be unwound on failure as well: a recipe left behind would make a later
            // request for it look like a cycle.
            m_path.pop_back();
            throw;
        }
    }();
    m_path.pop_back();
    return m_recipes.emplace(key, std::move(result)).first->second;
}

DailySeries ProductCoster::computeRecipe(const Product& recipe, Measure m, PriceBasis basis,
                                         const std::string& airline) {
    DailySeries result(m_inputs.range);
    auto compositions = m_inputs.recipes.find(recipe.code);
    if (compositions == m_inputs.recipes.end() || recipe.yield <= 0)
        return result;

    auto chosen = compositions->second.find(airline);
    // The standard composition is stored under the empty airline code. The fallback applies only
    // when the airline has no entry; an entry with no components is kept and leaves the cost
    // unknown.
    if (airline.empty() || chosen == compositions->second.end())
        chosen = compositions->second.find("");
    if (chosen == compositions->second.end() || chosen->second.empty())
        return result;

    // Zeroed only once there are components to add, because addScaled skips unknown days and a
    // recipe without a composition must not cost 0.
    std::fill(result.values.begin(), result.values.end(), 0.0);
    for (const Component& c : chosen->second)
        addScaled(result.values, cost(c.product, m, basis, airline), c.quantity);
    for (auto& v : result.values)
        if (v)
            *v /= recipe.yield;
    return result;
}

} // namespace evolcusto::appserver::engine
