/*
 * Turns a method and the bench cases into the name and positional parameters of one JSON-RPC
 * request. callOf serves any method over a period its caller chooses, while the three helpers
 * after it fix their own dates. Building a call is local work except for SetCustoReceita, which
 * first asks the server for its packet, so benchmarks build the call before they start timing.
 * isResult then judges the raw answers.
 */
#include "bench/ServerCalls.h"

#include "db/sample/Sample.h"

namespace evolcusto::bench {

namespace json = boost::json;

const char* methodName(Method m) {
    switch (m) {
    case Method::GetCusProd:
        return "GetCusProd";
    case Method::GetCustoReceita:
        return "GetCustoReceita";
    case Method::SetCustoReceita:
        return "SetCustoReceita";
    case Method::GetEmpresa:
        return "GetEmpresa";
    case Method::GetCustoCiaMa:
        return "GetCustoCiaMa";
    case Method::GetServicoVooMa:
        return "GetServicoVooMa";
    case Method::GetCustoSeMa:
        return "GetCustoSeMa";
    case Method::GetVoo:
        return "GetVoo";
    }
    // Reached only by a value outside the enum. Leaving out a default case lets the compiler warn
    // when a new method has no name here.
    return "";
}

const std::vector<Method>& costMethods() {
    // GetVoo is left out because it takes no period; registerCallBenchmarks adds it separately,
    // once per backend.
    static const std::vector<Method> methods{Method::GetCusProd,    Method::GetCustoReceita,
                                             Method::SetCustoReceita, Method::GetEmpresa,
                                             Method::GetCustoCiaMa,   Method::GetServicoVooMa,
                                             Method::GetCustoSeMa};
    return methods;
}

ServerCall callOf(Method m, const BenchCases& c, const std::string& from, const std::string& to,
                  const std::string& operatorCode, testsupport::RpcClient& connection) {
    const std::string name = methodName(m);
    switch (m) {
    case Method::GetCusProd:
        return {name, json::array{c.item, from, to, c.branch}};
    case Method::GetCustoReceita:
    case Method::GetEmpresa:
        return {name, json::array{c.branch, from, to}};
    case Method::SetCustoReceita: {
        // The whole answer goes back as the first parameter, so the request grows with the number
        // of rows in the period.
        json::value packet = connection.result("GetCustoReceita", json::array{c.branch, from, to});
        const auto& rows = packet.as_object().at("rows").as_array();
        // The cost date is the first column of the first row: rows starting with ["2026-06-01",
        // ...] give 2026-06-01. With no rows it falls back to the start of the period.
        const json::value costDate = rows.empty() ? json::value(from) : rows.at(0).as_array().at(0);
        return {name,
                json::array{packet, c.branch, c.recipe, costDate, operatorCode, true, c.airline, c.manual}};
    }
    case Method::GetCustoCiaMa:
        return {name, json::array{c.airline, c.manual, from, to, c.branch}};
    case Method::GetServicoVooMa:
        return {name, json::array{c.airline, c.flight, c.leg, from, to, c.manual, c.branch}};
    case Method::GetCustoSeMa:
        return {name, json::array{c.service, c.airline, c.manual, from, to, c.branch}};
    case Method::GetVoo:
        return {name, json::array{"T", c.branch, c.airline}};
    }
    return {};
}

ServerCall getCusProdCall(const BenchCases& c) {
    return {"GetCusProd", json::array{c.item, db::sample::kFirstDay, db::sample::kLastDay, c.branch}};
}

ServerCall getEmpresaCall(const BenchCases& c) {
    // The start is a literal while the end follows the sample, so moving the sample's last day
    // changes the length of this period.
    return {"GetEmpresa", json::array{c.branch, "2026-01-01", db::sample::kLastDay}};
}

ServerCall getVooCall(const BenchCases& c) {
    return {"GetVoo", json::array{"T", c.branch, c.airline}};
}

// Searches for exact bytes instead of parsing: {"id":1,"result":{}} passes, but a space before the
// colon would make a success count as a failure.
bool isResult(const std::string& body) {
    // The answer's members are the server's to order; "result" appears as a key only in a success (an
    // error's message never holds the quoted key followed by a colon).
    return body.find("\"result\":") != std::string::npos;
}

} // namespace evolcusto::bench
