// GetCusProd / GetCompCusProd and SetCusProd / SetCompCusProd: a purchased item's four costs.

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

#include <array>

namespace evolcusto::appserver::methods {

using seam::Args;
using seam::ArgumentError;
using seam::CallContext;
using seam::FieldType;
using seam::PacketReader;
using seam::PacketValue;
using seam::PacketWriter;

namespace {

// Cells are added by position after the date, so these four columns must stay in the order in
// which itemSeries fills its array. Both methods start from this packet, and an answer without
// rows still carries the field layout.
PacketWriter productPacket() {
    PacketWriter w;
    w.field("DTCUSTOAP", FieldType::DateTime);
    for (const char* f : {"VRCUSTOCOMLIQ", "VRCUSTOCOMBRU", "VRCUSTOMEDLIQ", "VRCUSTOMEDBRU"})
        w.field(f, FieldType::Float);
    return w;
}

// An unknown cost becomes a default PacketValue instead of 0, so it cannot be mistaken for a cost
// of zero.
PacketValue cell(const std::optional<double>& v) {
    return v ? PacketValue{*v} : PacketValue{};
}

// The item's four series under `basis`; products that are not purchased items have none.
std::array<const engine::DailySeries*, 4> itemSeries(engine::ProductCoster& coster,
                                                     const std::string& product, engine::PriceBasis basis) {
    // The array keeps addresses of series that the coster returns by reference, so the coster must
    // outlive the array.
    std::array<const engine::DailySeries*, 4> s{};
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = &coster.cost(product, engine::allMeasures[i], basis, "");
    return s;
}

} // namespace

seam::Answer getCusProd(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(4);
    const std::string product = requiredCode(a, 1, "produto", 10);
    const engine::DayRange range = dateRange(a, 2, 3, ctx.limits.maxRangeDays);
    const std::string branch = exactCode(a, 4, "filial", 4);
    ctx.requireBranch(branch);

    // The product has to be added before read() runs, because read() loads what was asked for. The
    // reader stays in scope for as long as the coster works over its inputs.
    data::CostInputsReader reader(ctx.db, branch, range);
    reader.addProduct(product);
    engine::ProductCoster coster(reader.read());
    const auto product_ = reader.inputs().products.find(product);
    PacketWriter w = productPacket();
    // An unknown product or one that is not a purchased item is answered with no rows, not with an
    // error; setCusProd refuses an unknown product instead.
    if (product_ == reader.inputs().products.end() || product_->second.type != engine::ProductType::Item)
        return w.answer();

    const auto series = itemSeries(coster, product, engine::PriceBasis::AsBought);
    // The index counts days from the start of the range: with a range starting on 1 March, index 2
    // is 3 March. The series at index 2 alone decides whether a day gets a row; the other three
    // may still give empty cells.
    for (std::size_t day = 0; day < range.size(); ++day) {
        // A cost is known from the item's first entry: the average is then always known.
        if (!series[2]->values[day])
            continue;
        w.row().add(range.dayAt(day));
        for (const auto* s : series)
            w.add(cell(s->values[day]));
    }
    return w.answer();
}

// Takes just the dates from the packet, computes the four costs again for those days, stores them
// for the session and answers the same values.
seam::Answer setCusProd(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(6);
    const PacketReader packet(a.packet(1, "pacote"), 1, "pacote");
    const std::vector<engine::Day> days = packetDays(packet);
    const std::string branch = exactCode(a, 2, "filial", 4);
    const std::string product = requiredCode(a, 3, "produto", 10);
    // Parsed so that a bad date is refused; the days to cost come from the packet.
    a.date(4, "data do custo");
    const std::string unit = a.text(5, "unidade", 10);
    const bool usable = a.boolean(6, "utilizar preço com aproveitamento");
    ctx.requireBranch(branch);
    // Both checks travel together; each is then read, and refused, in this order.
    data::BranchExistsAhead branchRow(ctx.db, branch);
    data::ProductRowAhead productRow(ctx.db, product);
    if (!branchRow.get())
        throw ArgumentError(2, "filial", "filial não cadastrada");

    const auto row = productRow.get();
    if (!row)
        throw ArgumentError(3, "produto", "produto não cadastrado");
    // The unit must match the stored one exactly: "UN" sent for a product stored in "KG" is
    // refused, and the message names KG.
    if (unit != row->unit)
        throw ArgumentError(
            5, "unidade", "não é a unidade do produto (" + (row->unit.empty() ? "nenhuma" : row->unit) + ")");

    PacketWriter w = productPacket();
    std::vector<data::ProductCostRecord> records;
    // A packet without rows has no span, so nothing is read or costed and the records stay empty.
    if (const auto span = spanOf(days, ctx.limits.maxRangeDays)) {
        // One read covers the whole span, gaps included: for 3 and 10 March the inputs cover all
        // the days between, yet just two rows are answered.
        data::CostInputsReader reader(ctx.db, branch, *span);
        reader.addProduct(product);
        engine::ProductCoster coster(reader.read());
        // Unlike getCusProd, a product of another type still gets a row for each day, with its
        // four cells left empty.
        const bool item = row->type == "I";
        const auto series =
            itemSeries(coster, product, usable ? engine::PriceBasis::Usable : engine::PriceBasis::AsBought);
        records.reserve(days.size());
        // Rows and records follow the packet's row order, and a repeated date is repeated in both.
        for (engine::Day d : days) {
            data::ProductCostRecord r{d, {}};
            w.row().add(d);
            for (std::size_t i = 0; i < series.size(); ++i) {
                if (item)
                    r.values[i] = series[i]->at(d);
                w.add(cell(r.values[i]));
            }
            records.push_back(r);
        }
    }
    // Runs for an empty packet too, then with an empty list of records.
    data::replaceProductCosts(ctx.db, ctx.session.sessionId, branch, product, records);
    return w.answer();
}

} // namespace evolcusto::appserver::methods
