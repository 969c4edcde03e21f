#include "appserver/methods/CostMethods.h"

#include "appserver/methods/Methods.h"

#include "appserver/engine/CompositionCycle.h"
#include "appserver/seam/Errors.h"
#include "appserver/seam/MethodTable.h"

namespace evolcusto::appserver::methods {

using seam::CallContext;
using seam::BadDataError;
using seam::Method;
using seam::MethodTable;

namespace {

// The engine knows nothing of JSON-RPC; its one error a user must see (a recipe that contains itself,
// named) is bad data in the database and answers as such with its message. Everything else goes on to the
// dispatcher.
Method guarded(seam::Answer (*method)(CallContext&, const boost::json::array&)) {
    return [method](CallContext& ctx, const boost::json::array& params) {
        try {
            return method(ctx, params);
        } catch (const engine::CompositionCycle& e) {
            throw BadDataError(e.what());
        }
    };
}

} // namespace

void registerCostMethods(MethodTable& table) {
    using namespace methods;
    // The Get methods only read: their statements share one read transaction and the session check
    // travels with the first of them (MethodTable::addReadOnly).
    table.addReadOnly("GetEmpresa", guarded(getEmpresa));
    table.addReadOnly("GetCustoCiaMa", guarded(getCustoCiaMa));
    table.addReadOnly("GetServicoVooMa", guarded(getServicoVooMa));
    table.addReadOnly("GetCustoSeMa", guarded(getCustoSeMa));
    table.addReadOnly("GetCustoReceita", guarded(getCustoReceita));
    table.add("SetCustoReceita", guarded(setCustoReceita));
    table.addReadOnly("GetCusProd", guarded(getCusProd));
    table.add("SetCusProd", guarded(setCusProd));
    table.addReadOnly("GetCompCusProd", guarded(getCusProd));
    table.add("SetCompCusProd", guarded(setCusProd));
    table.addReadOnly("GetVoo", guarded(getVoo));
    table.addReadOnly("GetServico", guarded(getServico));
    table.addReadOnly("GetReceita", guarded(getReceita));
    table.add("DelCustRec", guarded(delCustRec));
    // Why a chart's figure changed between two days: read-only like the Get methods.
    table.addReadOnly("GetVarEmpresa", guarded(getVarEmpresa));
    table.addReadOnly("GetVarCustoCiaMa", guarded(getVarCustoCiaMa));
    table.addReadOnly("GetVarServicoVooMa", guarded(getVarServicoVooMa));
    table.addReadOnly("GetVarCustoSeMa", guarded(getVarCustoSeMa));
    table.addReadOnly("GetVarCustoReceita", guarded(getVarCustoReceita));
    table.addReadOnly("GetVarCusProd", guarded(getVarCusProd));
    // Each of these (and its GetVar twin) costs every service its kitchen, airline, leg or service involves
    // (2 to 30 ms on the bench sample): a worker runs them, so that the other connections of a network
    // thread never wait that long for it (the other reads run on the network thread that read them).
    for (const char* name : {"GetEmpresa", "GetCustoCiaMa", "GetServicoVooMa", "GetCustoSeMa", "GetVarEmpresa",
                             "GetVarCustoCiaMa", "GetVarServicoVooMa", "GetVarCustoSeMa"})
        table.markLong(name);
}

} // namespace evolcusto::appserver::methods
