// GetVarEmpresa, GetVarCustoCiaMa, GetVarServicoVooMa, GetVarCustoSeMa, GetVarCustoReceita, GetVarCusProd:
// why a chart's figure changed between its first and last day. Each takes the arguments of the Get method
// of its chart kind (the period's two dates meaning A and B), then what the figure needs, then the view
// (0 by composition, 1 by purchased item), and answers the split's rows (engine/CostSplit.h).

#include "appserver/methods/MethodSupport.h"
#include "appserver/methods/Methods.h"
#include "appserver/seam/PacketWriter.h"

#include "appserver/data/CostInputsReader.h"
#include "appserver/data/LoadReads.h"
#include "appserver/data/Lookups.h"
#include "appserver/data/SplitNames.h"
#include "appserver/engine/CostSplit.h"
#include "appserver/seam/Errors.h"
#include "db/IsoDate.h"

#include <array>
#include <functional>
#include <map>
#include <set>

namespace evolcusto::appserver::methods {

using engine::SplitKind;
using seam::Args;
using seam::ArgumentError;
using seam::CallContext;
using seam::FieldType;
using seam::PacketWriter;

namespace {

// The period: A before B, within the call's limit of days.
struct Period {
    engine::DayRange range;
    // Positions of the two dates in the call, counted from 1. answerSplit needs them later to
    // blame the argument whose day has no known cost.
    std::size_t iFrom, iTo;
};

// dateRange reads and limits the two dates; this adds the rule that they must differ.
Period period(const Args& a, std::size_t iFrom, std::size_t iTo, std::size_t maxDays) {
    const engine::DayRange range = dateRange(a, iFrom, iTo, maxDays);
    // A range of one day is valid for a chart but leaves nothing to compare: 10 March to 10 March
    // is refused on the second date, 10 to 11 March passes.
    if (range.first == range.last)
        throw ArgumentError(static_cast<int>(iTo), "data final",
                            "deve ser posterior à data inicial para comparar dois dias");
    return {range, iFrom, iTo};
}

// A small whole number argument from 0 to `max`.
int choice(const Params& p, std::size_t i, std::string_view name, int max) {
    // Positions count from 1 as in Args, while the parameter array counts from 0. The callers
    // check the number of arguments first, so the element exists.
    const boost::json::value& v = p.at(i - 1);
    const auto* n = v.if_int64();
    // Boost.JSON keeps signed and unsigned integers as different kinds, and if_int64 gives null
    // for an unsigned one. With max = 3, an unsigned 2 is accepted here, while an unsigned 4 falls
    // through to the error below.
    if (!n && v.is_uint64() && v.get_uint64() <= static_cast<std::uint64_t>(max))
        return static_cast<int>(v.get_uint64());
    // Also catches values that are not integers: a string, or 2.0 held as a double, leaves n null
    // and is refused like -1.
    if (!n || *n < 0 || *n > max)
        throw ArgumentError(static_cast<int>(i), name,
                            "esperado um número inteiro de 0 a " + std::to_string(max));
    return static_cast<int>(*n);
}

// The numbers are what the client sends, and view() casts them directly. A new view needs the next
// number and a higher maximum there.
enum class View { Composition = 0, Items = 1 };

View view(const Params& p, std::size_t i) {
    return static_cast<View>(choice(p, i, "visão", 1));
}

// The measures in the order of the chart's combo boxes: average net, average gross, last purchase net,
// last purchase gross.
engine::Measure measureAt(int index) {
    // The position in this table is the number the client sends, so reordering it would silently
    // change which figure is explained.
    static constexpr std::array<engine::Measure, 4> order{engine::Measure::AverageNet, engine::Measure::AverageGross,
                                                          engine::Measure::LastNet, engine::Measure::LastGross};
    // The remainder folds the recipe's eight choices onto four measures: 1 and 5 both give average
    // gross, and the caller tells them apart by the airline it passes. The index must not be
    // negative, which choice() ensures.
    return order[static_cast<std::size_t>(index % 4)];
}

// A leg is identified by flight and leg together, so both are joined with a slash; other kinds
// carry one code. The cut at 20 matches the width of CODIGO.
std::string code(const engine::SplitNode& n) {
    switch (n.kind) {
    case SplitKind::Leg:
        return fit(n.flight + "/" + n.leg, 20);
    default:
        return fit(n.code, 20);
    }
}

// Looks names up with the same keys that splitPacket put in its request, so a new kind has to be
// handled in both places.
std::string description(const engine::SplitNode& n, const data::SplitNames& names) {
    // A name that was not found gives an empty text, so one missing description does not fail the
    // whole answer.
    auto find = [](const auto& map, const auto& key) {
        auto it = map.find(key);
        return it == map.end() ? std::string() : it->second;
    };
    switch (n.kind) {
    case SplitKind::Airline:
        return find(names.airlines, n.airline);
    case SplitKind::Manual:
        return find(names.manuals, std::pair{n.airline, n.manual});
    case SplitKind::Leg:
        return find(names.legs, std::tuple{n.airline, n.flight, n.leg});
    case SplitKind::Entry:
        return "Entrada de estoque";
    // A mix row is named after its product, whose name is requested through the default case in
    // splitPacket.
    case SplitKind::Mix:
        return "Mudança no mix: " + find(names.products, n.code);
    default:
        return find(names.products, n.code);
    }
}

// The rows as the packet: NRLINHA, NRLINHAPAI, IDTPLINHA, CODIGO, DESCRICAO, QTUSADA, VRINICIAL, VRFINAL,
// VRCONTRIB. The whole's code and description are the caller's.
seam::Answer splitPacket(CallContext& ctx, const std::string& branch, const std::vector<engine::SplitRow>& rows,
                         const std::string& wholeCode, const std::string& wholeDescription,
                         const std::map<std::string, std::string>& knownProducts) {
    // Works in two passes over the rows: the first collects the names needed, so that one call can
    // fetch them together, and the second writes the packet.
    data::SplitNameRequest wanted;
    for (const engine::SplitRow& r : rows) {
        // Rows without a node have nothing to look up, and the whole is described by the caller.
        if (!r.node || r.kind == SplitKind::Whole)
            continue;
        const engine::SplitNode& n = *r.node;
        switch (n.kind) {
        case SplitKind::Airline:
            wanted.airlines.insert(n.airline);
            break;
        case SplitKind::Manual:
            wanted.manuals.insert({n.airline, n.manual});
            break;
        case SplitKind::Leg:
            wanted.legs.insert({n.airline, n.flight, n.leg});
            break;
        // An entry has a fixed text, so no name is requested.
        case SplitKind::Entry:
            break;
        default:
            // A name the caller already holds is not asked for again.
            if (!knownProducts.count(n.code))
                wanted.products.insert(n.code);
        }
    }
    data::SplitNames names = data::readSplitNames(ctx.db, branch, wanted);
    // Puts back the names left out of the request; without this, a row showing the caller's own
    // product would have an empty description.
    names.products.insert(knownProducts.begin(), knownProducts.end());

    PacketWriter w;
    // The cells below are added by position and must keep this order: line, parent, kind, code,
    // description, quantity, first value, last value, contribution.
    w.field("NRLINHA", FieldType::Integer)
        .field("NRLINHAPAI", FieldType::Integer)
        .field("IDTPLINHA", FieldType::String, 1)
        .field("CODIGO", FieldType::String, 20)
        .field("DESCRICAO", FieldType::String, 60)
        .field("QTUSADA", FieldType::Float)
        .field("VRINICIAL", FieldType::Float)
        .field("VRFINAL", FieldType::Float)
        .field("VRCONTRIB", FieldType::Float);
    auto cell = [](const std::optional<double>& v) { return v ? seam::PacketValue{*v} : seam::PacketValue{}; };
    for (const engine::SplitRow& r : rows) {
        std::string rowCode, text;
        if (r.kind == SplitKind::Whole) {
            rowCode = fit(wholeCode, 20);
            text = wholeDescription;
        } else if (r.kind == SplitKind::Others) {
            // Stands for several small rows folded into one, so its code stays empty. With folded
            // = 3 the text is "Outros (3 menores)".
            text = "Outros (" + std::to_string(r.folded) + " menores)";
        } else {
            // Rows of the remaining kinds must have a node, as it is dereferenced here without a
            // check.
            rowCode = code(*r.node);
            text = description(*r.node, names);
        }
        // The kind is sent as the character behind its enumerator, so the values of SplitKind are
        // part of the packet's format.
        w.row().add(r.line).add(r.parent).add(std::string(1, static_cast<char>(r.kind))).add(rowCode).add(
            fit(text, 60));
        // Folded rows share no single quantity or price. Three nulls hold their places, so that
        // the contribution still lands in the last column.
        if (r.kind == SplitKind::Others)
            w.add(nullptr).add(nullptr).add(nullptr);
        else
            w.add(r.quantity).add(cell(r.initial)).add(cell(r.final));
        w.add(r.contribution);
    }
    return w.answer();
}

struct Whole {
    // Shown on the top row of the split, for which no name is read from the database.
    std::string code, description;
    bool isProduct = false; // the code is a product's, named by the description (no read for its name)
};

// Runs the split of `build`'s root in the view asked for; a day without the figure is an ArgumentError
// naming that date.
seam::Answer answerSplit(CallContext& ctx, const std::string& branch, const Period& p, View v,
                         const engine::CostInputs& inputs,
                         const std::function<const engine::SplitNode&(engine::CostSplitter&)>& build,
                         const Whole& whole) {
    // The nodes are reached by reference through the splitter, so it must live until splitPacket
    // has built the answer.
    engine::CostSplitter splitter(inputs);
    // Building, regrouping and listing all happen inside the try, so an unknown figure met in any
    // of these steps becomes an argument error.
    try {
        const engine::SplitNode& root = build(splitter);
        // The regrouping by purchased item starts from the finished composition tree, so both
        // views explain the same figure.
        const engine::SplitNode& shown = v == View::Items ? splitter.byItem(root) : root;
        std::map<std::string, std::string> known;
        // A branch or airline code must not enter this map, since it could be taken for a product
        // with the same code.
        if (whole.isProduct)
            known.emplace(whole.code, whole.description);
        return splitPacket(ctx, branch, engine::splitRows(shown), whole.code, whole.description, known);
    } catch (const engine::FigureUnknown& e) {
        // A day equal to the period's start blames the first date, any other day the second. For
        // dates in arguments 3 and 4 and a period of 1 to 31 March, a cost unknown on 1 March is
        // reported on argument 3.
        const bool first = e.day == p.range.first;
        throw ArgumentError(static_cast<int>(first ? p.iFrom : p.iTo), first ? "data inicial" : "data final",
                            "o custo não é conhecido em " + db::formatIsoDate(e.day));
    }
}

} // namespace

seam::Answer getVarEmpresa(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(4);
    const std::string branch = exactCode(a, 1, "filial", 4);
    const Period per = period(a, 2, 3, ctx.limits.maxRangeDays);
    const View v = view(p, 4);
    ctx.requireBranch(branch);

    // The loads serve twice: they select the manuals to read, and the splitter weighs the services
    // with them.
    const auto loads = data::readKitchenLoads(ctx.db, branch, per.range);
    data::CostInputsReader reader(ctx.db, branch, per.range);
    addLoadedManuals(reader, loads);
    // The callback captures the loads by reference, which holds because answerSplit calls it
    // before returning. The same goes for the callbacks in the methods below.
    return answerSplit(ctx, branch, per, v, reader.read(),
                       [&](engine::CostSplitter& s) -> const engine::SplitNode& { return s.kitchen(loads); },
                       {branch, "Custo unitário dos serviços da filial " + branch});
}

seam::Answer getVarCustoCiaMa(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(6);
    const std::string airline = exactCode(a, 1, "companhia", 4);
    const std::string manual = exactCode(a, 2, "manual", 4);
    const Period per = period(a, 3, 4, ctx.limits.maxRangeDays);
    const std::string branch = exactCode(a, 5, "filial", 4);
    const View v = view(p, 6);
    ctx.requireBranch(branch);

    // Read without the period, as in the airline's chart; the period enters through the reader.
    const auto loads = data::readAirlineLoads(ctx.db, branch, airline, manual);
    data::CostInputsReader reader(ctx.db, branch, per.range);
    addLoadedManuals(reader, loads);
    return answerSplit(ctx, branch, per, v, reader.read(),
                       [&](engine::CostSplitter& s) -> const engine::SplitNode& { return s.airline(loads); },
                       {airline, "Companhia " + airline + ", manual " + manual});
}

seam::Answer getVarServicoVooMa(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(8);
    const std::string airline = exactCode(a, 1, "companhia", 4);
    const std::string flight = requiredCode(a, 2, "vôo", 5);
    const std::string leg = exactCode(a, 3, "trecho", 4);
    // The dates are arguments 4 and 5 here, and period() keeps those positions for the error about
    // an unknown cost.
    const Period per = period(a, 4, 5, ctx.limits.maxRangeDays);
    const std::string manual = exactCode(a, 6, "manual", 4);
    const std::string branch = exactCode(a, 7, "filial", 4);
    const View v = view(p, 8);
    ctx.requireBranch(branch);

    // Narrowed to one flight and leg, so the split explains the same loads that getServicoVooMa
    // charts.
    const auto loads = data::readLegLoads(ctx.db, branch, airline, manual, flight, leg);
    data::CostInputsReader reader(ctx.db, branch, per.range);
    addLoadedManuals(reader, loads);
    return answerSplit(ctx, branch, per, v, reader.read(),
                       [&](engine::CostSplitter& s) -> const engine::SplitNode& { return s.leg(loads); },
                       {flight + "/" + leg, "Vôo " + flight + ", trecho " + leg + ", manual " + manual});
}

seam::Answer getVarCustoSeMa(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(7);
    const std::string service = requiredCode(a, 1, "serviço", 10);
    const std::string airline = exactCode(a, 2, "companhia", 4);
    const std::string manual = exactCode(a, 3, "manual", 4);
    const Period per = period(a, 4, 5, ctx.limits.maxRangeDays);
    const std::string branch = exactCode(a, 6, "filial", 4);
    const View v = view(p, 7);
    ctx.requireBranch(branch);

    // Created before the reader's work and collected after it, so the name need not be waited for
    // on its own.
    data::ProductAhead name(ctx.db, service);
    data::CostInputsReader reader(ctx.db, branch, per.range);
    reader.addManual(airline, manual, {service});
    // The reference belongs to the reader, which stays in scope until the split has been answered.
    const engine::CostInputs& inputs = reader.read();
    const auto row = name.get();
    // A service without a product row is not refused here; its description is just empty. The
    // final true marks the code as a product's, so its name is reused in the rows.
    return answerSplit(
        ctx, branch, per, v, inputs,
        [&](engine::CostSplitter& s) -> const engine::SplitNode& { return s.service(airline, manual, service); },
        {service, row ? row->name : std::string(), true});
}

seam::Answer getVarCustoReceita(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(9);
    const std::string branch = exactCode(a, 1, "filial", 4);
    const Period per = period(a, 2, 3, ctx.limits.maxRangeDays);
    const std::string recipe = requiredCode(a, 4, "receita", 10);
    // Carries two choices in one number: the measure, and whether the standard or the airline's
    // composition is explained.
    const int measure = choice(p, 5, "custo", 7);
    const bool usable = a.boolean(6, "utilizar preço com aproveitamento");
    // Not const, because it is cleared further down when a standard figure was asked for. The
    // argument must be present, but it may be empty.
    std::string airline = a.code(7, "companhia", 4);
    if (!airline.empty() && characterCount(airline) != 4)
        throw ArgumentError(7, "companhia", "deve ter 4 caracteres");
    const std::string manual = a.code(8, "manual", 4);
    if (!manual.empty() && characterCount(manual) != 4)
        throw ArgumentError(8, "manual", "deve ter 4 caracteres");
    if (!manual.empty() && airline.empty())
        throw ArgumentError(8, "manual", "informe também a companhia do manual");
    const View v = view(p, 9);
    ctx.requireBranch(branch);

    // Unlike in getVarCusProd, the row is read and checked before any cost inputs are requested,
    // so a wrong recipe costs no larger read.
    const auto row = data::readProductRow(ctx.db, recipe);
    if (!row)
        throw ArgumentError(4, "receita", "receita não cadastrada");
    if (row->type != "R")
        throw ArgumentError(4, "receita", "o produto não é uma receita");
    // Must run before the airline is cleared below, since the manual is looked up under it. A
    // wrong manual is therefore refused even when a standard figure was chosen.
    if (!manual.empty() && !data::manualExists(ctx.db, branch, airline, manual))
        throw ArgumentError(8, "manual", "manual não cadastrado para a companhia nesta filial");
    // Measures 0 to 3 are the standard composition; 4 to 7 the airline's ("(Cia)").
    if (measure < 4)
        airline.clear();

    data::CostInputsReader reader(ctx.db, branch, per.range);
    // Requests just the composition to be explained; an empty airline means the standard one.
    reader.addProduct(recipe, airline);
    const auto basis = usable ? engine::PriceBasis::Usable : engine::PriceBasis::AsBought;
    return answerSplit(ctx, branch, per, v, reader.read(),
                       [&](engine::CostSplitter& s) -> const engine::SplitNode& {
                           // Measure 6 gives last purchase net with the airline's composition;
                           // measure 2 gives the same measure with the airline already cleared.
                           return s.product(recipe, measureAt(measure), basis, airline);
                       },
                       {recipe, row->name, true});
}

seam::Answer getVarCusProd(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(7);
    const std::string product = requiredCode(a, 1, "produto", 10);
    const Period per = period(a, 2, 3, ctx.limits.maxRangeDays);
    const std::string branch = exactCode(a, 4, "filial", 4);
    // Four choices instead of the recipe's eight, as a purchased item has no separate figure per
    // airline.
    const int measure = choice(p, 5, "custo", 3);
    const bool usable = a.boolean(6, "utilizar preço com aproveitamento");
    const View v = view(p, 7);
    ctx.requireBranch(branch);

    // The product's own row travels with the reads' first statement; it is checked once they are in.
    data::ProductAhead ahead(ctx.db, product);
    data::CostInputsReader reader(ctx.db, branch, per.range);
    reader.addProduct(product);
    const engine::CostInputs& inputs = reader.read();
    const auto row = ahead.get();
    if (!row)
        throw ArgumentError(1, "produto", "produto não cadastrado");
    // The split refuses other product types with an error, where getCusProd answers them with an
    // empty series.
    if (row->type != "I")
        throw ArgumentError(1, "produto", "o produto não é um item comprado");
    // The caller chooses the price basis here, so the split can explain figures from setCusProd,
    // which offers the same choice.
    const auto basis = usable ? engine::PriceBasis::Usable : engine::PriceBasis::AsBought;
    return answerSplit(ctx, branch, per, v, inputs,
                       [&](engine::CostSplitter& s) -> const engine::SplitNode& {
                           // The empty airline matches how itemSeries asks for these costs.
                           // Measure 3 is last purchase gross.
                           return s.product(product, measureAt(measure), basis, "");
                       },
                       {product, row->name, true});
}

} // namespace evolcusto::appserver::methods
