// Rows read in place (Database::forEachRow, RowView) and list parameters (db/Lists.h) on every backend
// available here: the typed accessors agree with query() to the last bit and refuse the wrong kinds; a list
// of any length, and of codes holding quotes or other awkward text, matches exactly its elements.

#include "db/Database.h"
#include "db/Lists.h"

#include "tests/support/SampleDatabase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <set>

using namespace evolcusto::db;

namespace {

class RowsAndListsTest : public ::testing::TestWithParam<std::string> {
protected:
    testsupport::SampleDatabase m_sample{GetParam(), "none"};
    std::unique_ptr<Database> m_db = Database::open(m_sample.location());

    void addProduct(const std::string& code, const std::string& name) {
        m_db->execute("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, CDNVPRODUTO, NMPRODUTO, IDTPPRODUTO) "
                      "VALUES (?, ?, '4', ?, 'I')",
                      {code, code, name});
    }

    // The codes of PRODUTO that the list finds, through the same kind of statement the cost reads use.
    std::multiset<std::string> found(const std::vector<std::string>& codes) {
        const std::string sql = "SELECT P.CDPRODUTO FROM (" + listRows(m_db->dialect(), 1) + ") K" +
                                lookupJoin(m_db->dialect(), "PRODUTO", "P", "P.CDPRODUTO = K.c0");
        std::multiset<std::string> out;
        m_db->forEachRow(sql, {textList(codes)}, [&](const RowView& row) { out.emplace(row.text(0)); });
        return out;
    }
};

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Every cell through forEachRow reads as query() reads it: same kind, same text, the same double bit for
// bit (NUMERIC parsed on PostgreSQL, REAL on SQLite), and the accessors of the other kinds refuse it.
TEST_P(RowsAndListsTest, RowsReadInPlaceAgreeWithQueryCellByCell) {
    m_db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Cozinha')");
    addProduct("1010010001", "Filé");
    const Params movements[] = {
        {"2025-03-04", std::int64_t{1}, "E", 12.5, 30.1234, 35.5},
        {"2025-03-05", std::int64_t{2}, "E", 0.1, 0.000001, 123456789012.123456},
        {"2025-03-06", std::int64_t{2147483647}, "S", 3.0, Value{}, Value{}},
    };
    for (const Params& m : movements) {
        Params p{"0001", "1010010001"};
        p.insert(p.end(), m.begin(), m.end());
        m_db->execute("INSERT INTO MOVESTOQUE (CDFILIAL, CDPRODUTO, DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, "
                      "QTMOVIMENTO, VRUNITLIQ, VRUNITBRU) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      p);
    }
    // Computed figures are kept as doubles: values with no short decimal form must come back exactly.
    const double figures[] = {0.1 + 0.2, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -2.5e-7};
    for (std::size_t i = 0; i < std::size(figures); ++i)
        m_db->execute("INSERT INTO CUSTOREC (NRSESSAO, CDFILIAL, CDPRODUTO, DTCUSTOAP, VRCUSTOMEDLIQ) "
                      "VALUES ('s', '0001', '1010010001', ?, ?)",
                      {"2025-01-0" + std::to_string(i + 1), figures[i]});

    const char* const statements[] = {
        "SELECT CDPRODUTO, DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, QTMOVIMENTO, VRUNITLIQ, VRUNITBRU, "
        "count(*) OVER () FROM MOVESTOQUE ORDER BY DTMOVIMENTO",
        "SELECT DTCUSTOAP, VRCUSTOMEDLIQ, VRCUSTOCOMLIQ FROM CUSTOREC ORDER BY DTCUSTOAP",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        const Result expected = m_db->query(sql);
        std::size_t rowIndex = 0;
        m_db->forEachRow(sql, {}, [&](const RowView& row) {
            ASSERT_LT(rowIndex, expected.rows.size());
            const Row& want = expected.rows[rowIndex++];
            ASSERT_EQ(row.size(), static_cast<int>(want.size()));
            for (int c = 0; c < row.size(); ++c) {
                SCOPED_TRACE("row " + std::to_string(rowIndex) + " column " + std::to_string(c));
                const Value& v = want[static_cast<std::size_t>(c)];
                EXPECT_EQ(row.isNull(c), isNull(v));
                if (isNull(v)) {
                    EXPECT_THROW(row.text(c), Error);
                    EXPECT_THROW(row.number(c), Error);
                    EXPECT_THROW(row.integer(c), Error);
                    EXPECT_EQ(row.numberOr(c, 7.0), 7.0);
                    EXPECT_EQ(row.textOr(c, "x"), "x");
                } else if (const auto* s = std::get_if<std::string>(&v)) {
                    EXPECT_EQ(row.text(c), *s);
                    EXPECT_THROW(row.number(c), Error);
                    EXPECT_THROW(row.integer(c), Error);
                } else if (const auto* d = std::get_if<double>(&v)) {
                    EXPECT_TRUE(sameBits(row.number(c), *d)) << row.number(c) << " vs " << *d;
                    EXPECT_THROW(row.text(c), Error);
                    EXPECT_THROW(row.integer(c), Error);
                } else {
                    EXPECT_EQ(row.integer(c), std::get<std::int64_t>(v));
                    EXPECT_EQ(row.number(c), static_cast<double>(std::get<std::int64_t>(v)));
                    EXPECT_THROW(row.text(c), Error);
                }
            }
            EXPECT_THROW(row.isNull(row.size()), Error);
            EXPECT_THROW(row.text(-1), Error);
        });
        EXPECT_EQ(rowIndex, expected.rows.size());
    }
    // The figures themselves, not only agreement: a parse that lost bits on both paths would agree too.
    std::vector<double> read;
    m_db->forEachRow("SELECT VRCUSTOMEDLIQ FROM CUSTOREC ORDER BY DTCUSTOAP", {},
                     [&](const RowView& row) { read.push_back(row.number(0)); });
    ASSERT_EQ(read.size(), std::size(figures));
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_TRUE(sameBits(read[i], figures[i])) << read[i];
}

// A callback that throws stops the read; the statement stays usable and the next call reads every row.
TEST_P(RowsAndListsTest, ACallbackThatThrowsLeavesTheStatementReusable) {
    for (const char* code : {"A1", "A2", "A3"})
        addProduct(code, code);
    const std::string sql = "SELECT CDPRODUTO FROM PRODUTO WHERE CDPRODUTO LIKE ? ORDER BY CDPRODUTO";
    int seen = 0;
    EXPECT_THROW(m_db->forEachRow(sql, {"A%"},
                                  [&](const RowView&) {
                                      ++seen;
                                      throw std::runtime_error("stop");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(seen, 1);
    std::vector<std::string> codes;
    m_db->forEachRow(sql, {"A%"}, [&](const RowView& row) { codes.emplace_back(row.text(0)); });
    EXPECT_EQ(codes, (std::vector<std::string>{"A1", "A2", "A3"}));
    EXPECT_THROW(m_db->forEachRow("SELECT * FROM NAOEXISTE", {}, [](const RowView&) {}), Error);
    EXPECT_THROW(m_db->forEachRow(sql, {}, [](const RowView&) {}), Error) << "parameter count checked";
}

// One statement text for any number of codes; each code is data, matched exactly, whatever it holds.
TEST_P(RowsAndListsTest, ListParametersMatchExactlyTheirElements) {
    const std::vector<std::string> awkward = {
        "a'b",         // a quote ends an SQL literal
        "x\"y",        // a double quote ends a JSON string
        "c:\\d",       // a backslash escapes in JSON
        "é-ç",         // UTF-8
        "t\tn\n",      // control characters
        "' OR 1=1--",  // what an injection looks like
        "[\"1\"]",     // what a list looks like
        "",            // the empty code
    };
    addProduct("1010010001", "Filé");
    addProduct("1010010002", "Alcatra");
    for (const std::string& code : awkward)
        addProduct(code, "?");

    const std::vector<std::string> none;
    EXPECT_TRUE(found(none).empty());
    EXPECT_EQ(found({"1010010001"}), (std::multiset<std::string>{"1010010001"}));
    EXPECT_TRUE(found({"1010010003"}).empty());
    EXPECT_TRUE(found({"101001000"}).empty()) << "no prefix match";
    EXPECT_TRUE(found({"1010010001 "}).empty()) << "no padding";
    for (const std::string& code : awkward)
        EXPECT_EQ(found({code}), (std::multiset<std::string>{code})) << code;
    std::vector<std::string> many = awkward;
    many.push_back("1010010002");
    many.push_back("nada");
    std::multiset<std::string> want(awkward.begin(), awkward.end());
    want.insert("1010010002");
    EXPECT_EQ(found(many), want);

    // Tuples: each element's columns in order, matched as a whole.
    const std::string sql = "SELECT P.CDPRODUTO, K.c1 FROM (" + listRows(m_db->dialect(), 2) + ") K" +
                            lookupJoin(m_db->dialect(), "PRODUTO", "P", "P.CDPRODUTO = K.c0 AND P.NMPRODUTO = K.c1");
    std::set<std::pair<std::string, std::string>> pairs;
    m_db->forEachRow(sql,
                     {tupleList({{"1010010001", "Filé"}, {"1010010002", "Filé"}, {"a'b", "?"}, {"x\"y", ""}})},
                     [&](const RowView& row) { pairs.emplace(row.text(0), row.text(1)); });
    EXPECT_EQ(pairs, (std::set<std::pair<std::string, std::string>>{{"1010010001", "Filé"}, {"a'b", "?"}}));
    EXPECT_EQ(textList({"a\"", "\x01"}), "[\"a\\\"\",\"\\u0001\"]");
}

INSTANTIATE_TEST_SUITE_P(Backends, RowsAndListsTest, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

} // namespace
