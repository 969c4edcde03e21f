// GetCustoReceita and SetCustoReceita: the recipe chart's days, then its eight figures.

#include "appserver/methods/MethodSupport.h"
#include "appserver/methods/Methods.h"
#include "appserver/methods/SeriesRows.h"
#include "appserver/seam/PacketReader.h"
#include "appserver/seam/PacketWriter.h"

#include "appserver/data/CostInputsReader.h"
#include "appserver/data/CostRecords.h"
#include "appserver/data/Lookups.h"
#include "appserver/engine/ProductCoster.h"
#include "appserver/seam/Errors.h"

#include <algorithm>
#include <array>

namespace evolcusto::appserver::methods {

using seam::Args;
using seam::ArgumentError;
using seam::CallContext;
using seam::FieldType;
using seam::PacketReader;
using seam::PacketValue;
using seam::PacketWriter;
using seam::Session;

namespace {

// The packet's eight figures: standard then airline, each last-purchase net/gross, average net/gross.
constexpr std::array<const char*, 8> kRecipeFields{"VRCUSULCRLIQ",  "VRCUSULCRBRU",  "VRCUSMEDRLIQ",
                                                   "VRCUSMEDRBRU",  "VRCUSULCRCLIQ", "VRCUSULCRCBRU",
                                                   "VRCUSMEDRCLIQ", "VRCUSMEDRCBRU"};

// The column order comes from kRecipeFields, which both methods rely on: one adds that many nulls
// after the date, the other adds its eight series by index.
PacketWriter recipePacket() {
    PacketWriter w;
    w.field("DTCUSTOAP", FieldType::DateTime);
    for (const char* f : kRecipeFields)
        w.field(f, FieldType::Float);
    return w;
}

PacketValue cell(const std::optional<double>& v) {
    return v ? PacketValue{*v} : PacketValue{};
}

// An empty airline or manual means it was not given. After parseSetArgs, a manual is never present
// without its airline.
struct SetRecipeArgs {
    std::string branch, recipe, airline, manual;
    bool usable = false;
};

// Reads the arguments in ascending order, so that of several wrong ones the lowest position is
// reported.
SetRecipeArgs parseSetArgs(const Args& a, const Session& session) {
    SetRecipeArgs s;
    s.branch = exactCode(a, 2, "filial", 4);
    s.recipe = requiredCode(a, 3, "receita", 10);
    a.date(4, "data do custo");
    const std::string op = a.text(5, "operador", 20);
    // The operator sent must be the one the session belongs to; it is compared here and not kept.
    if (op != session.operatorCode)
        throw ArgumentError(5, "operador", "não é o operador desta sessão");
    s.usable = a.boolean(6, "utilizar preço com aproveitamento");
    // Arguments 7 and 8 may be missing from the call, and an empty string counts the same as a
    // missing one. The length is checked just for a code that is there.
    if (a.has(7)) {
        s.airline = a.code(7, "companhia", 4);
        if (!s.airline.empty() && characterCount(s.airline) != 4)
            throw ArgumentError(7, "companhia", "deve ter 4 caracteres");
    }
    if (a.has(8)) {
        s.manual = a.code(8, "manual", 4);
        if (!s.manual.empty() && characterCount(s.manual) != 4)
            throw ArgumentError(8, "manual", "deve ter 4 caracteres");
        // A manual is looked up under its airline: an empty airline with a four-character manual
        // is refused on argument 8.
        if (!s.manual.empty() && s.airline.empty())
            throw ArgumentError(8, "manual", "informe também a companhia do manual");
    }
    return s;
}

} // namespace

// Answers just the days to chart, each with eight nulls, and takes no recipe. The figures are
// computed by setCustoReceita from the days in the packet it receives.
seam::Answer getCustoReceita(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(3);
    const std::string branch = exactCode(a, 1, "filial", 4);
    const engine::DayRange range = dateRange(a, 2, 3, ctx.limits.maxRangeDays);
    ctx.requireBranch(branch);

    PacketWriter w = recipePacket();
    const auto first = data::firstMovementDay(ctx.db, branch);
    // A branch without any movement gets the field layout and no rows.
    if (first) {
        // Days before the first movement are left out. With a first movement on 5 March and a
        // range of 1 to 10 March, rows run from 5 to 10, six in all; a first movement after the
        // range gives none.
        for (engine::Day d = std::max(*first, range.first); d <= range.last; d += std::chrono::days(1)) {
            w.row().add(d).addNulls(kRecipeFields.size());
        }
    }
    return w.answer();
}

seam::Answer setCustoReceita(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(6, 8);
    const PacketReader packet(a.packet(1, "pacote"), 1, "pacote");
    const std::vector<engine::Day> days = packetDays(packet);
    const SetRecipeArgs s = parseSetArgs(a, ctx.session);
    ctx.requireBranch(s.branch);
    // The three checks travel together; each is then read, and refused, in this order.
    data::BranchExistsAhead branch(ctx.db, s.branch);
    data::ProductRowAhead recipe(ctx.db, s.recipe);
    // Left empty when no manual was sent. It must be filled before the first get() below, so that
    // its check is sent along with the other two.
    std::optional<data::ManualExistsAhead> manual;
    if (!s.manual.empty())
        manual.emplace(ctx.db, s.branch, s.airline, s.manual);
    if (!branch.get())
        throw ArgumentError(2, "filial", "filial não cadastrada");
    const auto product = recipe.get();
    if (!product)
        throw ArgumentError(3, "receita", "receita não cadastrada");
    if (product->type != "R")
        throw ArgumentError(3, "receita", "o produto não é uma receita");
    if (manual && !manual->get())
        throw ArgumentError(8, "manual", "manual não cadastrado para a companhia nesta filial");

    PacketWriter w = recipePacket();
    std::vector<data::RecipeCostRecord> records;
    // An empty packet skips all reading and costing; the store call below still runs, with no
    // records.
    if (const auto span = spanOf(days, ctx.limits.maxRangeDays)) {
        data::CostInputsReader reader(ctx.db, s.branch, *span);
        reader.addProduct(s.recipe);
        // The airline's composition is a second request beside the standard one. Without an
        // airline, the one request above serves both halves of the series.
        if (!s.airline.empty())
            reader.addProduct(s.recipe, s.airline);
        engine::ProductCoster coster(reader.read());
        const auto basis = s.usable ? engine::PriceBasis::Usable : engine::PriceBasis::AsBought;

        std::array<const engine::DailySeries*, 8> series{};
        // Each measure fills two places: i = 1 sets series[1] for the standard composition and
        // series[5] for the airline's, matching kRecipeFields. With an empty airline the two calls
        // have the same arguments, so the last four columns repeat the first four.
        for (std::size_t i = 0; i < engine::allMeasures.size(); ++i) {
            series[i] = &coster.recipeCost(s.recipe, engine::allMeasures[i], basis, "");
            series[i + 4] = &coster.recipeCost(s.recipe, engine::allMeasures[i], basis, s.airline);
        }
        records.reserve(days.size());
        // The same value goes to the answer and to the stored record, so the chart and the table
        // agree for each day of the packet.
        for (engine::Day d : days) {
            data::RecipeCostRecord r{d, {}};
            w.row().add(d);
            for (std::size_t i = 0; i < series.size(); ++i) {
                r.values[i] = series[i]->at(d);
                w.add(cell(r.values[i]));
            }
            records.push_back(r);
        }
    }
    data::replaceRecipeCosts(ctx.db, ctx.session.sessionId, s.branch, s.recipe, records);
    return w.answer();
}

} // namespace evolcusto::appserver::methods
