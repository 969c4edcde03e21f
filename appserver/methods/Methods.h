#pragma once
// The cost methods, one function each; CostMethods.cpp registers them by their remote names.

#include "appserver/seam/CallContext.h"

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

namespace evolcusto::appserver::methods {

using Params = boost::json::array;

boost::json::value getEmpresa(seam::CallContext& ctx, const Params& p);
boost::json::value getCustoCiaMa(seam::CallContext& ctx, const Params& p);
boost::json::value getServicoVooMa(seam::CallContext& ctx, const Params& p);
boost::json::value getCustoSeMa(seam::CallContext& ctx, const Params& p);

boost::json::value getCustoReceita(seam::CallContext& ctx, const Params& p);
boost::json::value setCustoReceita(seam::CallContext& ctx, const Params& p);

boost::json::value getCusProd(seam::CallContext& ctx, const Params& p); // also GetCompCusProd
boost::json::value setCusProd(seam::CallContext& ctx, const Params& p); // also SetCompCusProd

boost::json::value getVoo(seam::CallContext& ctx, const Params& p);
boost::json::value getServico(seam::CallContext& ctx, const Params& p);
boost::json::value getReceita(seam::CallContext& ctx, const Params& p);

boost::json::value delCustRec(seam::CallContext& ctx, const Params& p);

} // namespace evolcusto::appserver::methods
