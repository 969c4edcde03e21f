#include "bench/ServerCalls.h"

#include "db/sample/Sample.h"

namespace evolcusto::bench {

namespace json = boost::json;

ServerCall getCusProdCall(const BenchCases& c) {
    return {"GetCusProd", json::array{c.item, c.twoYearsFrom, c.twoYearsTo, c.branch}};
}

ServerCall getEmpresaCall(const BenchCases& c) {
    return {"GetEmpresa", json::array{c.branch, c.oneYearFrom, c.oneYearTo}};
}

ServerCall getVooCall(const BenchCases& c) {
    return {"GetVoo", json::array{"T", c.branch, c.airline}};
}

ServerCall setCustoReceitaCall(const BenchCases& c, const std::string& operatorCode,
                               testsupport::RpcClient& connection) {
    json::value packet =
        connection.result("GetCustoReceita", json::array{c.branch, c.oneYearFrom, c.oneYearTo});
    const auto& rows = packet.as_object().at("rows").as_array();
    const json::value costDate = rows.empty() ? json::value(c.oneYearFrom) : rows.at(0).as_array().at(0);
    return {"SetCustoReceita", json::array{packet, c.branch, c.recipe, costDate, operatorCode, true,
                                           c.airline, db::sample::kManual2026}};
}

bool isResult(const std::string& body) {
    // The answer's members are the server's to order; "result" appears as a key only in a success (an
    // error's message never holds the quoted key followed by a colon).
    return body.find("\"result\":") != std::string::npos;
}

} // namespace evolcusto::bench
