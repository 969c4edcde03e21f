// The database layer on every backend available here: the schema's keys and checks, typed values,
// placeholders, prepared statements and transactions.

#include "db/Database.h"
#include "db/Placeholders.h"
#include "db/Schema.h"

#include "tests/support/SampleDatabase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <thread>

using namespace evolcusto::db;

namespace {

// Runs the same checks against each backend name that testsupport::backends() gives, so a test may
// branch on dialect() but has to hold on them all. GoogleTest builds a new fixture for each test,
// so each starts from its own sample database holding the schema and the pictures but no branch,
// product or movement. Tests call addBranchAndProduct() first, then addMovement(), because
// movements refer to both; count() then shows what was really stored. Later tests build on this
// with prepared statements, reads sent ahead, runs over parameter sets and several connections at
// once.
class DatabaseTest : public ::testing::TestWithParam<std::string> {
protected:
    // The schema and the code pictures only: each test adds the rows it needs.
    testsupport::SampleDatabase m_sample{GetParam(), "none"};
    // Must stay declared after m_sample: its initializer asks the sample for its location, and the
    // reverse order of destruction closes the connection before the sample goes.
    std::unique_ptr<Database> m_db = Database::open(m_sample.location());

    // Gives the single branch 0001 and the single product 1010010001 that the tests' rows point
    // to. Several tests count on there being exactly one of each, for example when an UPDATE
    // without WHERE has to report 1 row.
    void addBranchAndProduct() {
        m_db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)", {"0001", "Cozinha Teste"});
        m_db->execute(
            "INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, CDNVPRODUTO, NMPRODUTO, SGUNIDADE, IDTPPRODUTO, "
            "VRAPROVEIT) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {"1010010001", "1010010001", "4", "Filé Mignon Pct 1 kg", "KG", "I", 0.85});
    }
    // Takes the eight values in the order of the column list. Integers are passed as std::int64_t
    // and a missing value as Value{}, which is stored as NULL. A row the schema refuses comes out
    // as Error, which the callers rely on.
    void addMovement(const Params& p) {
        m_db->execute(
            "INSERT INTO MOVESTOQUE (CDFILIAL, CDPRODUTO, DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, QTMOVIMENTO, "
            "VRUNITLIQ, VRUNITBRU) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            p);
    }
    // The table name is joined into the SQL because a placeholder can stand for a value but not
    // for an identifier, so pass only names written in the test.
    std::int64_t count(const std::string& table) {
        return asInt(m_db->query("SELECT count(*) FROM " + table).rows.at(0).at(0));
    }
};

TEST_P(DatabaseTest, SchemaHasEveryTableAndThePictures) {
    // WHERE 1 = 0 makes the backend resolve the table while returning no rows, so a missing table
    // throws and an empty one passes.
    for (const auto& table : schemaTables())
        EXPECT_NO_THROW(m_db->query("SELECT * FROM " + table + " WHERE 1 = 0")) << table;
    auto r = m_db->query("SELECT TPPICTURE, DSPICTURE FROM PICTCODIGO ORDER BY TPPICTURE");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(asInt(r.rows[0][0]), 0);
    EXPECT_EQ(asText(r.rows[0][1]), "9.99.999.9999");
    EXPECT_EQ(asInt(r.rows[1][0]), 6);
    EXPECT_EQ(asText(r.rows[1][1]), "9.99.999.9999");
}

// Reads values with std::get where the type matters: it throws if the variant holds another
// alternative, so a number that came back as text would fail here even if it looked the same.
TEST_P(DatabaseTest, ValuesComeBackTypedTheSameWayOnEveryBackend) {
    addBranchAndProduct();
    addMovement({"0001", "1010010001", "2025-03-04", std::int64_t{2}, "E", 12.5, 30.1234, 35.5});
    // The later date puts this row at index 1 under ORDER BY DTMOVIMENTO, although its sequence,
    // 1, is lower than the other row's 2.
    addMovement({"0001", "1010010001", "2025-03-05", std::int64_t{1}, "S", 2.0, Value{}, Value{}});

    auto r = m_db->query("SELECT CDPRODUTO, DTMOVIMENTO, NRSEQUENCIA, QTMOVIMENTO, VRUNITLIQ, VRUNITBRU "
                         "FROM MOVESTOQUE ORDER BY DTMOVIMENTO");
    ASSERT_EQ(r.rows.size(), 2u);
    const auto& e = r.rows[0];
    // The lower-case name finds the column too. PostgreSQL folds unquoted names to lower case, so
    // the lookup has to ignore case for one spelling to work on both backends.
    EXPECT_EQ(std::get<std::string>(e[r.column("cdproduto")]), "1010010001");
    EXPECT_EQ(std::get<std::string>(e[r.column("DTMOVIMENTO")]), "2025-03-04");
    EXPECT_EQ(std::get<std::int64_t>(e[r.column("NRSEQUENCIA")]), 2);
    EXPECT_EQ(std::get<double>(e[r.column("QTMOVIMENTO")]), 12.5);
    EXPECT_EQ(std::get<double>(e[r.column("VRUNITLIQ")]), 30.1234);
    EXPECT_EQ(std::get<double>(e[r.column("VRUNITBRU")]), 35.5);
    EXPECT_TRUE(isNull(r.rows[1][r.column("VRUNITLIQ")]));
    // A whole number stored in a decimal column still reads as a double.
    EXPECT_EQ(std::get<double>(r.rows[1][r.column("QTMOVIMENTO")]), 2.0);

    // An aggregate has no declared column type to go by in SQLite, yet it must give the same types
    // as a plain column: the count an integer, the sum 12.5 + 2.0 = 14.5 a double, the earliest
    // date ISO text.
    auto agg = m_db->query("SELECT count(*), SUM(QTMOVIMENTO), MIN(DTMOVIMENTO) FROM MOVESTOQUE");
    EXPECT_EQ(std::get<std::int64_t>(agg.rows[0][0]), 2);
    EXPECT_EQ(std::get<double>(agg.rows[0][1]), 14.5);
    EXPECT_EQ(std::get<std::string>(agg.rows[0][2]), "2025-03-04");
    EXPECT_THROW(r.column("NAOEXISTE"), Error);
}

TEST_P(DatabaseTest, PlaceholdersBindInOrderAndSkipQuotedText) {
    addBranchAndProduct();
    // Four values bind to the four unquoted marks: "segundo" to P, the code to CDPRODUTO, the
    // third to SGUNIDADE and "T" to the last. That "T" makes the OR true whatever the third is, so
    // a shift of one place caused by the quoted '?' would lose the row.
    auto r = m_db->query("SELECT NMPRODUTO, '?' AS Q, ? AS P FROM PRODUTO WHERE CDPRODUTO = ? AND "
                         "(SGUNIDADE = ? OR ? = 'T')",
                         {"segundo", "1010010001", "", "T"});
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(asText(r.rows[0][0]), "Filé Mignon Pct 1 kg");
    EXPECT_EQ(asText(r.rows[0][1]), "?");
    EXPECT_EQ(asText(r.rows[0][2]), "segundo");
    // Caller text is data, never SQL.
    EXPECT_TRUE(m_db->query("SELECT 1 FROM PRODUTO WHERE CDPRODUTO = ?", {"x' OR '1'='1"}).empty());
    // A parameter count that differs from the number of placeholders is an Error both ways, one
    // too few here and one too many below.
    EXPECT_THROW(m_db->query("SELECT ? FROM PRODUTO", {}), Error);
    EXPECT_THROW(m_db->query("SELECT 1 FROM PRODUTO", {"a"}), Error);
}

TEST_P(DatabaseTest, KeysAndChecksRejectBadRows) {
    addBranchAndProduct();
    // The one good row; the first case below repeats its key, and the count at the end expects it
    // alone.
    addMovement({"0001", "1010010001", "2025-03-04", std::int64_t{1}, "E", 1.0, 1.0, 2.0});
    struct Case {
        const char* what;
        Params row;
    };
    // The wrong movement kind and the missing quantity use sequences 2 and 4, so that it is not
    // the key of the stored row that refuses them.
    const Case cases[] = {
        {"same key twice", {"0001", "1010010001", "2025-03-04", std::int64_t{1}, "E", 1.0, 1.0, 2.0}},
        {"unknown product", {"0001", "9999999999", "2025-03-04", std::int64_t{1}, "E", 1.0, 1.0, 2.0}},
        {"unknown branch", {"0009", "1010010001", "2025-03-04", std::int64_t{1}, "E", 1.0, 1.0, 2.0}},
        {"movement kind", {"0001", "1010010001", "2025-03-04", std::int64_t{2}, "X", 1.0, 1.0, 2.0}},
        {"impossible date", {"0001", "1010010001", "2025-02-30", std::int64_t{1}, "E", 1.0, 1.0, 2.0}},
        {"not a date", {"0001", "1010010001", "04/03/2025", std::int64_t{1}, "E", 1.0, 1.0, 2.0}},
        {"branch code too wide", {"00001", "1010010001", "2025-03-04", std::int64_t{3}, "E", 1.0, 1.0, 2.0}},
        {"missing quantity", {"0001", "1010010001", "2025-03-04", std::int64_t{4}, "E", Value{}, 1.0, 2.0}},
    };
    for (const auto& c : cases)
        EXPECT_THROW(addMovement(c.row), Error) << c.what;
    // Still 1: none of the refused inserts left a row behind.
    EXPECT_EQ(count("MOVESTOQUE"), 1);
    EXPECT_THROW(m_db->execute("UPDATE PRODUTO SET VRAPROVEIT = ?", {1.5}), Error) << "yield above 1";
    EXPECT_THROW(m_db->execute("INSERT INTO COMPANHIA (CDCIA, SGCIA, NMCIA) VALUES ('0001', 'ASU', 'A'), "
                               "('0002', 'ASU', 'B')"),
                 Error)
        << "SGCIA is unique";
}

TEST_P(DatabaseTest, ErrorsCarryTheBackendMessage) {
    try {
        // SQLite and PostgreSQL word this differently, but both messages hold "syntax error"; for
        // PostgreSQL that needs a server whose messages are in English.
        m_db->query("SELEC 1");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
    }
}

TEST_P(DatabaseTest, TransactionsCommitOrRollBack) {
    addBranchAndProduct();
    {
        Transaction tx(*m_db);
        addMovement({"0001", "1010010001", "2025-01-01", std::int64_t{1}, "E", 1.0, 1.0, 2.0});
        // no commit: rolled back when tx goes
    }
    // Counted after the block, since the rollback happens in the destructor of tx.
    EXPECT_EQ(count("MOVESTOQUE"), 0);
    {
        Transaction tx(*m_db);
        addMovement({"0001", "1010010001", "2025-01-01", std::int64_t{1}, "E", 1.0, 1.0, 2.0});
        tx.commit();
    }
    EXPECT_EQ(count("MOVESTOQUE"), 1);
    // A failure inside a transaction leaves nothing of it behind.
    EXPECT_THROW(
        {
            Transaction tx(*m_db);
            addMovement({"0001", "1010010001", "2025-01-02", std::int64_t{1}, "E", 1.0, 1.0, 2.0});
            addMovement({"0001", "1010010001", "2025-01-02", std::int64_t{1}, "E", 1.0, 1.0, 2.0});
            tx.commit();
        },
        Error);
    EXPECT_EQ(count("MOVESTOQUE"), 1);
    // Nor does committing after a failed statement: all or nothing on both backends.
    {
        Transaction tx(*m_db);
        addMovement({"0001", "1010010001", "2025-01-03", std::int64_t{1}, "E", 1.0, 1.0, 2.0});
        EXPECT_THROW(addMovement({"0001", "9999999999", "2025-01-03", std::int64_t{1}, "E", 1.0, 1.0, 2.0}),
                     Error);
        // Left to themselves the backends differ here: PostgreSQL marks the transaction as failed
        // and turns COMMIT into a rollback, while SQLite would keep the first row. The commit has
        // to throw on both, and the count after the block shows that the good row went too.
        EXPECT_THROW(tx.commit(), Error);
    }
    EXPECT_EQ(count("MOVESTOQUE"), 1);
    // Uses begin() and commit() directly to show that the refused commit left no transaction open;
    // the count becomes the earlier 1 plus this row.
    m_db->begin();
    addMovement({"0001", "1010010001", "2025-01-04", std::int64_t{1}, "E", 1.0, 1.0, 2.0});
    m_db->commit();
    EXPECT_EQ(count("MOVESTOQUE"), 2) << "the connection is usable after the refused commit";
}

TEST_P(DatabaseTest, PreparedStatementsRunManyTimes) {
    addBranchAndProduct();
    Transaction tx(*m_db);
    auto insert =
        m_db->prepare("INSERT INTO MOVESTOQUE (CDFILIAL, CDPRODUTO, DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, "
                      "QTMOVIMENTO) VALUES (?, ?, ?, ?, 'S', ?)");
    // Sequence and quantity both run from 1 to 50, which makes the sums below easy to check; run()
    // returns the number of rows affected.
    for (int i = 1; i <= 50; ++i)
        EXPECT_EQ(insert->run({"0001", "1010010001", "2025-01-01", std::int64_t{i}, static_cast<double>(i)}),
                  1);
    tx.commit();
    // The statement outlives the transaction it was prepared in. Sequence 1 is already stored for
    // that day, so the key refuses it.
    EXPECT_THROW(insert->run({"0001", "1010010001", "2025-01-01", std::int64_t{1}, 1.0}), Error);
    auto select = m_db->prepare("SELECT SUM(QTMOVIMENTO) FROM MOVESTOQUE WHERE NRSEQUENCIA <= ?");
    // 10 * 11 / 2 = 55 and, below, 50 * 51 / 2 = 1275. Had the refused insert been stored, both
    // sums would be 1 higher.
    EXPECT_EQ(asDouble(select->query({std::int64_t{10}}).rows[0][0]), 55.0);
    EXPECT_EQ(asDouble(select->query({std::int64_t{50}}).rows[0][0]), 1275.0);
    // Sequences 41 to 50 go, so 10 rows.
    EXPECT_EQ(m_db->execute("DELETE FROM MOVESTOQUE WHERE NRSEQUENCIA > ?", {std::int64_t{40}}), 10);
}

// A read sent ahead travels with the next statement (PostgreSQL's pipeline): both answer as if run one by
// one, and whichever way the next use of the connection goes, the read's rows are there.
TEST_P(DatabaseTest, ReadsSentAheadAnswerWithWhateverComesNext) {
    addBranchAndProduct();
    addMovement({"0001", "1010010001", "2025-01-02", std::int64_t{1}, "E", 4.0, 2.5, 3.0});
    const char* const name = "SELECT NMPRODUTO FROM PRODUTO WHERE CDPRODUTO = ?";
    const auto nameOf = [](PendingResult& p) { return asText(p.get().rows.at(0).at(0)); };
    // The order of the entries matters: the read and the row-by-row sum expect one movement of
    // 4.0, so they have to come before the transaction, which adds a second.
    const struct {
        const char* what;
        std::function<void()> next;
    } nexts[] = {
        {"nothing", [] {}},
        {"a read", [&] { EXPECT_EQ(count("MOVESTOQUE"), 1); }},
        {"rows one by one",
         [&] {
             double total = 0;
             m_db->forEachRow("SELECT QTMOVIMENTO FROM MOVESTOQUE WHERE CDFILIAL = ?", {"0001"},
                              [&](const RowView& row) { total += row.number(0); });
             EXPECT_EQ(total, 4.0);
         }},
        {"a write", [&] { EXPECT_EQ(m_db->execute("UPDATE FILIAL SET NMFILIAL = ?", {"Outra"}), 1); }},
        {"a statement never prepared before",
         [&] { EXPECT_EQ(asInt(m_db->query("SELECT 41 + 1").rows.at(0).at(0)), 42); }},
        {"a transaction", [&] {
             Transaction tx(*m_db);
             addMovement({"0001", "1010010001", "2025-01-03", std::int64_t{1}, "S", 1.0, Value{}, Value{}});
             tx.commit();
         }},
    };
    for (const auto& n : nexts) {
        SCOPED_TRACE(n.what);
        // Both reads are outstanding when next() uses the connection. In the "nothing" case no
        // statement follows, so get() itself has to bring the answers in.
        PendingResult first = m_db->queryAhead(name, {"1010010001"});
        PendingResult second = m_db->queryAhead("SELECT count(*) FROM FILIAL");
        n.next();
        EXPECT_EQ(nameOf(first), "Filé Mignon Pct 1 kg");
        // The result is kept after the first get(), so asking again gives the same rows.
        EXPECT_EQ(nameOf(first), "Filé Mignon Pct 1 kg") << "asked twice";
        EXPECT_EQ(asInt(second.get().rows.at(0).at(0)), 1);
    }
    // The write and the transaction took effect although reads were outstanding when they ran.
    EXPECT_EQ(asText(m_db->query("SELECT NMFILIAL FROM FILIAL").rows.at(0).at(0)), "Outra");
    EXPECT_EQ(count("MOVESTOQUE"), 2);
}

// A read sent ahead that fails says so when its rows are asked for, and only then: the statements after it
// run as if it had never been sent, and so do the reads sent ahead after it.
TEST_P(DatabaseTest, AFailedReadSentAheadFailsAloneAndLate) {
    addBranchAndProduct();
    // Fails only when run: the absolute value of the smallest 64-bit integer does not fit in one.
    const char* const overflow =
        m_db->dialect() == Dialect::SQLite ? "SELECT abs(?)" : "SELECT abs(CAST(? AS bigint))";
    const Value smallest = std::numeric_limits<std::int64_t>::min();
    for (const bool thenWrite : {false, true}) {
        SCOPED_TRACE(thenWrite ? "then a write" : "then a read");
        // The failing read goes first on purpose: in a PostgreSQL pipeline an error makes the
        // server skip what follows up to the next sync point, so the read after it and the next
        // statement would be lost if they were not kept apart from it.
        PendingResult failing = m_db->queryAhead(overflow, {smallest});
        PendingResult after = m_db->queryAhead("SELECT count(*) FROM PRODUTO");
        if (thenWrite)
            EXPECT_EQ(m_db->execute("UPDATE FILIAL SET NMFILIAL = ?", {"Outra"}), 1);
        else
            EXPECT_EQ(count("FILIAL"), 1);
        try {
            failing.get();
            ADD_FAILURE() << "the failed read gave rows";
        } catch (const Error& e) {
            // The error has to be the overflow itself: SQLite speaks of an integer overflow,
            // PostgreSQL of a bigint out of range.
            EXPECT_NE(std::string(e.what()).find(m_db->dialect() == Dialect::SQLite ? "overflow" : "range"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(asInt(after.get().rows.at(0).at(0)), 1);
        EXPECT_EQ(count("PRODUTO"), 1) << "the connection is usable after it";
    }
    EXPECT_EQ(asText(m_db->query("SELECT NMFILIAL FROM FILIAL").rows.at(0).at(0)), "Outra");
}

// One statement run once per parameter set (PostgreSQL pipelines them): every set's rows, in the sets'
// order; a failure of any set, or of the row callback, is thrown once the rest is read out, and the
// connection goes on.
TEST_P(DatabaseTest, AStatementRunOncePerSetGivesEverySetsRowsInOrder) {
    addBranchAndProduct();
    for (int i = 1; i <= 6; ++i)
        addMovement({"0001", "1010010001", "2025-01-0" + std::to_string(i), std::int64_t{1}, "E",
                     static_cast<double>(i), 1.0, 1.0});
    const char* const between = "SELECT QTMOVIMENTO FROM MOVESTOQUE WHERE QTMOVIMENTO BETWEEN ? AND ? "
                                "ORDER BY QTMOVIMENTO";
    // Against quantities 1 to 6 the sets give 5, 6, then 1, 2, then nothing for 9 to 9, then 3.
    // They are not in ascending order, so rows sorted or mixed across sets would show, and the
    // empty set must not end the run.
    const std::vector<Params> sets{{5.0, 6.0}, {1.0, 2.0}, {9.0, 9.0}, {3.0, 3.0}};
    const std::vector<double> expected{5, 6, 1, 2, 3};
    const auto read = [&](const std::vector<Params>& s) {
        std::vector<double> seen;
        m_db->forEachRowOfEach(between, s, [&](const RowView& row) { seen.push_back(row.number(0)); });
        return seen;
    };
    EXPECT_EQ(read(sets), expected);
    {
        SCOPED_TRACE("after a read sent ahead, and one that fails");
        PendingResult ahead = m_db->queryAhead("SELECT count(*) FROM FILIAL");
        // The read sent ahead is still outstanding here; its row must neither reach this callback
        // nor be lost to the get() below.
        EXPECT_EQ(read(sets), expected);
        EXPECT_EQ(asInt(ahead.get().rows.at(0).at(0)), 1);
        const char* const overflow =
            m_db->dialect() == Dialect::SQLite ? "SELECT abs(?)" : "SELECT abs(CAST(? AS bigint))";
        PendingResult failing = m_db->queryAhead(overflow, {Value{std::numeric_limits<std::int64_t>::min()}});
        // The outstanding failure must not surface in this call; it waits for its own get().
        EXPECT_EQ(read(sets), expected);
        EXPECT_THROW(failing.get(), Error);
    }
    {
        SCOPED_TRACE("a set that fails");
        const char* const divided = m_db->dialect() == Dialect::SQLite
                                        ? "SELECT abs(?) FROM FILIAL"
                                        : "SELECT abs(CAST(? AS bigint)) FROM FILIAL";
        // FILIAL holds one row, so each set that works gives one value. The first gives 2 and the
        // second overflows; only the first value is checked, which leaves open whether the third
        // set's row is still delivered.
        std::vector<std::int64_t> seen;
        EXPECT_THROW(m_db->forEachRowOfEach(divided,
                                            {{Value{std::int64_t{-2}}}, {Value{std::numeric_limits<std::int64_t>::min()}},
                                             {Value{std::int64_t{-3}}}},
                                            [&](const RowView& row) { seen.push_back(row.integer(0)); }),
                     Error);
        EXPECT_EQ(seen.front(), 2);
        EXPECT_EQ(read(sets), expected) << "the connection goes on";
    }
    {
        SCOPED_TRACE("a row callback that throws");
        int calls = 0;
        // The second call is the row 6 of the first set. The exception arrives with its own type,
        // and the count of 2 shows that the callback is not called again for the rows still to be
        // read.
        EXPECT_THROW(m_db->forEachRowOfEach(between, sets,
                                            [&](const RowView&) {
                                                if (++calls == 2)
                                                    throw std::runtime_error("parou");
                                            }),
                     std::runtime_error);
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(read(sets), expected) << "the connection goes on";
    }
}

// The server's workers each write through their own connection at the same time; none may fail with
// "database is locked" while another holds the write lock for a moment.
TEST_P(DatabaseTest, ConcurrentWritersEachWithTheirOwnConnectionAllSucceed) {
    addBranchAndProduct();
    constexpr int kThreads = 6, kTransactions = 15;
    // One slot for each thread, sized before any thread starts, so the threads write to separate
    // elements and need no lock.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // An exception leaving a thread's function would end the whole process, so its text is
            // kept for the main thread to report after the joins.
            try {
                auto db = Database::open(m_sample.location());
                auto insert = db->prepare("INSERT INTO CUSTOREC (NRSESSAO, CDFILIAL, CDPRODUTO, DTCUSTOAP, "
                                          "VRCUSTOMEDLIQ) VALUES (?, '0001', '1010010001', ?, ?)");
                for (int i = 0; i < kTransactions; ++i) {
                    Transaction tx(*db);
                    // Gives 2025-01-01 to 2025-01-15: i = 8 makes "09" and i = 9 makes "10". The
                    // session name differs by thread, so no two threads write the same row.
                    const std::string day =
                        "2025-01-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
                    insert->run({"sessao-" + std::to_string(t), day, 1.5 * i});
                    db->query("SELECT count(*) FROM CUSTOREC");
                    tx.commit();
                }
            } catch (const std::exception& e) {
                failures[static_cast<std::size_t>(t)] = e.what();
            }
        });
    for (auto& th : threads)
        th.join();
    for (const auto& f : failures)
        EXPECT_EQ(f, "");
    // 6 threads times 15 transactions, 90 rows: a commit that was lost without an error would show
    // here.
    EXPECT_EQ(count("CUSTOREC"), kThreads * kTransactions);
}

// The backend's name becomes the end of the test's name, where GoogleTest accepts only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseTest, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

TEST(SqliteOpen, NeverCreatesAMissingDatabase) {
    testsupport::TempDir dir;
    const std::string path = dir.file("missing.db");
    // SQLite's plain open creates a missing file, which would turn a mistyped path into an empty
    // database; so the call must throw and also leave no file behind.
    EXPECT_THROW(Database::open(path), Error);
    EXPECT_FALSE(std::filesystem::exists(path));

    const std::string junk = dir.write("junk.db", "this is not a database, just some text long enough");
    // SQLite does not look at a file's header until it first reads from it, so open() has to touch
    // the contents for the error to come here and not at a later query.
    EXPECT_THROW(Database::open(junk), Error);
}

TEST(SqliteOpen, UsesForeignKeysAndTheWalJournal) {
    testsupport::TempDir dir;
    auto db = Database::create(dir.file("new.db"));
    EXPECT_EQ(db->dialect(), Dialect::SQLite);
    EXPECT_EQ(asInt(db->query("PRAGMA foreign_keys").rows[0][0]), 1);
    EXPECT_EQ(asText(db->query("PRAGMA journal_mode").rows[0][0]), "wal");
    auto again = Database::open(dir.file("new.db"));
    // Asked again on a second connection because SQLite keeps foreign_keys per connection, off by
    // default, whereas the WAL mode is stored in the file and stays.
    EXPECT_EQ(asInt(again->query("PRAGMA foreign_keys").rows[0][0]), 1);
}

TEST(Placeholders, RewrittenOutsideQuotesAndComments) {
    // Each case holds the SQL given, the PostgreSQL text expected and the number of placeholders
    // replaced. Numbering starts at $1 and skips marks inside quotes, comments and dollar quotes;
    // the doubled quote in 'it''s ?' does not end the literal, so the mark after it stays as it
    // is.
    const std::tuple<const char*, const char*, int> cases[] = {
        {"SELECT ?", "SELECT $1", 1},
        {"a = ? AND b = ?", "a = $1 AND b = $2", 2},
        {"x = '?' AND y = ?", "x = '?' AND y = $1", 1},
        {"x = 'it''s ?' AND y = ?", "x = 'it''s ?' AND y = $1", 1},
        {"\"odd?name\" = ?", "\"odd?name\" = $1", 1},
        {"-- why?\nSELECT ?", "-- why?\nSELECT $1", 1},
        {"/* ? */ SELECT ?", "/* ? */ SELECT $1", 1},
        {"SELECT $tag$ ? $tag$, ?", "SELECT $tag$ ? $tag$, $1", 1},
        {"SELECT 1", "SELECT 1", 0},
    };
    for (const auto& [in, out, n] : cases) {
        auto r = rewritePlaceholders(in);
        EXPECT_EQ(r.text, out) << in;
        EXPECT_EQ(r.parameters, n) << in;
    }
}

} // namespace
