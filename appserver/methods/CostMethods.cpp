#include "methods/CostMethods.h"

#include "methods/Methods.h"

#include "engine/CompositionCycle.h"
#include "rpc/Errors.h"
#include "rpc/MethodTable.h"

namespace evolcusto::appserver {

namespace {

// The engine knows nothing of JSON-RPC; its one error a user must see (a recipe that contains itself,
// named) becomes an InternalError with its message. Everything else goes on to the dispatcher.
Method guarded(boost::json::value (*method)(CallContext&, const boost::json::array&)) {
    return [method](CallContext& ctx, const boost::json::array& params) {
        try {
            return method(ctx, params);
        } catch (const engine::CompositionCycle& e) {
            throw InternalError(e.what());
        }
    };
}

} // namespace

void registerCostMethods(MethodTable& table) {
    using namespace methods;
    table.add("GetEmpresa", guarded(getEmpresa));
    table.add("GetCustoCiaMa", guarded(getCustoCiaMa));
    table.add("GetServicoVooMa", guarded(getServicoVooMa));
    table.add("GetCustoSeMa", guarded(getCustoSeMa));
    table.add("GetCustoReceita", guarded(getCustoReceita));
    table.add("SetCustoReceita", guarded(setCustoReceita));
    table.add("GetCusProd", guarded(getCusProd));
    table.add("SetCusProd", guarded(setCusProd));
    table.add("GetCompCusProd", guarded(getCusProd));
    table.add("SetCompCusProd", guarded(setCusProd));
    table.add("GetVoo", guarded(getVoo));
    table.add("GetServico", guarded(getServico));
    table.add("GetReceita", guarded(getReceita));
    table.add("DelCustRec", guarded(delCustRec));
}

} // namespace evolcusto::appserver
