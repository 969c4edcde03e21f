#pragma once
// Why a cost changed between two days: the change C(B) - C(A) of any charted figure split over its parts,
// recursively, so that every part's contribution is the sum of its own parts' and the whole's is the change.
//
// Every figure here is a sum of quantities times component costs, so the change splits exactly:
// - recipe: a component's contribution is QTCOMPONENTE / QTRENDIMENTO times the change of its cost; a
//   sub-recipe splits again over its own components, scaled by that factor;
// - service unit cost, leg and airline: the same over the service's ITSERVICO lines, the leg's services
//   (times QTSERVICO) and the airline's legs;
// - kitchen unit cost, sum(q * u) / sum(q) over the SERVICOVOO rows whose manual is valid that day: a row's
//   contribution is s(B) * u(B) - s(A) * u(A), s being its share q / sum(q) of the day's service units (0 on
//   a day its manual is not valid). It splits into a price part s(A) * (u(B) - u(A)), which splits further
//   over the service's components, and a mix part (s(B) - s(A)) * u(B), a row of its own (kind Mix). A row
//   counted on one day only has no price part: its unit cost on the other day is taken as the one it has;
// - purchased item: its change is split over the stock entries dated after A up to B that moved it: for an
//   average measure each entry's average after it less the average before it, for a last-purchase measure
//   each entry with a price above zero on that side, its price less the one it replaced; "Com
//   Aproveitamento" divides both by VRAPROVEIT. Each entry's "before" is the previous one's "after", so the
//   entries telescope to the item's change exactly.
//
// Only two days' states are needed: each item's state at the end of A and of B and the entries between
// them; recipes and services are costed on those two days alone (the same rules as ProductCoster and
// ServiceCoster, on two days instead of a series).
//
// Worked example (the recipe of ProductCoster.h, A = 1 Jan, B = 3 Jan, average net, as bought):
//   R yields 4 from 2 kg of item P and 1 unit of sub-recipe S; S yields 1 from 3 units of item Q.
//   P: 10 kg in stock at 10.00 on A; on 3 Jan, seq 1, in 10 kg at 20.00 -> average 15.00.
//   Q: 2.00 on A; on 2 Jan, seq 1, in 2 at 2.60 with 2 in stock -> 2.30.
//   R(A) = (2 * 10.00 + 1 * 6.00) / 4 = 6.50; R(B) = (2 * 15.00 + 1 * 6.90) / 4 = 9.225; change 2.725.
//     T  R                         2.725
//       I  P   factor 2/4 = 0.5    0.5 * (15.00 - 10.00) = 2.50
//         E  2025-01-03/1          0.5 * (15.00 - 10.00) = 2.50
//       R  S   factor 1/4 = 0.25   0.25 * (6.90 - 6.00) = 0.225
//         I  Q factor 0.25 * 3     0.75 * (2.30 - 2.00) = 0.225
//           E  2025-01-02/1        0.75 * (2.30 - 2.00) = 0.225
//   By purchased item: P 2.50 (its entry under it), Q 0.225.
//
// The nodes form a shared graph: a recipe, a service's unit cost or an item used in many places is one
// node, reached through edges that carry the factor (quantity per unit of the whole) of each place. A row
// shown for a node reached with factor f contributes f * change. splitRows() lays the graph out as rows.

#include "appserver/engine/CostInputs.h"
#include "appserver/engine/Measure.h"

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace evolcusto::appserver::engine {

/// What a row is; the letter is the packet's IDTPLINHA.
enum class SplitKind : char {
    Whole = 'T',
    Airline = 'C',
    Manual = 'M',
    Leg = 'V',
    Service = 'S',
    Recipe = 'R',
    Item = 'I',
    Entry = 'E',
    Mix = 'X',
    Others = 'O',
};

struct SplitNode;

struct SplitEdge {
    const SplitNode* node = nullptr;
    double factor = 1; ///< quantity of the child in one unit of the parent
};

struct SplitNode {
    SplitKind kind = SplitKind::Whole;
    std::string code; ///< product or service; airline (C); manual (M); flight (V); "YYYY-MM-DD/seq" (E)
    std::string airline, manual, flight, leg; ///< where the node belongs, as far as its kind has one
    /// Shown as the row's quantity instead of the factor that reaches it (kitchen rows: service units; an
    /// entry: its quantity; a mix row: the change of the share).
    std::optional<double> quantity;
    std::optional<double> initial; ///< the node's own figure at A (unit cost; a part of the whole)
    std::optional<double> final;   ///< the same at B
    double change = 0;             ///< contribution per unit of the factor that reaches the node
    std::vector<SplitEdge> children;
};

/// Raised when the figure is not known on one of the two days (`day`).
struct FigureUnknown {
    Day day;
};

/// One engine pass over one request's inputs, A and B the first and last days of `inputs.range` (A < B).
/// Build one or more roots, then lay them out with splitRows() or regroup them with byItem(). The nodes
/// live as long as the splitter.
class CostSplitter {
public:
    explicit CostSplitter(const CostInputs& inputs);
    CostSplitter(const CostSplitter&) = delete;
    CostSplitter& operator=(const CostSplitter&) = delete;

    Day from() const { return m_inputs.range.first; }
    Day to() const { return m_inputs.range.last; }

    // Roots (kind Whole). Each throws FigureUnknown when the figure has no value on A or B, and
    // CompositionCycle when a composition contains itself.

    /// A purchased item (children: the item) or a recipe (children: its components).
    const SplitNode& product(const std::string& code, Measure m, PriceBasis basis, const std::string& airline);
    /// A service's unit cost under a manual (children: its ITSERVICO lines).
    const SplitNode& service(const std::string& airline, const std::string& manual, const std::string& service);
    /// A leg's cost: the sum of its loads (children: the services, factor QTSERVICO).
    const SplitNode& leg(std::span<const ServiceLoad> loads);
    /// An airline's cost under a manual: its legs, each split as leg() does.
    const SplitNode& airline(std::span<const ServiceLoad> loads);
    /// The kitchen unit cost over the loads of the manuals that take part (type "M"): airlines, manuals,
    /// legs, then each SERVICOVOO row with its price part (the service's components) and its mix row.
    const SplitNode& kitchen(std::span<const ServiceLoad> loads);

    /// The same whole by purchased item: every item's factors added up over every place it is used (its
    /// entries under it), and the mix rows added up per service of a manual.
    const SplitNode& byItem(const SplitNode& root);

private:
    struct Pair {
        std::optional<double> a, b;
        bool known() const { return a && b; }
    };
    struct EntryStep {
        Day date{};
        std::int64_t sequence = 0;
        double quantity = 0;
        std::array<std::optional<double>, 4> before, after;
        std::array<bool, 4> moved{};
    };
    struct ItemHistory {
        std::array<std::optional<double>, 4> atA, atB;
        std::vector<EntryStep> entries;
    };
    using CostKey = std::tuple<std::string, std::size_t, PriceBasis, std::string>;
    struct KitchenRow {
        const ServiceLoad* load = nullptr;
        bool on[2] = {false, false}; // counted on A, on B (its manual valid)
        Pair unit;
    };
    struct KitchenDays {
        std::vector<KitchenRow> rows;
        double quantity[2] = {0, 0}; // service units counted on A, on B
        Pair figure;
    };
    KitchenDays kitchenDays(std::span<const ServiceLoad> loads);
    struct KitchenRowSplit {
        const SplitNode* node;
        double partA, partB; // the row's parts of the kitchen figure on A and on B
    };
    KitchenRowSplit kitchenRowNode(const KitchenRow& r, const double quantity[2]);

    const ItemHistory& history(const std::string& item);
    Pair cost(const std::string& product, Measure m, PriceBasis basis, const std::string& airline);
    Pair recipeCost(const Product& recipe, Measure m, PriceBasis basis, const std::string& airline);
    Pair serviceCost(const std::string& airline, const std::string& manual, const std::string& service);
    Pair loadsCost(std::span<const ServiceLoad> loads);
    const std::vector<Component>* composition(const std::string& recipe, const std::string& airline) const;

    const SplitNode* productNode(const std::string& code, Measure m, PriceBasis basis, const std::string& airline);
    const SplitNode* serviceNode(const std::string& airline, const std::string& manual, const std::string& service);
    SplitNode& whole(Pair figure);
    SplitNode& add(SplitNode n);

    const CostInputs& m_inputs;
    std::deque<SplitNode> m_nodes; // stable addresses: edges point into it
    std::unordered_map<std::string, ItemHistory> m_histories;
    std::map<CostKey, Pair> m_costs;
    std::map<ServiceKey, Pair> m_serviceCosts;
    std::map<CostKey, const SplitNode*> m_productNodes;
    std::map<ServiceKey, const SplitNode*> m_serviceNodes;
    std::vector<std::string> m_path; // recipes being costed: finds cycles at any depth
};

/// One row of a laid-out split: the packet's NRLINHA / NRLINHAPAI and figures. `node` is null for a row of
/// kind Others (the small ones folded together).
struct SplitRow {
    int line = 0;
    int parent = 0;
    int level = 0; ///< 0 for the whole
    SplitKind kind = SplitKind::Whole;
    const SplitNode* node = nullptr;
    double quantity = 0;
    std::optional<double> initial;
    std::optional<double> final;
    double contribution = 0;
    std::size_t folded = 0; ///< how many rows an Others row stands for
};

/// How rows under one parent are folded: past the `keep`-th, those whose contribution is below `share` of
/// the whole's change (in size) become one Others row per parent, when there are at least two of them.
struct SplitFolding {
    std::size_t keep = 20;
    double share = 0.005;
};

/// The rows of `root`, depth first, the whole as row 1 with parent 0; rows under one parent ordered by the
/// size of their contribution (largest first; ties by code), the small ones folded.
std::vector<SplitRow> splitRows(const SplitNode& root, SplitFolding folding = {});

} // namespace evolcusto::appserver::engine
