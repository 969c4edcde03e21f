// GetEmpresa, GetCustoCiaMa, GetServicoVooMa, GetCustoSeMa: series of the services loaded on flights.

#include "appserver/methods/MethodSupport.h"
#include "appserver/methods/Methods.h"

#include "appserver/data/CostInputsReader.h"
#include "appserver/data/LoadReads.h"
#include "appserver/engine/LoadCost.h"
#include "appserver/engine/ProductCoster.h"
#include "appserver/engine/ServiceCoster.h"

#include <map>
#include <set>

namespace evolcusto::appserver::methods {

using seam::Args;
using seam::CallContext;

namespace {

// The product and the service costers over what one reader has read; the reader outlives them. Neither copied
// nor moved: the service coster refers to the product coster beside it.
struct Costers {
    // The second initializer uses the first member, which works because members are built in the
    // order they are declared.
    explicit Costers(const engine::CostInputs& inputs) : products(inputs), services(inputs, products) {}
    Costers(const Costers&) = delete;
    Costers& operator=(const Costers&) = delete;

    // Must stay declared above services, which takes a reference to it while being constructed.
    engine::ProductCoster products;
    engine::ServiceCoster services;
};

// Calls read(), so all add calls on the reader must come first. Returning the struct by value
// needs no copy or move, since C++17 builds the returned object directly in the caller's variable.
Costers costersFor(data::CostInputsReader& reader) {
    return Costers(reader.read());
}

// An airline's or a leg's cost: the sum over its loads of quantity times the service's unit cost.
seam::Answer loadCostPacket(CallContext& ctx, const std::string& branch, engine::DayRange range,
                            const std::vector<engine::ServiceLoad>& loads) {
    // The loads decide which manuals the reader must fetch, so they are added before costersFor
    // triggers the read. The reader is declared before the costers and is therefore destroyed
    // after them.
    data::CostInputsReader reader(ctx.db, branch, range);
    addLoadedManuals(reader, loads);
    Costers costers = costersFor(reader);
    return seriesPacket(engine::loadCost(costers.services, loads, range), "DTCUSTOMA", "VALOR",
                        SeriesColumns::DateFirst);
}

} // namespace

seam::Answer getEmpresa(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(3);
    const std::string branch = exactCode(a, 1, "filial", 4);
    const engine::DayRange range = dateRange(a, 2, 3, ctx.limits.maxRangeDays);
    ctx.requireBranch(branch);

    // Read first, because these loads tell the reader which manuals and services to fetch. They
    // are used again below to work out the unit cost.
    const auto loads = data::readKitchenLoads(ctx.db, branch, range);
    data::CostInputsReader reader(ctx.db, branch, range);
    addLoadedManuals(reader, loads);
    Costers costers = costersFor(reader);
    // The kitchen's unit cost needs the reader's inputs beside the service coster. Here the value
    // column comes before the date, unlike in the other three methods.
    return seriesPacket(engine::kitchenUnitCost(costers.services, reader.inputs(), loads), "DTCUSTOMA",
                        "VRCUSUNITMA", SeriesColumns::ValueFirst);
}

seam::Answer getCustoCiaMa(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(5);
    const std::string airline = exactCode(a, 1, "companhia", 4);
    const std::string manual = exactCode(a, 2, "manual", 4);
    const engine::DayRange range = dateRange(a, 3, 4, ctx.limits.maxRangeDays);
    const std::string branch = exactCode(a, 5, "filial", 4);
    ctx.requireBranch(branch);

    // The loads are read by airline and manual, without the range; the range sets the days over
    // which their cost is computed.
    return loadCostPacket(ctx, branch, range, data::readAirlineLoads(ctx.db, branch, airline, manual));
}

seam::Answer getServicoVooMa(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(7);
    const std::string airline = exactCode(a, 1, "companhia", 4);
    const std::string flight = requiredCode(a, 2, "vôo", 5);
    const std::string leg = exactCode(a, 3, "trecho", 4);
    const engine::DayRange range = dateRange(a, 4, 5, ctx.limits.maxRangeDays);
    const std::string manual = exactCode(a, 6, "manual", 4);
    const std::string branch = exactCode(a, 7, "filial", 4);
    ctx.requireBranch(branch);

    // Same path as getCustoCiaMa, with the loads narrowed to one flight and leg.
    return loadCostPacket(ctx, branch, range,
                          data::readLegLoads(ctx.db, branch, airline, manual, flight, leg));
}

// The one method here that reads no loads: it answers the service's own unit cost, not multiplied
// by any quantity.
seam::Answer getCustoSeMa(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(6);
    const std::string service = requiredCode(a, 1, "serviço", 10);
    const std::string airline = exactCode(a, 2, "companhia", 4);
    const std::string manual = exactCode(a, 3, "manual", 4);
    const engine::DayRange range = dateRange(a, 4, 5, ctx.limits.maxRangeDays);
    const std::string branch = exactCode(a, 6, "filial", 4);
    ctx.requireBranch(branch);

    data::CostInputsReader reader(ctx.db, branch, range);
    // Asks for this single service of the manual, where the load-based methods ask for what their
    // loads contain.
    reader.addManual(airline, manual, {service});
    Costers costers = costersFor(reader);
    return seriesPacket(costers.services.unitCost(airline, manual, service), "DTCUSTOMA", "VRCUSUNITMA",
                        SeriesColumns::DateFirst);
}

} // namespace evolcusto::appserver::methods
