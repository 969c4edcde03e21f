// The GetVar methods on a private copy of the small sample, every chart kind and both views: every row's
// contribution is the sum of those under it, and the whole's is the chart method's own figure at B less
// that at A, to 1e-9 of the change, with no stored snapshots and with them built.

#include "tests/support/RpcClient.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"

#include "appserver/data/Snapshots.h"
#include "db/Database.h"
#include "db/IsoDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>

namespace {

namespace json = boost::json;
using namespace evolcusto;
using Day = std::chrono::sys_days;

std::string iso(Day d) {
    return db::formatIsoDate(d);
}

double number(const json::value& v) {
    return v.to_number<double>();
}

// The figure on `day` in a series packet (date in column `dateCol`, value in `valueCol`).
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the series packets put date and value in both orders
double figureOn(const json::value& packet, const std::string& day, std::size_t dateCol, std::size_t valueCol) {
    for (const auto& r : packet.at("rows").as_array())
        if (r.as_array().at(dateCol).as_string() == day) {
            const auto& v = r.as_array().at(valueCol);
            if (v.is_null())
                break;
            return number(v);
        }
    ADD_FAILURE() << "no figure on " << day;
    return 0;
}

// Sums under every row, and the whole against the chart's change; answers the number of rows.
std::size_t expectExact(const json::value& split, double want) {
    const json::array& rows = split.at("rows").as_array();
    EXPECT_FALSE(rows.empty());
    if (rows.empty())
        return 0;
    const double whole = number(rows[0].as_array()[8]);
    const double tol = 1e-9 * std::fabs(want) + 1e-13 * std::fabs(number(rows[0].as_array()[7]));
    EXPECT_NEAR(whole, want, tol);
    std::map<std::int64_t, double> sums;
    for (const auto& r : rows)
        sums[r.as_array()[1].to_number<std::int64_t>()] += number(r.as_array()[8]);
    std::size_t parents = 0;
    for (const auto& r : rows) {
        const auto line = r.as_array()[0].to_number<std::int64_t>();
        const auto found = sums.find(line);
        if (found == sums.end())
            continue;
        ++parents;
        EXPECT_NEAR(found->second, number(r.as_array()[8]), tol) << "row " << line;
    }
    EXPECT_GT(parents, 0u);
    return rows.size();
}

// Where the combo box's measures 0-3 (average net, average gross, last net, last gross) sit among the
// packets' four figures (last net, last gross, average net, average gross).
constexpr std::size_t kField[4] = {2, 3, 0, 1};

class VariationSample : public testing::TestWithParam<std::string> {};

// The month before the sample's last days, and a case of every kind: a manual valid on both days with one
// of its legs and services, a recipe whose airline composition holds a sub-recipe, the busiest item.
struct SampleCases {
    std::string A, B, cia, manual, flight, leg, service, recipe, recipeCia, item, unit;
};

std::vector<std::string> firstRow(db::Database& db, const char* sql, const db::Params& params) {
    const auto r = db.query(sql, params);
    std::vector<std::string> out;
    if (!r.empty())
        for (const auto& v : r.rows[0])
            out.push_back(db::toString(v));
    return out;
}

SampleCases chooseCases(db::Database& db) {
    SampleCases c;
    const auto lastDay = firstRow(db, "SELECT MAX(DTMOVIMENTO) FROM MOVESTOQUE WHERE CDFILIAL = ?", {"0001"});
    const Day b = *db::parseIsoDate(lastDay.at(0).substr(0, 10)) - std::chrono::days(3);
    c.A = iso(b - std::chrono::days(30));
    c.B = iso(b);
    const auto manual =
        firstRow(db,
                 "SELECT M.CDCIA, M.CDMANCIA FROM MANUALCIA M WHERE M.CDFILIAL = ? AND M.IDTPMANUAL = 'M' AND "
                 "M.DTINIVGMA <= ? AND M.DTFIMVGMA >= ? AND EXISTS (SELECT 1 FROM SERVICOVOO S WHERE S.CDFILIAL = "
                 "M.CDFILIAL AND S.CDCIA = M.CDCIA AND S.CDMANCIA = M.CDMANCIA) ORDER BY 1, 2",
                 {"0001", c.A, c.B});
    c.cia = manual.at(0);
    c.manual = manual.at(1);
    const auto load = firstRow(db,
                               "SELECT NRVOO, CDTRECHO, CDSERVICO FROM SERVICOVOO WHERE CDFILIAL = ? AND CDCIA = ? "
                               "AND CDMANCIA = ? ORDER BY 1, 2, 3",
                               {"0001", c.cia, c.manual});
    c.flight = load.at(0);
    c.leg = load.at(1);
    c.service = load.at(2);
    const auto recipe = firstRow(db,
                                 "SELECT R.CDPRODUTO, R.CDCIA FROM ITRECEITA R JOIN PRODUTO P ON P.CDPRODUTO = "
                                 "R.CDPRODCOMP WHERE P.IDTPPRODUTO = 'R' AND R.CDCIA <> '' ORDER BY 1, 2",
                                 {});
    c.recipe = recipe.at(0);
    c.recipeCia = recipe.at(1);
    c.item = firstRow(db,
                      "SELECT M.CDPRODUTO, COUNT(*) FROM MOVESTOQUE M JOIN PRODUTO P ON P.CDPRODUTO = "
                      "M.CDPRODUTO WHERE M.CDFILIAL = ? AND P.IDTPPRODUTO = 'I' GROUP BY M.CDPRODUTO "
                      "ORDER BY COUNT(*) DESC, M.CDPRODUTO",
                      {"0001"})
                 .at(0);
    c.unit = firstRow(db, "SELECT SGUNIDADE FROM PRODUTO WHERE CDPRODUTO = ?", {c.item}).at(0);
    return c;
}

// The kitchen, the airline, the leg and the service; answers the kitchen split's rows.
std::size_t checkLoadKinds(testsupport::RpcClient& client, const SampleCases& c, int view) {
    const auto empresa = client.result("GetEmpresa", {"0001", c.A, c.B});
    const std::size_t kitchenRows =
        expectExact(client.result("GetVarEmpresa", {"0001", c.A, c.B, view}),
                    figureOn(empresa, c.B, 1, 0) - figureOn(empresa, c.A, 1, 0));
    const auto airline = client.result("GetCustoCiaMa", {c.cia, c.manual, c.A, c.B, "0001"});
    expectExact(client.result("GetVarCustoCiaMa", {c.cia, c.manual, c.A, c.B, "0001", view}),
                figureOn(airline, c.B, 0, 1) - figureOn(airline, c.A, 0, 1));
    const auto leg = client.result("GetServicoVooMa", {c.cia, c.flight, c.leg, c.A, c.B, c.manual, "0001"});
    expectExact(client.result("GetVarServicoVooMa", {c.cia, c.flight, c.leg, c.A, c.B, c.manual, "0001", view}),
                figureOn(leg, c.B, 0, 1) - figureOn(leg, c.A, 0, 1));
    const auto service = client.result("GetCustoSeMa", {c.service, c.cia, c.manual, c.A, c.B, "0001"});
    expectExact(client.result("GetVarCustoSeMa", {c.service, c.cia, c.manual, c.A, c.B, "0001", view}),
                figureOn(service, c.B, 0, 1) - figureOn(service, c.A, 0, 1));
    return kitchenRows;
}

// The recipe chart's figures are SetCustoReceita's eight, in the packet's order: measure index i of the
// combo box is field 1 + kField[i % 4] + 4 * (i >= 4).
void checkRecipe(testsupport::RpcClient& client, const SampleCases& c, int view) {
    const auto days = client.result("GetCustoReceita", {"0001", c.A, c.B});
    for (const bool usable : {false, true}) {
        const auto figures =
            client.result("SetCustoReceita", {days, "0001", c.recipe, c.A, "VARIACAO", usable, c.recipeCia, ""});
        for (int measure = 0; measure < 8; ++measure) {
            SCOPED_TRACE(testing::Message() << "recipe measure " << measure << " usable " << usable);
            const std::size_t col = 1 + kField[measure % 4] + (measure >= 4 ? 4 : 0);
            expectExact(client.result("GetVarCustoReceita",
                                      {"0001", c.A, c.B, c.recipe, measure, usable, c.recipeCia, "", view}),
                        figureOn(figures, c.B, 0, col) - figureOn(figures, c.A, 0, col));
        }
    }
}

// The product chart's figures are SetCusProd's four.
void checkProduct(testsupport::RpcClient& client, const SampleCases& c, int view) {
    const auto bought = client.result("GetCusProd", {c.item, c.A, c.B, "0001"});
    for (const bool usable : {false, true}) {
        const auto figures = client.result("SetCusProd", {bought, "0001", c.item, c.A, c.unit, usable});
        for (int measure = 0; measure < 4; ++measure) {
            SCOPED_TRACE(testing::Message() << "product measure " << measure << " usable " << usable);
            const std::size_t col = 1 + kField[measure];
            expectExact(client.result("GetVarCusProd", {c.item, c.A, c.B, "0001", measure, usable, view}),
                        figureOn(figures, c.B, 0, col) - figureOn(figures, c.A, 0, col));
        }
    }
}

TEST_P(VariationSample, EveryKindAndViewAddsUpToTheChartsChange) {
    testsupport::SampleDatabase sample(GetParam());
    const std::string password = testsupport::readFirstLine(sample.addOperator("VARIACAO", "0001", false));
    testsupport::ServerProcess server(sample.location());
    testsupport::RpcClient client(server.host(), static_cast<unsigned short>(server.port()));
    client.login("VARIACAO", password);
    auto db = db::Database::open(sample.location());
    const SampleCases cases = chooseCases(*db);

    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "snapshots built" : "no snapshots");
        if (built) {
            ASSERT_GT(appserver::data::buildSnapshots(*db).written, 0u);
        }
        std::size_t kitchenRows = 0;
        for (int view : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "view " << view);
            kitchenRows += checkLoadKinds(client, cases, view);
            checkRecipe(client, cases, view);
            checkProduct(client, cases, view);
        }
        EXPECT_GT(kitchenRows, 40u) << "a kitchen split deep enough to fold and order";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, VariationSample, testing::ValuesIn(testsupport::backends()));

} // namespace
