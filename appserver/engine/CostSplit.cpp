/*
 * Splits the change of a cost figure between two days into a graph of nodes whose contributions
 * add up to it, then lays the graph out as rows. Stock movements are replayed into item costs,
 * which feed recipe, service and load costs as pairs of optional values, one per day. A root
 * method first passes its pair to whole(), which throws if a day has no value; the nodes beneath
 * are built after that and read both values unchecked. Costs and nodes are memoised for the
 * splitter's life, so the inputs must not change between calls. splitRows() needs nothing but a
 * finished root.
 */
#include "appserver/engine/CostSplit.h"

#include "appserver/engine/CompositionCycle.h"
#include "appserver/engine/ItemState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace evolcusto::appserver::engine {

namespace {

// The result indexes four-element arrays, so a measure's numeric value must lie between 0 and 3.
std::size_t index(Measure m) {
    return static_cast<std::size_t>(m);
}

// Movements of one day are ordered by sequence; two with equal date and sequence count as equal,
// and the stable sort in history() keeps them in input order.
bool before(const Movement& a, const Movement& b) {
    return a.date != b.date ? a.date < b.date : a.sequence < b.sequence;
}

// The two average slots stay empty until the state knows an average, and that gap travels upwards
// as "no cost on this day".
std::array<std::optional<double>, 4> values(const ItemState& s) {
    std::array<std::optional<double>, 4> v;
    v[index(Measure::LastNet)] = s.last.net();
    v[index(Measure::LastGross)] = s.last.gross();
    if (s.average.known()) {
        v[index(Measure::AverageNet)] = s.average.net();
        v[index(Measure::AverageGross)] = s.average.gross();
    }
    return v;
}

std::string entryCode(Day d, std::int64_t sequence) {
    const std::chrono::year_month_day ymd{d};
    // With a four-digit year the longest text is 10 characters of date, a slash and 20 characters
    // of a signed 64-bit number, 32 bytes with the terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u/%lld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long long>(sequence));
    return buf;
}

// A row's weight in its parent's ordering and folding.
double size(double contribution) {
    return std::fabs(contribution);
}

} // namespace

// The inputs are kept by reference and must outlive the splitter. Equal days are refused as well
// as reversed ones.
CostSplitter::CostSplitter(const CostInputs& inputs) : m_inputs(inputs) {
    if (!(inputs.range.first < inputs.range.last))
        throw std::logic_error("a split needs a first day before the last");
}

// Appending to a deque does not move its elements, so the returned reference and the pointers held
// by edges stay valid while more nodes are added.
SplitNode& CostSplitter::add(SplitNode n) {
    return m_nodes.emplace_back(std::move(n));
}

// The item's state at the end of A and of B, and the entries between them with the four costs before and
// after each: one pass over its movements, as ItemSeries runs it, recording only what the split needs.
const CostSplitter::ItemHistory& CostSplitter::history(const std::string& item) {
    auto found = m_histories.find(item);
    if (found != m_histories.end())
        return found->second;

    ItemHistory h;
    const Day a = from(), b = to();
    auto moves = m_inputs.movements.find(item);
    auto start = m_inputs.starts.find(item);
    // An item without a stored state starts from a default one and takes all its movements from
    // the beginning.
    ItemState state = start == m_inputs.starts.end() ? ItemState() : ItemState(start->second.state);
    if (start != m_inputs.starts.end() && start->second.date >= a)
        throw std::logic_error("item state stored on or after the first day of the split");
    if (moves != m_inputs.movements.end()) {
        // The inputs are const, so any sorting is done on a copy.
        std::vector<Movement> sorted = moves->second;
        if (!std::is_sorted(sorted.begin(), sorted.end(), before))
            std::stable_sort(sorted.begin(), sorted.end(), before);
        auto it = sorted.begin();
        // The stored state already covers its own day, so movements up to and including that date
        // are skipped; applying them again would count them twice. With a state of 30 Dec, replay
        // starts at the first movement dated 31 Dec or later.
        if (start != m_inputs.starts.end())
            while (it != sorted.end() && it->date <= start->second.date)
                ++it;
        // Movements dated A belong to A's closing state. The entries of the split are those with A
        // < date <= B.
        for (; it != sorted.end() && it->date <= a; ++it)
            state.apply(*it);
        h.atA = values(state);
        for (; it != sorted.end() && it->date <= b; ++it) {
            // Other kinds of movement still go through the state, so that the next entry meets the
            // right stock, but they get no step. The steps add up to the item's whole change as
            // long as such movements leave the four costs alone.
            if (it->kind != MovementKind::Entry) {
                state.apply(*it);
                continue;
            }
            EntryStep step{it->date, it->sequence, it->quantity, values(state), {}, {}};
            state.apply(*it);
            step.after = values(state);
            // An entry counts as moving both averages, even if they come out unchanged. A
            // last-purchase cost moves just on the side with a price: net 12.00 and gross 0 marks
            // LastNet and not LastGross.
            step.moved[index(Measure::AverageNet)] = step.moved[index(Measure::AverageGross)] = true;
            step.moved[index(Measure::LastNet)] = it->netPrice > 0;
            step.moved[index(Measure::LastGross)] = it->grossPrice > 0;
            h.entries.push_back(step);
        }
    } else {
        // Without movements the same state stands on both days, so the item's change is zero.
        h.atA = values(state);
    }
    h.atB = values(state);
    // References to unordered_map elements survive later insertions, so callers may hold this one
    // while other items are loaded.
    return m_histories.emplace(item, std::move(h)).first->second;
}

// An airline's own list wins over the default one. If that list exists but is empty the result is
// null, with no fallback to the default.
const std::vector<Component>* CostSplitter::composition(const std::string& recipe,
                                                        const std::string& airline) const {
    auto all = m_inputs.recipes.find(recipe);
    if (all == m_inputs.recipes.end())
        return nullptr;
    auto chosen = airline.empty() ? all->second.end() : all->second.find(airline);
    if (chosen == all->second.end())
        chosen = all->second.find("");
    if (chosen == all->second.end() || chosen->second.empty())
        return nullptr;
    return &chosen->second;
}

// Each day is settled separately, so a product may have a cost on A and none on B. Items are read
// from history(); recipes recurse through recipeCost(), which calls back here for its components.
CostSplitter::Pair CostSplitter::cost(const std::string& product, Measure m, PriceBasis basis,
                                      const std::string& airline) {
    auto found = m_inputs.products.find(product);
    if (found == m_inputs.products.end())
        return {};
    const Product& p = found->second;
    if (p.type == ProductType::Item) {
        const ItemHistory& h = history(product);
        Pair v{h.atA[index(m)], h.atB[index(m)]};
        // Dividing by the usable fraction raises the cost: 10.00 at a fraction of 0.8 becomes
        // 12.50. A fraction of zero or less leaves both days without a cost.
        if (basis == PriceBasis::Usable) {
            if (p.usableFraction <= 0)
                return {};
            if (v.a)
                *v.a /= p.usableFraction;
            if (v.b)
                *v.b /= p.usableFraction;
        }
        return v;
    }
    if (p.type != ProductType::Recipe)
        return {};

    const CostKey key{product, index(m), basis, airline};
    auto memo = m_costs.find(key);
    if (memo != m_costs.end())
        return memo->second;
    // m_path holds the recipes whose costing is still open, so meeting one again means it contains
    // itself. A result is memoised only once its recipe is finished, so the lookup above cannot
    // hide a cycle.
    if (std::find(m_path.begin(), m_path.end(), product) != m_path.end())
        throw CompositionCycle(product);
    m_path.push_back(product);
    Pair v;
    try {
        v = recipeCost(p, m, basis, airline);
    } catch (...) {
        // The path must be unwound on failure too; a leftover entry would make a later request for
        // this recipe look like a cycle.
        m_path.pop_back();
        throw;
    }
    m_path.pop_back();
    // A pair without values is stored as well, so an unknown cost is not worked out again.
    return m_costs.emplace(key, v).first->second;
}

// Adds quantity times component cost and divides by the yield: 2 at 3.00 plus 1 at 4.00 with a
// yield of 5 gives 10.00 / 5 = 2.00. The airline is handed down, so sub-recipes choose their list
// by it too.
CostSplitter::Pair CostSplitter::recipeCost(const Product& recipe, Measure m, PriceBasis basis,
                                            const std::string& airline) {
    const std::vector<Component>* lines = composition(recipe.code, airline);
    if (!lines || recipe.yield <= 0)
        return {};
    Pair sum{0.0, 0.0};
    // One component without a cost on a day empties that day's sum for good, while the other day
    // goes on adding. The loop never stops early, so the whole composition is visited and a cycle
    // is found even when the cost is unknown.
    for (const Component& c : *lines) {
        const Pair v = cost(c.product, m, basis, airline);
        if (sum.a)
            sum.a = v.a ? std::optional(*sum.a + c.quantity * *v.a) : std::nullopt;
        if (sum.b)
            sum.b = v.b ? std::optional(*sum.b + c.quantity * *v.b) : std::nullopt;
    }
    if (sum.a)
        *sum.a /= recipe.yield;
    if (sum.b)
        *sum.b /= recipe.yield;
    return sum;
}

CostSplitter::Pair CostSplitter::serviceCost(const std::string& airline, const std::string& manual,
                                             const std::string& service) {
    const ServiceKey key{airline, manual, service};
    auto memo = m_serviceCosts.find(key);
    if (memo != m_serviceCosts.end())
        return memo->second;
    Pair v;
    auto man = m_inputs.manuals.find(ManualKey{airline, manual});
    auto lines = m_inputs.services.find(key);
    if (man != m_inputs.manuals.end() && lines != m_inputs.services.end() && !lines->second.empty()) {
        // A day's sum starts at zero only if the manual is valid on it. Otherwise it stays empty
        // and the loop below leaves it so, which keeps "not valid" apart from "costs nothing".
        if (man->second.validOn(from()))
            v.a = 0.0;
        if (man->second.validOn(to()))
            v.b = 0.0;
        for (const Component& c : lines->second) {
            const Pair cv = cost(c.product, Measure::AverageNet, PriceBasis::Usable, airline);
            if (v.a)
                v.a = cv.a ? std::optional(*v.a + c.quantity * *cv.a) : std::nullopt;
            if (v.b)
                v.b = cv.b ? std::optional(*v.b + c.quantity * *cv.b) : std::nullopt;
        }
    }
    return m_serviceCosts.emplace(key, v).first->second;
}

CostSplitter::Pair CostSplitter::loadsCost(std::span<const ServiceLoad> loads) {
    // No loads means no figure rather than zero, so whole() throws for an empty list.
    if (loads.empty())
        return {};
    Pair sum{0.0, 0.0};
    for (const ServiceLoad& l : loads) {
        const Pair u = serviceCost(l.airline, l.manual, l.service);
        if (sum.a)
            sum.a = u.a ? std::optional(*sum.a + l.quantity * *u.a) : std::nullopt;
        if (sum.b)
            sum.b = u.b ? std::optional(*sum.b + l.quantity * *u.b) : std::nullopt;
    }
    return sum;
}

// Nodes are built only under a whole known on both days, so every part below is known on both as well.
const SplitNode* CostSplitter::productNode(const std::string& code, Measure m, PriceBasis basis,
                                           const std::string& airline) {
    const Product& p = m_inputs.products.at(code);
    const bool item = p.type == ProductType::Item;
    // An item's cost does not depend on the airline, so the airline is left out of its key. One
    // item is then one node across airlines, which byItem() relies on when it adds up factors by
    // node address.
    const CostKey key{code, index(m), basis, item ? std::string() : airline};
    auto memo = m_productNodes.find(key);
    if (memo != m_productNodes.end())
        return memo->second;

    const Pair v = cost(code, m, basis, airline);
    SplitNode n;
    n.kind = item ? SplitKind::Item : SplitKind::Recipe;
    n.code = code;
    n.initial = v.a;
    n.final = v.b;
    n.change = *v.b - *v.a;
    if (item) {
        // The fraction is above zero here, since cost() gives no value otherwise and both values
        // were just read.
        const double divisor = basis == PriceBasis::Usable ? p.usableFraction : 1.0;
        for (const EntryStep& e : history(code).entries) {
            const std::size_t i = index(m);
            // Skips entries that did not touch this measure, such as one without a net price under
            // LastNet.
            if (!e.moved[i] || !e.after[i])
                continue;
            // The first entry after A has a state before it (the item is known on A), so `before` is set.
            const double was = e.before[i].value_or(*e.after[i]) / divisor;
            const double now = *e.after[i] / divisor;
            SplitNode entry;
            entry.kind = SplitKind::Entry;
            entry.code = entryCode(e.date, e.sequence);
            entry.quantity = e.quantity;
            entry.initial = was;
            entry.final = now;
            entry.change = now - was;
            n.children.push_back({&add(std::move(entry)), 1.0});
        }
    } else {
        // The list cannot be null, because the recipe has a cost. The recursion ends because
        // cost() has already walked the same composition and would have thrown on a cycle.
        for (const Component& c : *composition(code, airline))
            n.children.push_back({productNode(c.product, m, basis, airline), c.quantity / p.yield});
    }
    const SplitNode* made = &add(std::move(n));
    m_productNodes.emplace(key, made);
    return made;
}

// Call this only when the service has a cost on both days; the values are read unchecked.
const SplitNode* CostSplitter::serviceNode(const std::string& airline, const std::string& manual,
                                           const std::string& service) {
    const ServiceKey key{airline, manual, service};
    auto memo = m_serviceNodes.find(key);
    if (memo != m_serviceNodes.end())
        return memo->second;
    const Pair v = serviceCost(airline, manual, service);
    SplitNode n;
    n.kind = SplitKind::Service;
    n.code = service;
    n.airline = airline;
    n.manual = manual;
    n.initial = v.a;
    n.final = v.b;
    n.change = *v.b - *v.a;
    // Lines carry their plain quantity, with no yield to divide by, just as serviceCost() adds
    // them.
    for (const Component& c : m_inputs.services.at(key))
        n.children.push_back({productNode(c.product, Measure::AverageNet, PriceBasis::Usable, airline), c.quantity});
    const SplitNode* made = &add(std::move(n));
    m_serviceNodes.emplace(key, made);
    return made;
}

// A is checked first, so when both days lack a value the exception names A. The node comes back
// writable for the caller to add labels and children.
SplitNode& CostSplitter::whole(Pair figure) {
    if (!figure.a)
        throw FigureUnknown{from()};
    if (!figure.b)
        throw FigureUnknown{to()};
    SplitNode n;
    n.kind = SplitKind::Whole;
    n.quantity = 1.0;
    n.initial = figure.a;
    n.final = figure.b;
    n.change = *figure.b - *figure.a;
    return add(std::move(n));
}

const SplitNode& CostSplitter::product(const std::string& code, Measure m, PriceBasis basis,
                                       const std::string& airline) {
    SplitNode& w = whole(cost(code, m, basis, airline));
    w.code = code;
    const SplitNode* part = productNode(code, m, basis, airline);
    // A recipe's components hang directly under the whole, so the recipe is not repeated as its
    // own child. An item stays as a child, with its entries beneath it. The children are copied,
    // leaving the shared node untouched.
    if (part->kind == SplitKind::Item)
        w.children.push_back({part, 1.0});
    else
        w.children = part->children;
    return w;
}

const SplitNode& CostSplitter::service(const std::string& airline, const std::string& manual,
                                       const std::string& service) {
    SplitNode& w = whole(serviceCost(airline, manual, service));
    w.code = service;
    w.airline = airline;
    w.manual = manual;
    w.children = serviceNode(airline, manual, service)->children;
    return w;
}

const SplitNode& CostSplitter::leg(std::span<const ServiceLoad> loads) {
    SplitNode& w = whole(loadsCost(loads));
    if (!loads.empty()) {
        // The labels are read off the first load, so the caller must pass the loads of one leg.
        w.code = loads.front().flight;
        w.airline = loads.front().airline;
        w.manual = loads.front().manual;
        w.flight = loads.front().flight;
        w.leg = loads.front().leg;
    }
    for (const ServiceLoad& l : loads)
        w.children.push_back({serviceNode(l.airline, l.manual, l.service), l.quantity});
    return w;
}

const SplitNode& CostSplitter::airline(std::span<const ServiceLoad> loads) {
    SplitNode& w = whole(loadsCost(loads));
    // Legs in the loads' order (flight, leg), each its own node over its own rows.
    std::map<std::pair<std::string, std::string>, std::vector<ServiceLoad>> legs;
    // Airline and manual are not part of the key, so loads of different ones sharing a flight and
    // leg would merge; pass those of one airline and manual.
    for (const ServiceLoad& l : loads)
        legs[{l.flight, l.leg}].push_back(l);
    std::vector<SplitEdge> children;
    for (const auto& [key, rows] : legs) {
        // Both values are known for each leg, because the sum over all loads was known and one
        // missing cost would have emptied it.
        const Pair v = loadsCost(rows);
        SplitNode n;
        n.kind = SplitKind::Leg;
        n.code = key.first;
        n.airline = rows.front().airline;
        n.manual = rows.front().manual;
        n.flight = key.first;
        n.leg = key.second;
        n.initial = v.a;
        n.final = v.b;
        n.change = *v.b - *v.a;
        for (const ServiceLoad& l : rows)
            n.children.push_back({serviceNode(l.airline, l.manual, l.service), l.quantity});
        children.push_back({&add(std::move(n)), 1.0});
    }
    w.children = std::move(children);
    if (!loads.empty()) {
        w.code = loads.front().airline;
        w.airline = loads.front().airline;
        w.manual = loads.front().manual;
    }
    return w;
}

// The kitchen's rows counted on A or B, and the figure on each day, as kitchenUnitCost sums them: a counted
// row whose unit cost is unknown leaves that day without a figure.
CostSplitter::KitchenDays CostSplitter::kitchenDays(std::span<const ServiceLoad> loads) {
    KitchenDays k;
    // In the kitchen code slot 0 stands for A and slot 1 for B.
    const Day days[2] = {from(), to()};
    double value[2] = {0, 0};
    bool counted[2] = {false, false}, broken[2] = {false, false};
    k.rows.reserve(loads.size());
    for (const ServiceLoad& l : loads) {
        auto manual = m_inputs.manuals.find(ManualKey{l.airline, l.manual});
        if (manual == m_inputs.manuals.end())
            continue;
        // The row keeps a pointer into the caller's loads, which must stay in place until
        // kitchen() returns.
        KitchenRow r{&l, {manual->second.validOn(days[0]), manual->second.validOn(days[1])}, {}};
        if (!r.on[0] && !r.on[1])
            continue;
        r.unit = serviceCost(l.airline, l.manual, l.service);
        for (int d = 0; d < 2; ++d) {
            // After an unknown unit cost the day's sums stop growing; they are not used, since the
            // day gets no figure.
            if (!r.on[d] || broken[d])
                continue;
            counted[d] = true;
            const auto& u = d == 0 ? r.unit.a : r.unit.b;
            if (!u) {
                broken[d] = true;
                continue;
            }
            value[d] += l.quantity * *u;
            k.quantity[d] += l.quantity;
        }
        k.rows.push_back(r);
    }
    // The figure is an average weighted by units: 100 at 2.00 and 50 at 5.00 give 450 / 150 =
    // 3.00. A total of zero units gives no figure instead of a division by zero.
    if (counted[0] && !broken[0] && k.quantity[0] != 0)
        k.figure.a = value[0] / k.quantity[0];
    if (counted[1] && !broken[1] && k.quantity[1] != 0)
        k.figure.b = value[1] / k.quantity[1];
    return k;
}

// One SERVICOVOO row of the kitchen: its contribution s(B) u(B) - s(A) u(A), its price part (the service's
// components at its share on A) when counted on both days, and its mix row.
CostSplitter::KitchenRowSplit CostSplitter::kitchenRowNode(const KitchenRow& r, const double quantity[2]) {
    const ServiceLoad& l = *r.load;
    const double sa = r.on[0] ? l.quantity / quantity[0] : 0.0;
    const double sb = r.on[1] ? l.quantity / quantity[1] : 0.0;
    // A row counted on one day only is valued at that day's unit cost on both (no price part).
    const double ua = r.on[0] ? *r.unit.a : *r.unit.b;
    const double ub = r.on[1] ? *r.unit.b : *r.unit.a;
    SplitNode n;
    n.kind = SplitKind::Service;
    n.code = l.service;
    n.airline = l.airline;
    n.manual = l.manual;
    n.flight = l.flight;
    n.leg = l.leg;
    n.quantity = l.quantity;
    // The substituted unit cost serves the arithmetic only; on a day the row is not counted, its
    // figure stays empty.
    if (r.on[0])
        n.initial = ua;
    if (r.on[1])
        n.final = ub;
    // Say 30 units of 100 on A at 2.00 and 30 of 150 on B at 3.00: the shares are 0.3 and 0.2, so
    // the change is 0.60 - 0.60 = 0. The price part is 0.3 * 1.00 = 0.30 and the mix part is -0.1
    // * 3.00 = -0.30, which cancel as they must.
    n.change = sb * ub - sa * ua;
    // The service's edges are copied and scaled by the share on A, since this node is particular
    // to its leg. The product nodes they point to remain shared.
    if (r.on[0] && r.on[1])
        for (const SplitEdge& e : serviceNode(l.airline, l.manual, l.service)->children)
            n.children.push_back({e.node, e.factor * sa});
    if (sb != sa) {
        SplitNode mix;
        mix.kind = SplitKind::Mix;
        mix.code = l.service;
        mix.airline = l.airline;
        mix.manual = l.manual;
        mix.flight = l.flight;
        mix.leg = l.leg;
        mix.quantity = sb - sa;
        mix.initial = ub;
        mix.final = ub;
        mix.change = (sb - sa) * ub;
        n.children.push_back({&add(std::move(mix)), 1.0});
    }
    // With the row's parts of the kitchen figure on each day, for the rows above it.
    return {&add(std::move(n)), sa * ua, sb * ub};
}

namespace {

// An aggregate of the kitchen tree (airline, manual, leg): its rows' parts of the figure on each day.
struct KitchenPart {
    double initial = 0, final = 0, change = 0, units = 0;
    std::vector<SplitEdge> children;

    // The edge factor is 1 because a part's change is already expressed in the kitchen figure,
    // with the shares applied.
    void take(const KitchenPart& p, const SplitNode* node) {
        initial += p.initial;
        final += p.final;
        change += p.change;
        units += p.units;
        children.push_back({node, 1.0});
    }
};

// Moves the children out of the part and leaves its four sums as they were.
SplitNode aggregate(SplitKind kind, KitchenPart& part) {
    SplitNode n;
    n.kind = kind;
    n.quantity = part.units;
    n.initial = part.initial;
    n.final = part.final;
    n.change = part.change;
    n.children = std::move(part.children);
    return n;
}

} // namespace

const SplitNode& CostSplitter::kitchen(std::span<const ServiceLoad> loads) {
    KitchenDays k = kitchenDays(loads);
    // This must come before any row node is built. It throws unless both days have a figure, which
    // guarantees the non-zero quantities and known unit costs that kitchenRowNode() divides by and
    // reads.
    SplitNode& root = whole(k.figure);

    // The tree, bottom-up: rows under their leg, legs under their manual, manuals under their airline.
    using LegKey = std::tuple<std::string, std::string, std::string, std::string>;
    std::map<LegKey, KitchenPart> legs;
    for (const KitchenRow& r : k.rows) {
        const KitchenRowSplit row = kitchenRowNode(r, k.quantity);
        // A row counted on one day only still adds its full units, so the quantity shown above it
        // can exceed either day's total: 10 units on A alone and 20 on B alone show as 30.
        const KitchenPart part{row.partA, row.partB, row.node->change, r.load->quantity, {}};
        legs[{r.load->airline, r.load->manual, r.load->flight, r.load->leg}].take(part, row.node);
    }
    std::map<ManualKey, KitchenPart> manuals;
    for (auto& [key, part] : legs) {
        const auto& [cia, man, flight, legCode] = key;
        // The sums go up without children, because take() links the new node itself.
        const KitchenPart totals{part.initial, part.final, part.change, part.units, {}};
        SplitNode& n = add(aggregate(SplitKind::Leg, part));
        n.code = flight;
        n.airline = cia;
        n.manual = man;
        n.flight = flight;
        n.leg = legCode;
        manuals[{cia, man}].take(totals, &n);
    }
    std::map<std::string, KitchenPart> airlines;
    for (auto& [key, part] : manuals) {
        const KitchenPart totals{part.initial, part.final, part.change, part.units, {}};
        SplitNode& n = add(aggregate(SplitKind::Manual, part));
        n.code = std::get<1>(key);
        n.airline = std::get<0>(key);
        n.manual = std::get<1>(key);
        airlines[std::get<0>(key)].take(totals, &n);
    }
    for (auto& [cia, part] : airlines) {
        SplitNode& n = add(aggregate(SplitKind::Airline, part));
        n.code = cia;
        n.airline = cia;
        root.children.push_back({&n, 1.0});
    }
    return root;
}

// Walks the graph along all paths from the root, multiplying factors on the way, and builds a new
// whole; the given root is not altered.
const SplitNode& CostSplitter::byItem(const SplitNode& root) {
    // Factors per item node, and mix rows per service of a manual, in first-seen order.
    std::vector<const SplitNode*> items;
    std::unordered_map<const SplitNode*, double> factors;
    using MixKey = std::tuple<std::string, std::string, std::string>;
    std::map<MixKey, SplitNode> mixes;

    std::function<void(const SplitNode&, double)> walk = [&](const SplitNode& n, double factor) {
        // The walk stops at an item, so its entries stay beneath it. An item reached with factors
        // 0.5 and 0.25 ends at 0.75; as a contribution is factor times change, adding factors
        // equals adding contributions.
        if (n.kind == SplitKind::Item) {
            auto [it, fresh] = factors.try_emplace(&n, 0.0);
            if (fresh)
                items.push_back(&n);
            it->second += factor;
            return;
        }
        if (n.kind == SplitKind::Mix) {
            // Flight and leg are left out of the key, so one service's mix rows merge across legs.
            // They share a unit cost, which is why the first row's initial and final hold for the
            // group while quantity and change are summed.
            auto [it, fresh] = mixes.try_emplace(MixKey{n.airline, n.manual, n.code});
            SplitNode& m = it->second;
            if (fresh) {
                m.kind = SplitKind::Mix;
                m.code = n.code;
                m.airline = n.airline;
                m.manual = n.manual;
                m.quantity = 0.0;
                m.initial = n.initial;
                m.final = n.final;
            }
            *m.quantity += factor * n.quantity.value_or(0);
            m.change += factor * n.change;
            return;
        }
        for (const SplitEdge& e : n.children)
            walk(*e.node, factor * e.factor);
    };
    walk(root, 1.0);

    SplitNode w;
    w.kind = SplitKind::Whole;
    w.code = root.code;
    w.airline = root.airline;
    w.manual = root.manual;
    w.flight = root.flight;
    w.leg = root.leg;
    w.quantity = root.quantity;
    w.initial = root.initial;
    w.final = root.final;
    w.change = root.change;
    for (const SplitNode* item : items)
        w.children.push_back({item, factors[item]});
    for (auto& [key, mix] : mixes)
        w.children.push_back({&add(std::move(mix)), 1.0});
    return add(std::move(w));
}

std::vector<SplitRow> splitRows(const SplitNode& root, SplitFolding folding) {
    std::vector<SplitRow> rows;
    // If the whole's change is zero the threshold is zero too, no contribution lies below it, and
    // nothing is folded.
    const double threshold = folding.share * size(root.change);

    struct Child {
        const SplitNode* node;
        double factor;
        double contribution;
    };
    // `factor` is the product of the edge factors from the root down to `n`, which puts
    // contributions at any depth in the whole's own units.
    std::function<void(const SplitNode&, double, int, int)> emit = [&](const SplitNode& n, double factor,
                                                                        int line, int level) {
        std::vector<Child> children;
        children.reserve(n.children.size());
        for (const SplitEdge& e : n.children)
            children.push_back({e.node, factor * e.factor, factor * e.factor * e.node->change});
        std::stable_sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
            if (size(a.contribution) != size(b.contribution))
                return size(a.contribution) > size(b.contribution);
            return a.node->code < b.node->code;
        });
        std::size_t shown = children.size();
        // The children are sorted by size, so all those after the first small one are small too.
        // With keep at 20 and 25 children, a first small one at index 22 folds the last 3. A
        // single small one is shown as it is, since an Others row would take the same space.
        if (children.size() > folding.keep) {
            std::size_t firstSmall = folding.keep;
            while (firstSmall < children.size() && size(children[firstSmall].contribution) >= threshold)
                ++firstSmall;
            if (children.size() - firstSmall >= 2)
                shown = firstSmall;
        }
        for (std::size_t i = 0; i < shown; ++i) {
            const Child& c = children[i];
            SplitRow r;
            r.parent = line;
            r.level = level + 1;
            r.kind = c.node->kind;
            r.node = c.node;
            // A node without a quantity of its own shows the accumulated factor, its amount in one
            // unit of the whole.
            r.quantity = c.node->quantity.value_or(c.factor);
            r.initial = c.node->initial;
            r.final = c.node->final;
            r.contribution = c.contribution;
            r.line = static_cast<int>(rows.size()) + 1;
            rows.push_back(r);
            // Recursing before the next sibling gives depth-first order and makes a parent's line
            // number lower than its children's.
            emit(*c.node, c.factor, r.line, level + 1);
        }
        // The folded children are not descended into; their contributions already include
        // everything beneath them. The Others row has no node and no figures for the two days, so
        // it is the sum of contributions that keeps the parent's total complete.
        if (shown < children.size()) {
            SplitRow o;
            o.parent = line;
            o.level = level + 1;
            o.kind = SplitKind::Others;
            for (std::size_t i = shown; i < children.size(); ++i)
                o.contribution += children[i].contribution;
            o.folded = children.size() - shown;
            o.line = static_cast<int>(rows.size()) + 1;
            rows.push_back(o);
        }
    };
    // The whole is added by hand, as emit() writes only the rows below the node it is given.
    SplitRow top;
    top.line = 1;
    top.kind = root.kind;
    top.node = &root;
    top.quantity = root.quantity.value_or(1.0);
    top.initial = root.initial;
    top.final = root.final;
    top.contribution = root.change;
    rows.push_back(top);
    emit(root, 1.0, 1, 0);
    return rows;
}

} // namespace evolcusto::appserver::engine
