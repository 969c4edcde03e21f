#pragma once
// The cost methods, one function each; CostMethods.cpp registers them by their remote names.

#include "appserver/seam/Answer.h"
#include "appserver/seam/CallContext.h"

#include <boost/json/array.hpp>

namespace evolcusto::appserver::methods {

using Params = boost::json::array;

seam::Answer getEmpresa(seam::CallContext& ctx, const Params& p);
seam::Answer getCustoCiaMa(seam::CallContext& ctx, const Params& p);
seam::Answer getServicoVooMa(seam::CallContext& ctx, const Params& p);
seam::Answer getCustoSeMa(seam::CallContext& ctx, const Params& p);

// The Get answers the days with null figures; the Set takes such a packet back, computes the
// figures and stores them.
seam::Answer getCustoReceita(seam::CallContext& ctx, const Params& p);
seam::Answer setCustoReceita(seam::CallContext& ctx, const Params& p);

seam::Answer getCusProd(seam::CallContext& ctx, const Params& p); // also GetCompCusProd
seam::Answer setCusProd(seam::CallContext& ctx, const Params& p); // also SetCompCusProd

seam::Answer getVoo(seam::CallContext& ctx, const Params& p);
seam::Answer getServico(seam::CallContext& ctx, const Params& p);
seam::Answer getReceita(seam::CallContext& ctx, const Params& p);

seam::Answer delCustRec(seam::CallContext& ctx, const Params& p);

// Why the figure of each chart kind changed between two days (VariationMethods.cpp).
seam::Answer getVarEmpresa(seam::CallContext& ctx, const Params& p);
seam::Answer getVarCustoCiaMa(seam::CallContext& ctx, const Params& p);
seam::Answer getVarServicoVooMa(seam::CallContext& ctx, const Params& p);
seam::Answer getVarCustoSeMa(seam::CallContext& ctx, const Params& p);
seam::Answer getVarCustoReceita(seam::CallContext& ctx, const Params& p);
seam::Answer getVarCusProd(seam::CallContext& ctx, const Params& p);

} // namespace evolcusto::appserver::methods
