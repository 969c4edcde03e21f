// The sample generator: the same scale gives the same content on every backend, and the small sample
// holds every case that Sample.h promises (the engine, server and client tests rely on them).

#include "db/sample/Sample.h"
#include "db/Database.h"
#include "db/Schema.h"

#include "tests/support/Paths.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace evolcusto::db;
namespace s = evolcusto::db::sample;

namespace {

// Checks generated databases in two ways: by comparing content hashes and by asking SQL questions
// about the rows. The first tests run the generator in this process and need no fixture. The
// others use the SmallSample fixture, which opens a prepared sample for the backend named by the
// test parameter and sends its queries through one connection. The larger tests load query results
// into maps and walk them, either as a graph of recipes or as a running stock balance, because
// those rules are awkward to state in SQL.
std::string hashOfFile(const std::string& path) {
    auto db = Database::open(path);
    return s::contentHash(*db);
}

// The schema has to exist before generate runs, since the generator fills tables that createSchema
// makes. The two databases compared here have different file names and were filled by different
// processes, so the hashes agree only if neither the path nor anything particular to one run gets
// into the content. A random seed or the current date in the generator would break this test.
TEST(SampleGeneration, SameScaleGivesTheSameContent) {
    testsupport::TempDir dir;
    auto db = Database::create(dir.file("again.db"));
    createSchema(*db);
    s::generate(*db, s::Scale::Small);
    // The prepared sample was made by the tool in another process.
    EXPECT_EQ(s::contentHash(*db), hashOfFile(testsupport::smallSamplePath()));

    auto empty = Database::create(dir.file("none.db"));
    createSchema(*empty);
    s::generate(*empty, s::Scale::None);
    // Without this inequality, a contentHash that returned the same value for every database would
    // still satisfy the comparison above.
    EXPECT_NE(s::contentHash(*empty), s::contentHash(*db));
    // Scale::None does not mean empty tables throughout: there are no products, yet the two
    // PICTCODIGO rows are still written.
    EXPECT_EQ(asInt(empty->query("SELECT count(*) FROM PRODUTO").rows[0][0]), 0);
    EXPECT_EQ(asInt(empty->query("SELECT count(*) FROM PICTCODIGO").rows[0][0]), 2);
}

// The parsed result is tested both as a value and as a truth value, so an unknown name comes back
// as "no scale" and does not fall back to a default. Matching is case-sensitive: "small" is a
// scale and "Small" is not.
TEST(SampleGeneration, ScalesAreNamed) {
    EXPECT_EQ(s::parseScale("none"), s::Scale::None);
    EXPECT_EQ(s::parseScale("small"), s::Scale::Small);
    EXPECT_EQ(s::parseScale("bench"), s::Scale::Bench);
    EXPECT_FALSE(s::parseScale("Small"));
    EXPECT_FALSE(s::parseScale(""));
}

// The parameter is a backend name, so each TEST_P below runs once per backend with its own fixture
// object. These tests only read from the sample.
class SmallSample : public ::testing::TestWithParam<std::string> {
protected:
    // Must stay declared before m_db. Members are initialised in declaration order, so the sample
    // exists when m_db asks for its location, and they are destroyed in reverse, so the connection
    // closes before the sample goes away.
    testsupport::SampleDatabase m_sample{GetParam()};
    std::unique_ptr<Database> m_db = Database::open(m_sample.location());

    Result q(const std::string& sql, const Params& p = {}) { return m_db->query(sql, p); }
    // For queries that give one number in the first column of the first row. The at() calls throw
    // when there is no such cell, so a query without rows fails the test and cannot be mistaken
    // for a count of zero.
    std::int64_t count(const std::string& sql, const Params& p = {}) {
        return asInt(q(sql, p).rows.at(0).at(0));
    }
    std::string text(const std::string& sql, const Params& p = {}) {
        return asText(q(sql, p).rows.at(0).at(0));
    }

    // Standard and airline compositions share the ITRECEITA table and differ only in CDCIA, so one
    // query serves both. The result maps component to quantity. A recipe with no rows for the
    // airline gives an empty map and no failure, which AirlineCompositionsDifferFromTheStandard
    // relies on for the Caldo recipe.
    std::map<std::string, double> composition(const std::string& recipe, const std::string& airline) {
        std::map<std::string, double> out;
        for (const auto& row :
             q("SELECT CDPRODCOMP, QTCOMPONENTE FROM ITRECEITA WHERE CDPRODUTO = ? AND CDCIA = ?",
               {recipe, airline})
                 .rows)
            out[asText(row[0])] = asDouble(row[1]);
        return out;
    }
};

// The reference is the same prepared file that SameScaleGivesTheSameContent uses, so all backends
// are compared with one hash and therefore with one another. Values that a backend stores or
// returns differently, such as rounded quantities or padded text, would show up here if they reach
// the hash.
TEST_P(SmallSample, HasTheSameContentAsTheSqliteSample) {
    EXPECT_EQ(s::contentHash(*m_db), hashOfFile(testsupport::smallSamplePath()));
}

// Most sizes are exact, so changing the small scale means changing these numbers too. Items alone
// have a range, 250 to 400 inclusive, which leaves room to add a few without touching the test.
TEST_P(SmallSample, HasTheSizesOfTheSmallScale) {
    EXPECT_EQ(count("SELECT count(*) FROM FILIAL"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM COMPANHIA"), 4);
    EXPECT_EQ(count("SELECT count(*) FROM PRODUTO WHERE IDTPPRODUTO = 'R'"), 80);
    EXPECT_EQ(count("SELECT count(*) FROM PRODUTO WHERE IDTPPRODUTO = 'S'"), 30);
    EXPECT_EQ(count("SELECT count(*) FROM VOO"), 40);
    const auto items = count("SELECT count(*) FROM PRODUTO WHERE IDTPPRODUTO = 'I'");
    EXPECT_GE(items, 250);
    EXPECT_LE(items, 400);
    // The first and last day are checked for each kitchen separately. A single MIN and MAX over
    // the whole table would still pass if one kitchen started late or stopped early while the
    // other covered the full period.
    for (const char* branch : {s::kBranch1, s::kBranch2}) {
        auto r = q("SELECT MIN(DTMOVIMENTO), MAX(DTMOVIMENTO) FROM MOVESTOQUE WHERE CDFILIAL = ?", {branch});
        EXPECT_EQ(asText(r.rows[0][0]), s::kFirstDay) << branch;
        EXPECT_EQ(asText(r.rows[0][1]), s::kLastDay) << branch;
    }
}

// Each case is a query that answers rows exactly when the promised case holds (or does not, for
// `rows == false`).
TEST_P(SmallSample, HoldsEveryNamedCase) {
    // One row of the table below. The entries in params fill the question marks of sql in order,
    // so adding a placeholder means adding a value at the same position.
    struct Case {
        const char* what;
        const char* sql;
        Params params;
        // For a rule about all rows, the query looks for rows that break it and this is false. For
        // example, "net below gross" selects priced entries whose net price is not below the gross
        // one, and expects none.
        bool rows;
    };
    // Cases with false also hold on an empty table, so several are paired with a positive one:
    // "kitchen 2 does not serve SRR" stands beside "kitchen 1 serves SRR", and the item absent at
    // kitchen 2 beside the same item moving at kitchen 1. When adding a false case, make sure
    // something else shows that the rows it talks about exist.
    const Case cases[] = {
        {"kitchen 2 does not serve SRR",
         "SELECT 1 FROM CIAFILI CF JOIN COMPANHIA CO ON CO.CDCIA = CF.CDCIA "
         "WHERE CF.CDFILIAL = ? AND CO.SGCIA = ?",
         {s::kBranch2, s::kAirlineNotAtBranch2Abbreviation},
         false},
        {"kitchen 1 serves SRR",
         "SELECT 1 FROM CIAFILI WHERE CDFILIAL = ? AND CDCIA = ?",
         {s::kBranch1, s::kAirlineNotAtBranch2},
         true},
        {"airline 1 is ASU",
         "SELECT 1 FROM COMPANHIA WHERE CDCIA = ? AND SGCIA = ?",
         {s::kAirline1, s::kAirline1Abbreviation},
         true},
        {"a manual of another type",
         "SELECT 1 FROM MANUALCIA WHERE CDFILIAL = ? AND CDCIA = ? AND CDMANCIA = ? AND "
         "IDTPMANUAL <> 'M'",
         {s::kBranch1, s::kAirline1, s::kManualOtherType},
         true},
        {"flight loads under the other type",
         "SELECT 1 FROM SERVICOVOO WHERE CDFILIAL = ? AND CDCIA = ? AND CDMANCIA = ?",
         {s::kBranch1, s::kAirline1, s::kManualOtherType},
         true},
        {"half-year manual of airline 2",
         "SELECT 1 FROM MANUALCIA WHERE CDFILIAL = ? AND CDCIA = ? AND CDMANCIA = ? "
         "AND IDTPMANUAL = 'M' AND DTFIMVGMA = '2025-06-30'",
         {s::kBranch1, s::kAirline2, s::kManual2025},
         true},
        {"no manual of airline 3 at kitchen 2 in January 2025",
         "SELECT 1 FROM MANUALCIA WHERE CDFILIAL = ? AND CDCIA = '0003' AND DTINIVGMA <= '2025-01-15' AND "
         "DTFIMVGMA >= '2025-01-15'",
         {s::kBranch2},
         false},
        {"leaves have CDARVPROD = CDPRODUTO",
         "SELECT 1 FROM PRODUTO WHERE CDNVPRODUTO = '4' AND CDARVPROD <> CDPRODUTO",
         {},
         false},
        {"group of level 1",
         "SELECT 1 FROM PRODUTO WHERE CDARVPROD = ? AND CDNVPRODUTO = '1' AND IDTPPRODUTO IS NULL",
         {s::kGroupLevel1},
         true},
        {"group of level 2",
         "SELECT 1 FROM PRODUTO WHERE CDARVPROD = ? AND CDNVPRODUTO = '2' AND IDTPPRODUTO IS NULL",
         {s::kGroupLevel2},
         true},
        {"group of level 3",
         "SELECT 1 FROM PRODUTO WHERE CDARVPROD = ? AND CDNVPRODUTO = '3' AND IDTPPRODUTO IS NULL",
         {s::kGroupLevel3},
         true},
        {"commission product",
         "SELECT 1 FROM PRODUTO WHERE CDPRODUTO = ? AND IDPRODCOMISS IS NOT NULL",
         {s::kProductComissao},
         true},
        {"only one commission product",
         "SELECT 1 FROM PRODUTO WHERE CDPRODUTO <> ? AND IDPRODCOMISS IS NOT NULL",
         {s::kProductComissao},
         false},
        {"yield below 1",
         "SELECT 1 FROM PRODUTO WHERE CDPRODUTO = ? AND VRAPROVEIT = 0.85",
         {s::kItemFileMignon},
         true},
        {"zero-price entries",
         "SELECT 1 FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? AND IDTPMOV = 'E' AND "
         "VRUNITBRU = 0 AND VRUNITLIQ = 0",
         {s::kBranch1, s::kItemZeroPrice},
         true},
        {"priced entries of the zero-price item",
         "SELECT 1 FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? AND "
         "IDTPMOV = 'E' AND VRUNITBRU > 0",
         {s::kBranch1, s::kItemZeroPrice},
         true},
        {"no zero price elsewhere",
         "SELECT 1 FROM MOVESTOQUE WHERE IDTPMOV = 'E' AND VRUNITBRU = 0 AND "
         "NOT (CDFILIAL = ? AND CDPRODUTO = ?)",
         {s::kBranch1, s::kItemZeroPrice},
         false},
        {"net below gross",
         "SELECT 1 FROM MOVESTOQUE WHERE IDTPMOV = 'E' AND VRUNITBRU > 0 AND "
         "NOT (VRUNITLIQ < VRUNITBRU)",
         {},
         false},
        {"issues carry no price",
         "SELECT 1 FROM MOVESTOQUE WHERE IDTPMOV = 'S' AND (VRUNITLIQ IS NOT NULL OR "
         "VRUNITBRU IS NOT NULL)",
         {},
         false},
        {"late item absent before its day",
         "SELECT 1 FROM MOVESTOQUE WHERE CDPRODUTO = ? AND DTMOVIMENTO < ?",
         {s::kItemLateStart, s::kLateStartDay},
         false},
        {"late item enters on its day at kitchen 2",
         "SELECT 1 FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? AND "
         "DTMOVIMENTO = ? AND IDTPMOV = 'E'",
         {s::kBranch2, s::kItemLateStart, s::kLateStartDay},
         true},
        {"kitchen-1-only item absent at kitchen 2",
         "SELECT 1 FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ?",
         {s::kBranch2, s::kItemOnlyBranch1},
         false},
        {"kitchen-1-only item moves at kitchen 1",
         "SELECT 1 FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ?",
         {s::kBranch1, s::kItemOnlyBranch1},
         true},
        {"late recipe uses the late item",
         "SELECT 1 FROM ITRECEITA WHERE CDPRODUTO = ? AND CDCIA = '' AND CDPRODCOMP = ?",
         {s::kRecipeLateStart, s::kItemLateStart},
         true},
        {"kitchen-1 recipe uses the kitchen-1 item",
         "SELECT 1 FROM ITRECEITA WHERE CDPRODUTO = ? AND CDCIA = '' AND "
         "CDPRODCOMP = ?",
         {s::kRecipeOnlyBranch1, s::kItemOnlyBranch1},
         true},
        {"recipe uses Molho Madeira",
         "SELECT 1 FROM ITRECEITA WHERE CDPRODUTO = ? AND CDCIA = '' AND CDPRODCOMP = ?",
         {s::kRecipeWithAirline, s::kRecipeMolhoMadeira},
         true},
        {"Molho Madeira uses Caldo",
         "SELECT 1 FROM ITRECEITA WHERE CDPRODUTO = ? AND CDCIA = '' AND CDPRODCOMP = ?",
         {s::kRecipeMolhoMadeira, s::kRecipeCaldoLegumes},
         true},
        {"Caldo holds items only",
         "SELECT 1 FROM ITRECEITA I JOIN PRODUTO P ON P.CDPRODUTO = I.CDPRODCOMP WHERE "
         "I.CDPRODUTO = ? AND P.IDTPPRODUTO <> 'I'",
         {s::kRecipeCaldoLegumes},
         false},
        {"recipe yields 10",
         "SELECT 1 FROM PRODUTO WHERE CDPRODUTO = ? AND QTRENDIMENTO = 10",
         {s::kRecipeWithAirline},
         true},
        {"every recipe has a standard composition",
         "SELECT 1 FROM PRODUTO P WHERE P.IDTPPRODUTO = 'R' AND NOT EXISTS (SELECT 1 FROM ITRECEITA I WHERE "
         "I.CDPRODUTO = P.CDPRODUTO AND I.CDCIA = '')",
         {},
         false},
        {"other airlines have compositions too",
         "SELECT 1 FROM ITRECEITA WHERE CDCIA NOT IN ('', ?)",
         {s::kAirline1},
         true},
        {"the service is in every manual of type M",
         "SELECT 1 FROM MANUALCIA M WHERE M.IDTPMANUAL = 'M' AND NOT EXISTS (SELECT 1 FROM ITSERVICO I WHERE "
         "I.CDFILIAL = M.CDFILIAL AND I.CDCIA = M.CDCIA AND I.CDMANCIA = M.CDMANCIA AND I.CDSERVICO = ?)",
         {s::kService},
         false},
        {"the service holds the airline recipe under airline 1",
         "SELECT 1 FROM ITSERVICO WHERE CDCIA = ? AND CDSERVICO = ? AND CDPRODCOMP = ?",
         {s::kAirline1, s::kService, s::kRecipeWithAirline},
         true},
        {"every loaded service is in its manual",
         "SELECT 1 FROM SERVICOVOO V WHERE NOT EXISTS (SELECT 1 FROM ITSERVICO I WHERE I.CDFILIAL = "
         "V.CDFILIAL AND "
         "I.CDCIA = V.CDCIA AND I.CDMANCIA = V.CDMANCIA AND I.CDSERVICO = V.CDSERVICO)",
         {},
         false},
        {"services are service products",
         "SELECT 1 FROM ITSERVICO I JOIN PRODUTO P ON P.CDPRODUTO = I.CDSERVICO "
         "WHERE P.IDTPPRODUTO <> 'S'",
         {},
         false},
    };
    // The check is non-fatal, so one run reports every case that fails, each under its own
    // description.
    for (const auto& c : cases)
        EXPECT_EQ(!q(c.sql, c.params).empty(), c.rows) << c.what;

    // DISTINCT keeps NULL as a value of its own, so exactly four rows also means that no product
    // lacks a level. With i from 0 to 3, the expected texts are "1" to "4".
    auto levels = q("SELECT DISTINCT CDNVPRODUTO FROM PRODUTO ORDER BY CDNVPRODUTO");
    // Fatal, because the loop below indexes four rows.
    ASSERT_EQ(levels.rows.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(asText(levels.rows[i][0]), std::to_string(i + 1));
}

// Whole maps are compared, so two compositions with the same components in different quantities
// count as different.
TEST_P(SmallSample, AirlineCompositionsDifferFromTheStandard) {
    for (const char* recipe : {s::kRecipeWithAirline, s::kRecipeMolhoMadeira}) {
        const auto standard = composition(recipe, "");
        const auto airline = composition(recipe, s::kAirline1);
        // An empty map differs from any filled one, so without these two checks a missing
        // composition would pass as a difference.
        ASSERT_FALSE(standard.empty()) << recipe;
        ASSERT_FALSE(airline.empty()) << recipe;
        EXPECT_NE(standard, airline) << recipe;
    }
    // Caldo is the opposite case: it has no composition of its own for airline 1, so the sample
    // also covers a recipe for which only the standard rows exist.
    EXPECT_TRUE(composition(s::kRecipeCaldoLegumes, s::kAirline1).empty());
    // The bigger portion of Filé Mignon for airline 1.
    EXPECT_GT(composition(s::kRecipeWithAirline, s::kAirline1).at(s::kItemFileMignon),
              composition(s::kRecipeWithAirline, "").at(s::kItemFileMignon));
}

// Treats recipes as a graph with an edge from each recipe to every recipe it uses, and searches it
// depth first. The same search measures how deep the nesting goes.
TEST_P(SmallSample, NoCompositionContainsItself) {
    // The query ignores CDCIA, so the standard and all airline compositions are merged into one
    // graph. That is stricter than checking each airline alone: a loop that closes only by mixing
    // two airlines' compositions is also reported. Components that are not recipes are left out by
    // the join, since they cannot lead back to a recipe.
    std::map<std::string, std::set<std::string>> uses;
    for (const auto& row : q("SELECT DISTINCT I.CDPRODUTO, I.CDPRODCOMP FROM ITRECEITA I JOIN PRODUTO P ON "
                             "P.CDPRODUTO = I.CDPRODCOMP WHERE P.IDTPPRODUTO = 'R'")
                               .rows)
        uses[asText(row[0])].insert(asText(row[1]));
    std::map<std::string, int> depth; // recipe levels below a recipe; -1 while being visited
    // Returns the longest chain of recipes below r. Caldo uses no other recipe and gets 0, Molho
    // Madeira uses Caldo and gets at least 1, and the recipe that uses Molho Madeira gets at least
    // 2. It is a std::function because the lambda has to call itself by name.
    std::function<int(const std::string&)> visit = [&](const std::string& r) {
        // emplace inserts -1 only when r is new, so this one call both marks r as being visited
        // and tells whether it was seen before.
        auto [it, fresh] = depth.emplace(r, -1);
        if (!fresh) {
            EXPECT_NE(it->second, -1) << "composition of " << r << " contains itself";
            // Reached for a finished recipe, whose stored depth is reused, and for one still being
            // visited, where -1 is raised to 0 so that the search ends normally after reporting
            // the loop.
            return std::max(it->second, 0);
        }
        int d = 0;
        // For a recipe without sub-recipes, uses[r] adds an empty set to the map while the loop
        // below is iterating over it. That works because inserting into a std::map leaves its
        // iterators and references valid. An unordered_map could rehash and invalidate the loop's
        // iterator.
        for (const auto& sub : uses[r])
            d = std::max(d, visit(sub) + 1);
        // Replaces the -1, which marks r as finished. Later visits then read the depth and do not
        // report a loop.
        return depth[r] = d;
    };
    for (const auto& [recipe, _] : uses)
        visit(recipe);
    // If the recipe were missing from the graph, operator[] would give 0 and the check would fail.
    EXPECT_GE(depth[s::kRecipeWithAirline], 2) << "sub-recipes two deep";
}

// Every chart needs figures: a recipe's cost is known only when every item below it has a cost, and a
// service's only when all its recipes and items do. Apart from the two named exceptions, every item below
// a recipe or a service must be bought at both kitchens from the first day.
TEST_P(SmallSample, RecipesAndServicesAreCostedAtBothKitchensFromTheFirstDay) {
    // Merging all compositions means that an item used by just one airline's version of a recipe
    // must be available as well.
    std::map<std::string, std::set<std::string>> components; // recipe -> components, all compositions
    for (const auto& row : q("SELECT CDPRODUTO, CDPRODCOMP FROM ITRECEITA").rows)
        components[asText(row[0])].insert(asText(row[1]));
    // Only entries (IDTPMOV 'E') count, because an issue does not show that the item was bought.
    // An item that never entered a kitchen has no key at all. The days are text in year-month-day
    // order, so MIN gives the earliest.
    std::map<std::string, std::string> firstEntry; // kitchen + item -> first entry day
    for (const auto& row : q("SELECT CDFILIAL, CDPRODUTO, MIN(DTMOVIMENTO) FROM MOVESTOQUE WHERE IDTPMOV = "
                             "'E' GROUP BY CDFILIAL, "
                             "CDPRODUTO")
                               .rows)
        firstEntry[asText(row[0]) + "/" + asText(row[1])] = asText(row[2]);

    // Collects in out everything at the bottom of p. A product without rows in ITRECEITA is its
    // own leaf, so a plain item yields just itself. There is no visited set: the recursion ends
    // only because compositions contain no loops, the rule NoCompositionContainsItself checks.
    std::function<void(const std::string&, std::set<std::string>&)> items = [&](const std::string& p,
                                                                                std::set<std::string>& out) {
        auto found = components.find(p);
        if (found == components.end()) {
            out.insert(p);
            return;
        }
        for (const auto& c : found->second)
            items(c, out);
    };
    // Lists the "kitchen/item" pairs that keep product from being costed from the first day. An
    // item bought on the first day at kitchen 1 but later at kitchen 2 adds one pair, for kitchen
    // 2. Only the day of the first entry matters here, not its price.
    auto uncosted = [&](const std::string& product) {
        std::set<std::string> leaves;
        items(product, leaves);
        std::vector<std::string> missing;
        for (const char* kitchen : {s::kBranch1, s::kBranch2})
            for (const auto& item : leaves) {
                // Both a missing key and a later first day count as lacking: one means the item
                // was never bought at that kitchen, the other that early days have no cost.
                auto day = firstEntry.find(std::string(kitchen) + "/" + item);
                if (day == firstEntry.end() || day->second != s::kFirstDay)
                    missing.push_back(std::string(kitchen) + "/" + item);
            }
        return missing;
    };

    // The two exceptions must really lack something, so this also fails if the late item or the
    // kitchen-1-only item is by mistake bought everywhere from the start.
    for (const auto& [recipe, _] : components) {
        const auto missing = uncosted(recipe);
        if (recipe == s::kRecipeLateStart || recipe == s::kRecipeOnlyBranch1)
            EXPECT_FALSE(missing.empty()) << recipe;
        else
            EXPECT_TRUE(missing.empty()) << recipe << " lacks " << missing.front();
    }
    // Service components may be recipes or plain items, and uncosted handles both. There are no
    // exceptions here, so neither of the two exceptional recipes may be put into a service.
    for (const auto& row : q("SELECT DISTINCT CDPRODCOMP FROM ITSERVICO").rows) {
        const auto missing = uncosted(asText(row[0]));
        // missing.front() is evaluated only when the check fails, because the macro skips the
        // streamed text on success. The vector is then not empty, so the call is valid.
        EXPECT_TRUE(missing.empty()) << "service component " << asText(row[0]) << " lacks "
                                     << missing.front();
    }
}

// Replays the item's movements at kitchen 1 and keeps a running balance, then looks at it on the
// issue day, on the entry day and on the days outside that window.
TEST_P(SmallSample, NegativeStockIsBroughtBackByAnEntry) {
    // NRSEQUENCIA orders movements within a day. Without it the balance after each row would
    // depend on the order in which the backend happens to return them.
    auto r =
        q("SELECT DTMOVIMENTO, IDTPMOV, QTMOVIMENTO FROM MOVESTOQUE WHERE CDFILIAL = ? AND CDPRODUTO = ? "
          "ORDER BY DTMOVIMENTO, NRSEQUENCIA",
          {s::kBranch1, s::kItemNegativeStock});
    // The zero start values make missing days fail: with no movement on the issue or the entry
    // day, the strict comparisons at the end see 0.
    double stock = 0, afterIssue = 0, afterEntry = 0, lowestElsewhere = 0;
    for (const auto& row : r.rows) {
        const std::string day = asText(row[0]);
        stock += (asText(row[1]) == "E" ? 1 : -1) * asDouble(row[2]);
        // Every movement of the issue day overwrites afterIssue, so it ends as the balance after
        // the last one. On the entry day only entries are recorded, so an issue later that day
        // does not change afterEntry. Days strictly between the two are left out of
        // lowestElsewhere, because the stock may be negative there.
        if (day == s::kNegativeStockIssueDay)
            afterIssue = stock;
        else if (day == s::kNegativeStockEntryDay && asText(row[1]) == "E")
            afterEntry = stock;
        else if (day > s::kNegativeStockEntryDay || day < s::kNegativeStockIssueDay)
            lowestElsewhere = std::min(lowestElsewhere, stock);
        // Both ends are exclusive. The comparison is between text dates in year-month-day form,
        // whose alphabetical order is also their order in time.
        if (day > "2025-03-01" && day < s::kNegativeStockEntryDay) {
            EXPECT_NE(asText(row[1]), "E") << "no entry in the stock-out window, " << day;
        }
    }
    EXPECT_LT(afterIssue, 0);
    EXPECT_GT(afterEntry, 0);
    // The small tolerance absorbs rounding from adding and subtracting many doubles, where a
    // balance of zero can come out slightly negative.
    EXPECT_GE(lowestElsewhere, -1e-6) << "the sample's other days keep stock at or above zero";
}

// The second leg starts at BSB, where the first one ends, so the flight is a connected route. The
// airport check at the end gives the limit for leg names: 30 characters, 3 for the separator and
// 30 more make 63.
TEST_P(SmallSample, NamedFlightHasItsLegsAndLoads) {
    auto legs = q("SELECT CDTRECHO, SGORG, SGDES FROM TRECHO WHERE CDFILIAL = ? AND CDCIA = ? AND NRVOO = ? "
                  "ORDER BY CDTRECHO",
                  {s::kBranch1, s::kAirline1, s::kFlight});
    ASSERT_EQ(legs.rows.size(), 2u);
    // The cells are built as std::string so that text is compared with text.
    EXPECT_EQ(legs.rows[0], (Row{std::string(s::kLeg1), std::string("GRU"), std::string("BSB")}));
    EXPECT_EQ(legs.rows[1], (Row{std::string(s::kLeg2), std::string("BSB"), std::string("MAO")}));
    // Two legs and two manuals give four combinations. Each must have exactly one load of the
    // named service, so both a missing row and a duplicate fail.
    for (const char* leg : {s::kLeg1, s::kLeg2}) {
        for (const char* manual : {s::kManual2025, s::kManual2026}) {
            EXPECT_EQ(
                count("SELECT count(*) FROM SERVICOVOO WHERE CDFILIAL = ? AND CDCIA = ? AND NRVOO = ? AND "
                      "CDTRECHO = ? AND CDMANCIA = ? AND CDSERVICO = ? AND QTSERVICO > 0",
                      {s::kBranch1, s::kAirline1, s::kFlight, leg, manual, s::kService}),
                1)
                << leg << " " << manual;
        }
    }
    // Leg names fit the client's TRECHO field: origin - destination within 63 characters.
    EXPECT_EQ(count("SELECT count(*) FROM AEROPORTO WHERE length(NMAEROPORTO) > 30"), 0);
}

// The lambda uses the backend name as the test name suffix, so names from backends() must be
// unique and made of characters that GoogleTest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Backends, SmallSample, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

} // namespace
