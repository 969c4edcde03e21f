// The sample's purchased items, planned before PRODUTO is written.

#include "db/sample/Generator.h"

#include "db/BulkInsert.h"
#include "db/sample/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace evolcusto::db::sample::detail {

using namespace catalog;

// Plans the purchased items in memory, several variants for each base name, and writes nothing
// itself. The first variant of a base that recipes name skips the availability draw; the others
// may turn out absent from a kitchen or late to start, and then lose core, which keeps them out of
// coreItemsOf. markNamedItems runs last because it looks up finished items by code and overrides
// what was drawn. Pointers and references into m_items hold only while the vector doesn't grow.
void Generator::buildItems() {
    std::set<std::string> referencedBases;
    for (const auto& g : recipeGroups())
        for (const auto& r : g.recipes)
            referencedBases.insert(r.items.begin(), r.items.end());

    Prng rng(kSeed + 1);
    int baseIndex = 0;
    for (const auto& g : itemGroups()) {
        int seq = 0;
        for (const char* base : g.bases) {
            // baseIndex runs on across the groups, so outside bench the counts go 3, 2, 2, 3 and
            // so on; seq restarts in each group because the group's code comes before it in the
            // item code.
            const int variants = m_p.bench ? 20 : (baseIndex % 3 == 0 ? 3 : 2);
            for (int v = 0; v < variants; ++v) {
                Item it = drawItem(rng, g, base, v, ++seq);
                it.referenced = v == 0 && referencedBases.count(base);
                if (!it.referenced)
                    drawAvailability(rng, it);
                // An index is kept, since a pointer would dangle when m_items grows.
                if (v == 0)
                    m_firstVariant[base] = static_cast<int>(m_items.size());
                m_items.push_back(std::move(it));
            }
            ++baseIndex;
        }
    }
    markNamedItems();
}

Item Generator::drawItem(Prng& rng, const ItemGroup& g, const char* base, int v, int seq) {
    static const double taxes[] = {0.0925, 0.12, 0.18, 0.2125, 0.2725};
    Item it;
    it.code = std::string(g.code) + seq4(seq);
    const auto packs = g.packs.size();
    it.name = std::string(base) + " " + g.packs[static_cast<std::size_t>(v) % packs];
    // Once the packs are used up, a numbered suffix keeps the names distinct: with 3 packs, v = 7
    // takes pack 1 again and adds " L3".
    if (static_cast<std::size_t>(v) >= packs)
        it.name += " L" + std::to_string(static_cast<std::size_t>(v) / packs + 1);
    it.unit = g.unit;
    it.wholeUnits = it.unit == "UN";
    it.price = rounded(rng.range(g.priceLo, g.priceHi), 2);
    it.usableFraction = g.yieldLo == g.yieldHi ? 1.0 : rounded(rng.range(g.yieldLo, g.yieldHi), 2);
    it.tax = taxes[rng.between(0, 4)];
    it.rate = it.wholeUnits ? rng.range(5, 60) : rng.range(1, 12);
    return it;
}

void Generator::drawAvailability(Prng& rng, Item& it) const {
    // The late start is tried only when the first draw fails, so its chance is 0.92 * 0.05 = 4.6%,
    // and it is never drawn together with absence from kitchen 1.
    if (rng.chance(0.08)) {
        it.core = false;
        it.absentAt.insert(1);
    } else if (rng.chance(0.05)) {
        it.core = false;
        it.startDay = rng.between(20, 200);
    }
    for (int k = 2; k < m_p.kitchens; ++k)
        if (rng.chance(0.1)) {
            it.core = false;
            it.absentAt.insert(k);
        }
}

// The named cases of Sample.h.
void Generator::markNamedItems() {
    item(kItemFileMignon).usableFraction = 0.85;
    item(kItemLateStart).core = false;
    item(kItemLateStart).startDay = dayOf(kLateStartDay);
    item(kItemOnlyBranch1).core = false;
    // The assignment drops any kitchens drawn earlier; with the loop below, every kitchen but 0
    // ends up excluded.
    item(kItemOnlyBranch1).absentAt = {1};
    for (int k = 2; k < m_p.kitchens; ++k)
        item(kItemOnlyBranch1).absentAt.insert(k);
}

Item& Generator::item(const std::string& code) {
    for (auto& it : m_items)
        if (it.code == code)
            return it;
    throw Error("amostra: item inexistente " + code);
}

const Item& Generator::itemByBase(const std::string& base) const {
    auto found = m_firstVariant.find(base);
    if (found == m_firstVariant.end())
        throw Error("amostra: item de receita inexistente: " + base);
    return m_items[static_cast<std::size_t>(found->second)];
}

// An item is listed once for each prefix it matches, so overlapping groups would repeat it.
std::vector<const Item*> Generator::coreItemsOf(const std::vector<const char*>& groups) const {
    std::vector<const Item*> out;
    for (const auto& it : m_items)
        if (it.core)
            for (const char* g : groups)
                if (it.code.starts_with(g))
                    out.push_back(&it);
    return out;
}

double Generator::itemQuantity(Prng& rng, const Item& it) {
    return it.wholeUnits ? rng.between(2, 12) : rounded(rng.range(0.2, 2.0), 3);
}

} // namespace evolcusto::db::sample::detail
