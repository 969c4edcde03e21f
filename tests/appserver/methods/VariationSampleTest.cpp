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

TEST_P(VariationSample, EveryKindAndViewAddsUpToTheChartsChange) {
    testsupport::SampleDatabase sample(GetParam());
    const std::string password = testsupport::readFirstLine(sample.addOperator("VARIACAO", "0001", false));
    testsupport::ServerProcess server(sample.location());
    testsupport::RpcClient client(server.host(), static_cast<unsigned short>(server.port()));
    client.login("VARIACAO", password);
    auto db = db::Database::open(sample.location());

    auto text = [&](const char* sql, const db::Params& params) {
        const auto r = db->query(sql, params);
        EXPECT_FALSE(r.empty()) << sql;
        return r.empty() ? std::vector<std::string>{} : [&] {
            std::vector<std::string> out;
            for (const auto& v : r.rows[0])
                out.push_back(db::toString(v));
            return out;
        }();
    };
    const std::string lastDay = text("SELECT MAX(DTMOVIMENTO) FROM MOVESTOQUE WHERE CDFILIAL = ?", {"0001"})[0];
    const Day b = *db::parseIsoDate(lastDay.substr(0, 10)) - std::chrono::days(3);
    const Day a = b - std::chrono::days(30);
    const std::string A = iso(a), B = iso(b);
    // A manual valid on both days, one of its legs and services; a recipe whose airline composition holds a
    // sub-recipe; the busiest item.
    const auto manual =
        text("SELECT M.CDCIA, M.CDMANCIA FROM MANUALCIA M WHERE M.CDFILIAL = ? AND M.IDTPMANUAL = 'M' AND "
             "M.DTINIVGMA <= ? AND M.DTFIMVGMA >= ? AND EXISTS (SELECT 1 FROM SERVICOVOO S WHERE S.CDFILIAL = "
             "M.CDFILIAL AND S.CDCIA = M.CDCIA AND S.CDMANCIA = M.CDMANCIA) ORDER BY 1, 2",
             {"0001", A, B});
    ASSERT_EQ(manual.size(), 2u);
    const auto load = text("SELECT NRVOO, CDTRECHO, CDSERVICO FROM SERVICOVOO WHERE CDFILIAL = ? AND CDCIA = ? "
                           "AND CDMANCIA = ? ORDER BY 1, 2, 3",
                           {"0001", manual[0], manual[1]});
    const auto recipe = text("SELECT R.CDPRODUTO, R.CDCIA FROM ITRECEITA R JOIN PRODUTO P ON P.CDPRODUTO = "
                             "R.CDPRODCOMP WHERE P.IDTPPRODUTO = 'R' AND R.CDCIA <> '' ORDER BY 1, 2",
                             {});
    const auto item = text("SELECT M.CDPRODUTO, COUNT(*) FROM MOVESTOQUE M JOIN PRODUTO P ON P.CDPRODUTO = "
                           "M.CDPRODUTO WHERE M.CDFILIAL = ? AND P.IDTPPRODUTO = 'I' GROUP BY M.CDPRODUTO "
                           "ORDER BY COUNT(*) DESC, M.CDPRODUTO",
                           {"0001"});
    ASSERT_EQ(load.size(), 3u);
    ASSERT_EQ(recipe.size(), 2u);
    const std::string& cia = manual[0];
    const std::string& man = manual[1];

    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "snapshots built" : "no snapshots");
        if (built) {
            ASSERT_GT(appserver::data::buildSnapshots(*db).written, 0u);
        }
        std::size_t kitchenRows = 0;
        for (int view : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "view " << view);
            const auto empresa = client.result("GetEmpresa", {"0001", A, B});
            kitchenRows += expectExact(client.result("GetVarEmpresa", {"0001", A, B, view}),
                                       figureOn(empresa, B, 1, 0) - figureOn(empresa, A, 1, 0));
            const auto ciaSeries = client.result("GetCustoCiaMa", {cia, man, A, B, "0001"});
            expectExact(client.result("GetVarCustoCiaMa", {cia, man, A, B, "0001", view}),
                        figureOn(ciaSeries, B, 0, 1) - figureOn(ciaSeries, A, 0, 1));
            const auto legSeries = client.result("GetServicoVooMa", {cia, load[0], load[1], A, B, man, "0001"});
            expectExact(client.result("GetVarServicoVooMa", {cia, load[0], load[1], A, B, man, "0001", view}),
                        figureOn(legSeries, B, 0, 1) - figureOn(legSeries, A, 0, 1));
            const auto service = client.result("GetCustoSeMa", {load[2], cia, man, A, B, "0001"});
            expectExact(client.result("GetVarCustoSeMa", {load[2], cia, man, A, B, "0001", view}),
                        figureOn(service, B, 0, 1) - figureOn(service, A, 0, 1));

            // The recipe chart's figures: SetCustoReceita's eight, in the packet's order; measure index
            // i of the combo box is field 1 + kField[i % 4] + 4 * (i >= 4).
            const auto days = client.result("GetCustoReceita", {"0001", A, B});
            for (const bool usable : {false, true}) {
                const auto figures = client.result(
                    "SetCustoReceita", {days, "0001", recipe[0], A, "VARIACAO", usable, recipe[1], ""});
                for (int measure = 0; measure < 8; ++measure) {
                    SCOPED_TRACE(testing::Message() << "recipe measure " << measure << " usable " << usable);
                    const std::size_t col = 1 + kField[measure % 4] + (measure >= 4 ? 4 : 0);
                    expectExact(client.result("GetVarCustoReceita", {"0001", A, B, recipe[0], measure, usable,
                                                                     recipe[1], "", view}),
                                figureOn(figures, B, 0, col) - figureOn(figures, A, 0, col));
                }
            }
            const auto bought = client.result("GetCusProd", {item[0], A, B, "0001"});
            for (const bool usable : {false, true}) {
                const auto figures =
                    client.result("SetCusProd", {bought, "0001", item[0], A,
                                                 text("SELECT SGUNIDADE FROM PRODUTO WHERE CDPRODUTO = ?",
                                                      {item[0]})[0],
                                                 usable});
                for (int measure = 0; measure < 4; ++measure) {
                    SCOPED_TRACE(testing::Message() << "product measure " << measure << " usable " << usable);
                    const std::size_t col = 1 + kField[measure];
                    expectExact(
                        client.result("GetVarCusProd", {item[0], A, B, "0001", measure, usable, view}),
                        figureOn(figures, B, 0, col) - figureOn(figures, A, 0, col));
                }
            }
        }
        EXPECT_GT(kitchenRows, 40u) << "a kitchen split deep enough to fold and order";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, VariationSample, testing::ValuesIn(testsupport::backends()));

} // namespace
