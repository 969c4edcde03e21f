#pragma once
// The cost methods, one function each; CostMethods.cpp registers them by their remote names.

#include "rpc/CallContext.h"

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

namespace evolcusto::appserver::methods {

using Params = boost::json::array;

boost::json::value getEmpresa(CallContext& ctx, const Params& p);
boost::json::value getCustoCiaMa(CallContext& ctx, const Params& p);
boost::json::value getServicoVooMa(CallContext& ctx, const Params& p);
boost::json::value getCustoSeMa(CallContext& ctx, const Params& p);

boost::json::value getCustoReceita(CallContext& ctx, const Params& p);
boost::json::value setCustoReceita(CallContext& ctx, const Params& p);

boost::json::value getCusProd(CallContext& ctx, const Params& p); // also GetCompCusProd
boost::json::value setCusProd(CallContext& ctx, const Params& p); // also SetCompCusProd

boost::json::value getVoo(CallContext& ctx, const Params& p);
boost::json::value getServico(CallContext& ctx, const Params& p);
boost::json::value getReceita(CallContext& ctx, const Params& p);

boost::json::value delCustRec(CallContext& ctx, const Params& p);

} // namespace evolcusto::appserver::methods
