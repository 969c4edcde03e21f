#pragma once
// The method calls the server benchmarks make, built once from the bench cases: each is the JSON-RPC
// request body a client would send.

#include "bench/BenchEnvironment.h"

#include "tests/support/RpcClient.h"

#include <boost/json/array.hpp>

#include <string>

namespace evolcusto::bench {

struct ServerCall {
    std::string method;
    boost::json::array params;
};

/// GetCusProd of the bench item over the two years.
ServerCall getCusProdCall(const BenchCases& c);
/// GetEmpresa of the branch over one year.
ServerCall getEmpresaCall(const BenchCases& c);
/// GetVoo of all the airline's flights at the branch: a cheap lookup.
ServerCall getVooCall(const BenchCases& c);
/// SetCustoReceita of the bench recipe over one year, the packet being GetCustoReceita's answer for that
/// year (fetched through `connection`), with the airline compositions of the airline's 2026 manual.
ServerCall setCustoReceitaCall(const BenchCases& c, const std::string& operatorCode,
                               testsupport::RpcClient& connection);

/// True when a JSON-RPC answer's body carries a result (not an error); cheap enough to run per call.
bool isResult(const std::string& body);

} // namespace evolcusto::bench
