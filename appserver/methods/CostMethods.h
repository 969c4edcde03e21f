#pragma once
// Registers the remote object's fourteen cost methods: GetEmpresa, GetCustoCiaMa, GetServicoVooMa,
// GetCustoSeMa, GetCustoReceita, SetCustoReceita, GetCusProd, SetCusProd, GetCompCusProd, SetCompCusProd,
// GetVoo, GetServico, GetReceita and DelCustRec, and the six GetVar methods that split a chart's change
// between two days (GetVarEmpresa, GetVarCustoCiaMa, GetVarServicoVooMa, GetVarCustoSeMa, GetVarCustoReceita,
// GetVarCusProd). Each checks its arguments (ArgumentError naming the
// argument), the caller's right to the branch (RightsError), reads through appserver/data, computes with
// the engine and answers a data packet; a recipe whose composition contains itself is a BadDataError (1006)
// naming it.

namespace evolcusto::appserver::seam {
class MethodTable;
}

namespace evolcusto::appserver::methods {

void registerCostMethods(seam::MethodTable& table);

} // namespace evolcusto::appserver::methods
