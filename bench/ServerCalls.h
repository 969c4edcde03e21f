#pragma once
// The method calls the server benchmarks make, built from the bench cases: each is the JSON-RPC request a
// client would send. The cost methods are asked over a period of the bench sample (benchPeriods()); GetVoo,
// a lookup, has none.

#include "bench/BenchEnvironment.h"

#include "tests/support/RpcClient.h"

#include <boost/json/array.hpp>

#include <string>
#include <vector>

namespace evolcusto::bench {

struct ServerCall {
    std::string method;
    boost::json::array params;
};

enum class Method {
    GetCusProd,
    GetCustoReceita,
    SetCustoReceita,
    GetEmpresa,
    GetCustoCiaMa,
    GetServicoVooMa,
    GetCustoSeMa,
    GetVoo,
};
const char* methodName(Method m);
/// The cost methods, each asked over every period, in the order the benchmarks run them.
const std::vector<Method>& costMethods();

/// The call of `m` over [from, to] (ignored by GetVoo). SetCustoReceita's packet is GetCustoReceita's
/// answer for the period, fetched through `connection` (logged in), with the airline compositions of the
/// airline's 2026 manual.
ServerCall callOf(Method m, const BenchCases& c, const std::string& from, const std::string& to,
                  const std::string& operatorCode, testsupport::RpcClient& connection);

/// GetCusProd of the bench item over the two years.
ServerCall getCusProdCall(const BenchCases& c);
/// GetEmpresa of the branch over the last year.
ServerCall getEmpresaCall(const BenchCases& c);
/// GetVoo of all the airline's flights at the branch: a cheap lookup.
ServerCall getVooCall(const BenchCases& c);

/// True when a JSON-RPC answer's body carries a result (not an error); cheap enough to run per call.
bool isResult(const std::string& body);

/// The sizes of a call's request body and of the server's answer body, as the real server answers on the
/// bench database, measured once per case (the echo server's bodies are made to these sizes).
struct CallSizes {
    std::size_t requestBytes = 0;
    std::size_t answerBytes = 0;
};

} // namespace evolcusto::bench
