// The CUSTOREC write under the Set methods, on every backend available here, at the data layer: what is
// stored is exactly what was computed (the same doubles to the last bit, NULL where there is no figure), one
// row per day (a repeated day keeps its first record), any number of rows in one call, and a later write
// replaces only that session's rows of the branch and product, leaving the table as a fresh write would.

#include "tests/support/SampleDatabase.h"

#include "appserver/data/CostRecords.h"
#include "db/Database.h"
#include "db/IsoDate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace evolcusto;
namespace data = appserver::data;
using Day = appserver::engine::Day;

class CostRecordWrites : public ::testing::TestWithParam<std::string> {
protected:
    testsupport::SampleDatabase m_sample{GetParam(), "none"};
    std::unique_ptr<db::Database> m_db = db::Database::open(m_sample.location());

    void SetUp() override {
        m_db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Cozinha')");
        for (const char* code : {"4010010001", "1010010001"})
            m_db->execute("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, CDNVPRODUTO, NMPRODUTO, IDTPPRODUTO) "
                          "VALUES (?, ?, '4', 'p', 'R')",
                          {code, code});
    }

    // The stored rows of a session and product, by day: the figure columns of `columns`, NULL as nullopt.
    std::vector<std::pair<std::string, std::vector<std::optional<double>>>>
    stored(const std::string& session, const std::string& product, const std::string& columns) {
        std::vector<std::pair<std::string, std::vector<std::optional<double>>>> out;
        const db::Result r = m_db->query("SELECT DTCUSTOAP, " + columns +
                                             " FROM CUSTOREC WHERE NRSESSAO = ? AND CDFILIAL = '0001' AND "
                                             "CDPRODUTO = ? ORDER BY DTCUSTOAP",
                                         {session, product});
        for (const db::Row& row : r.rows) {
            std::vector<std::optional<double>> values;
            for (std::size_t c = 1; c < row.size(); ++c)
                values.push_back(db::isNull(row[c]) ? std::nullopt : std::optional(db::asDouble(row[c])));
            out.emplace_back(db::asText(row[0]), values);
        }
        return out;
    }
};

constexpr const char* kRecipeColumns =
    "VRCUSULCRLIQ, VRCUSULCRBRU, VRCUSMEDRLIQ, VRCUSMEDRBRU, VRCUSULCRCLIQ, "
    "VRCUSULCRCBRU, VRCUSMEDRCLIQ, VRCUSMEDRCBRU";
constexpr const char* kProductColumns = "VRCUSTOCOMLIQ, VRCUSTOCOMBRU, VRCUSTOMEDLIQ, VRCUSTOMEDBRU";

bool sameBits(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a || !b)
        return !a && !b;
    return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

Day day(int i) {
    return Day{std::chrono::year{2025} / 1 / 1} + std::chrono::days(i);
}

// Figures with no short decimal form, extremes and gaps: each must come back as the very double written.
std::optional<double> figure(int row, int column) {
    const std::optional<double> awkward[] = {0.1 + 0.2,
                                             1.0 / 3.0,
                                             std::nullopt,
                                             5e-324,
                                             std::numeric_limits<double>::max(),
                                             -2.5e-7,
                                             123456.789012345678,
                                             std::numeric_limits<double>::min()};
    const auto n = static_cast<int>(std::size(awkward));
    const auto pick = awkward[(row + column) % n];
    return pick ? std::optional(*pick * (1 + row * 1e-3)) : std::nullopt;
}

std::optional<double> scaled(const std::optional<double>& v, double scale) {
    return v ? std::optional(*v * scale) : std::nullopt;
}

TEST_P(CostRecordWrites, StoresEveryFigureExactlyOneRowPerDayAndReplacesOnlyItsOwn) {
    struct Case {
        const char* what;
        int rows;
    };
    // Around the batch size of the multi-row INSERT (SQLite) and a year and more of days.
    const Case cases[] = {{"one row", 1}, {"a batch and one", 201}, {"more than a year", 400}};
    const std::string session = "sess'ão\"\\1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<data::RecipeCostRecord> recipe;
        std::vector<data::ProductCostRecord> product;
        for (int i = 0; i < c.rows; ++i) {
            data::RecipeCostRecord r{day(i), {}};
            for (int k = 0; k < 8; ++k)
                r.values[static_cast<std::size_t>(k)] = figure(i, k);
            recipe.push_back(r);
            data::ProductCostRecord p{day(i), {}};
            for (int k = 0; k < 4; ++k)
                p.values[static_cast<std::size_t>(k)] = figure(i, k + 3);
            product.push_back(p);
        }
        // A repeated day keeps its first record.
        recipe.push_back({day(0), {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}});
        data::replaceRecipeCosts(*m_db, "outra", "0001", "4010010001", recipe);
        data::replaceRecipeCosts(*m_db, session, "0001", "4010010001", recipe);
        data::replaceProductCosts(*m_db, session, "0001", "1010010001", product);

        const auto gotRecipe = stored(session, "4010010001", kRecipeColumns);
        const auto gotProduct = stored(session, "1010010001", kProductColumns);
        ASSERT_EQ(gotRecipe.size(), static_cast<std::size_t>(c.rows));
        ASSERT_EQ(gotProduct.size(), static_cast<std::size_t>(c.rows));
        for (int i = 0; i < c.rows; ++i) {
            const auto index = static_cast<std::size_t>(i);
            EXPECT_EQ(gotRecipe[index].first, db::formatIsoDate(day(i)));
            for (std::size_t k = 0; k < 8; ++k)
                EXPECT_TRUE(sameBits(gotRecipe[index].second[k], recipe[index].values[k]))
                    << "row " << i << " figure " << k;
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_TRUE(sameBits(gotProduct[index].second[k], product[index].values[k]))
                    << "row " << i << " figure " << k;
        }
        EXPECT_EQ(stored("outra", "4010010001", kRecipeColumns).size(), static_cast<std::size_t>(c.rows));
    }
    // A shorter write replaces the session's rows of that product only; an empty one leaves none.
    data::replaceRecipeCosts(*m_db, session, "0001", "4010010001", {{day(5), {}}});
    const auto one = stored(session, "4010010001", kRecipeColumns);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].first, db::formatIsoDate(day(5)));
    EXPECT_EQ(one[0].second, std::vector<std::optional<double>>(8));
    EXPECT_EQ(stored(session, "1010010001", kProductColumns).size(), 400u);
    data::replaceProductCosts(*m_db, session, "0001", "1010010001", {});
    EXPECT_TRUE(stored(session, "1010010001", kProductColumns).empty());
    EXPECT_EQ(stored("outra", "4010010001", kRecipeColumns).size(), 400u);
}

using Figures = std::vector<std::optional<double>>;            // the 8 recipe then the 4 product columns
using Key = std::tuple<std::string, std::string, std::string>; // session, product, day

struct Write {
    const char* what;
    const char* session;
    const char* product;
    bool recipe;
    int firstDay, days;
    double scale; // the figures of a write differ from those of another
};

// What the backend gives back for a figure written: SQLite stores -0 as 0, PostgreSQL keeps the sign.
std::optional<double> asStored(const std::optional<double>& v, db::Dialect dialect) {
    if (v && *v == 0 && dialect == db::Dialect::SQLite)
        return 0.0;
    return v;
}

// Makes the write's rows, writes them and puts in `expected` what the table must then hold for its session
// and product: these rows and nothing else, the other kind's columns NULL.
void writeAndExpect(db::Database& db, const Write& w, std::map<Key, Figures>& expected) {
    std::erase_if(expected, [&](const auto& e) {
        return std::get<0>(e.first) == w.session && std::get<1>(e.first) == w.product;
    });
    std::vector<data::RecipeCostRecord> recipe;
    std::vector<data::ProductCostRecord> product;
    for (int i = w.firstDay; i < w.firstDay + w.days; ++i) {
        Figures f(12);
        if (w.recipe) {
            data::RecipeCostRecord r{day(i), {}};
            for (std::size_t k = 0; k < 8; ++k)
                f[k] = asStored(r.values[k] = scaled(figure(i, static_cast<int>(k)), w.scale), db.dialect());
            recipe.push_back(r);
        } else {
            data::ProductCostRecord p{day(i), {}};
            for (std::size_t k = 0; k < 4; ++k)
                f[8 + k] = asStored(p.values[k] = scaled(figure(i, static_cast<int>(k) + 1), w.scale), db.dialect());
            product.push_back(p);
        }
        expected[{w.session, w.product, db::formatIsoDate(day(i))}] = f;
    }
    if (w.recipe)
        data::replaceRecipeCosts(db, w.session, "0001", w.product, recipe);
    else
        data::replaceProductCosts(db, w.session, "0001", w.product, product);
}

// Every row of the branch in CUSTOREC, all twelve figure columns.
std::map<Key, Figures> everyRow(db::Database& db) {
    std::map<Key, Figures> got;
    const db::Result r = db.query(std::string("SELECT NRSESSAO, CDPRODUTO, DTCUSTOAP, ") + kRecipeColumns +
                                  ", " + kProductColumns + " FROM CUSTOREC WHERE CDFILIAL = '0001'");
    for (const db::Row& row : r.rows) {
        Figures f;
        for (std::size_t c = 3; c < row.size(); ++c)
            f.push_back(db::isNull(row[c]) ? std::nullopt : std::optional(db::asDouble(row[c])));
        got[{db::asText(row[0]), db::asText(row[1]), db::asText(row[2])}] = f;
    }
    return got;
}

// Rewrites that keep some days, drop some, add some, change every figure (or none) or switch the kind of record: after
// each one the whole table (every session, product and figure column) must hold exactly what writing the
// rows afresh would, i.e. the last write of each session and product and nothing of the writes before it.
TEST_P(CostRecordWrites, RewritesLeaveTheTableAsAFreshWriteWould) {
    const Write writes[] = {
        {"first write", "s1", "4010010001", true, 0, 31, 1.0},
        {"another session, same product and days", "s2", "4010010001", true, 0, 31, 2.0},
        {"the same days, every figure changed", "s1", "4010010001", true, 0, 31, 3.0},
        {"shifted: days dropped at the start, added at the end", "s1", "4010010001", true, 10, 31, 4.0},
        {"the same product as item figures", "s1", "4010010001", false, 5, 20, 5.0},
        {"and back to recipe figures over more days", "s1", "4010010001", true, 0, 60, 6.0},
        {"the very same figures written again", "s1", "4010010001", true, 0, 60, 6.0},
        {"another product of the session", "s1", "1010010001", false, 0, 31, 7.0},
        {"disjoint days", "s1", "4010010001", true, 100, 5, 8.0},
        {"fewer days inside the last ones", "s1", "4010010001", true, 101, 2, 9.0},
    };
    std::map<Key, Figures> expected;
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        writeAndExpect(*m_db, w, expected);
        const std::map<Key, Figures> got = everyRow(*m_db);
        ASSERT_EQ(got.size(), expected.size());
        for (const auto& [key, figures] : expected) {
            const auto it = got.find(key);
            const std::string where = std::get<0>(key) + " " + std::get<1>(key) + " " + std::get<2>(key);
            ASSERT_NE(it, got.end()) << where;
            for (std::size_t k = 0; k < 12; ++k)
                EXPECT_TRUE(sameBits(it->second[k], figures[k])) << where << " column " << k;
        }
    }
}

// A zero written again with the other sign is a figure changed: the row must hold the new one, as a fresh
// write would, though the two compare equal as numbers.
TEST_P(CostRecordWrites, AZeroWrittenAgainWithTheOtherSignIsStored) {
    for (const double sign : {1.0, -1.0}) {
        data::RecipeCostRecord r{day(0), {}};
        for (std::size_t k = 0; k < r.values.size(); ++k)
            r.values[k] = (k % 2 ? -sign : sign) * 0.0;
        data::replaceRecipeCosts(*m_db, "s1", "0001", "4010010001", {r});
        const std::map<Key, Figures> got = everyRow(*m_db);
        ASSERT_EQ(got.size(), 1U);
        const Figures& stored = got.begin()->second;
        for (std::size_t k = 0; k < r.values.size(); ++k)
            EXPECT_TRUE(sameBits(stored[k], asStored(r.values[k], m_db->dialect()))) << "column " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CostRecordWrites, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

} // namespace
