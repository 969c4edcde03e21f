// evolcusto-db as a user runs it: creating databases, adding operators, and a clear message with a
// non-zero exit on every mistake, never a password on screen.

#include "db/Database.h"
#include "db/Passwords.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace evolcusto::db;
using testsupport::runProcess;

namespace {

// Runs the tool binary with args and returns its exit code, stdout and stderr. It leaves no way to
// feed standard input, so the test of "--password-file -" calls runProcess itself with
// ProcessOptions.
testsupport::ProcessResult tool(const std::vector<std::string>& args) {
    return runProcess(testsupport::dbToolPath(), args);
}

// Reads sqlite_master, SQLite's own catalogue, so it works for a SQLite file alone and not for the
// other backend. The catalogue can also list internal tables, which suits a lower bound better
// than an exact count.
std::int64_t sqliteTables(const std::string& location) {
    auto db = Database::open(location);
    return asInt(db->query("SELECT count(*) FROM sqlite_master WHERE type = 'table'").rows[0][0]);
}

// The parameter is a backend name from testsupport::backends(), passed on to SampleDatabase, so
// each TEST_P of this fixture runs once per backend.
class ToolCreate : public ::testing::TestWithParam<std::string> {};

TEST_P(ToolCreate, RefusesANonEmptyDatabaseUnlessReplacing) {
    testsupport::SampleDatabase sample(GetParam(), "none"); // made by `evolcusto-db create --sample none`
    {
        // The inner block ends this connection before the tool runs, so the create below does not
        // meet a database still held open by the test.
        auto db = Database::open(sample.location());
        // These two rows come from create itself, even with "--sample none". The same count after
        // --replace shows that the rows are written again: neither missing (0) nor added to the
        // old ones (4).
        EXPECT_EQ(asInt(db->query("SELECT count(*) FROM PICTCODIGO").rows[0][0]), 2);
        // Branch 0099 is a marker that create does not write. While it is there the database is
        // the old one; once it is gone the database has been replaced.
        db->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0099', 'Temporária')");
    }
    auto r = tool({"create", "--sample", "none", sample.location()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("--replace"), std::string::npos) << r.err;
    // The connection is a temporary that ends with this statement, so none of the test's
    // connections is open when --replace runs next.
    EXPECT_FALSE(
        Database::open(sample.location())->query("SELECT 1 FROM FILIAL WHERE CDFILIAL = '0099'").empty())
        << "a refused create leaves the database as it was";

    r = tool({"create", "--sample", "none", "--replace", sample.location()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto db = Database::open(sample.location());
    EXPECT_TRUE(db->query("SELECT 1 FROM FILIAL WHERE CDFILIAL = '0099'").empty());
    EXPECT_EQ(asInt(db->query("SELECT count(*) FROM PICTCODIGO").rows[0][0]), 2);
}

// A server keeps its database open: replaced under it (SQLite: a new file at the path; PostgreSQL: the
// tables dropped and made again), it would go on with the old file or fail on every call.
TEST_P(ToolCreate, ReplaceRefusesADatabaseARunningServerHasOpen) {
    // The default sample is needed here rather than "none": it has rows in FILIAL, so a count
    // above 0 after the refusal and of 0 after the replacement tell the two outcomes apart.
    testsupport::SampleDatabase sample(GetParam());
    auto server = std::make_unique<testsupport::ServerProcess>(sample.location());
    auto r = tool({"create", "--sample", "none", "--replace", sample.location()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("aberto por um evolcusto-server em execução"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("systemctl stop evolcusto-server"), std::string::npos) << r.err;
    EXPECT_GT(asInt(Database::open(sample.location())->query("SELECT count(*) FROM FILIAL").rows[0][0]), 0)
        << "the refused replacement left the data as it was";

    // The server has to be gone before the second run. The command is then the same as the refused
    // one, so its success shows that the refusal hung on the running server and on nothing it left
    // behind.
    EXPECT_EQ(server->stop(), 0);
    r = tool({"create", "--sample", "none", "--replace", sample.location()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(asInt(Database::open(sample.location())->query("SELECT count(*) FROM FILIAL").rows[0][0]), 0);
}

// The lambda makes the backend's name the suffix of the test's name. GoogleTest takes only
// letters, digits and underscores there, and each name once, so a backend name with a hyphen would
// break the suite.
INSTANTIATE_TEST_SUITE_P(Backends, ToolCreate, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

TEST(ToolCreateFile, AnEmptyExistingFileIsFilled) {
    testsupport::TempDir dir;
    // A file of zero bytes holds nothing to lose, so create fills it without --replace. A file
    // with other content is refused, as the "not a database" case in ToolErrors checks.
    const std::string path = dir.write("vazio.db", "");
    auto r = tool({"create", "--sample", "none", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GT(sqliteTables(path), 10);
}

// --years sets how long the movements run; the 2026 manuals follow the last day, and never end before 2026.
TEST(ToolCreateFile, YearsSetHowLongTheSampleRuns) {
    struct Case {
        const char* years;
        const char* lastMovement;
        const char* lastManualDay;
    };
    // Movements start on 2025-01-01 whatever the years: 1 year ends on 2025-12-31, 3 years on
    // 2027-12-31. The manuals end on the later of that day and 2026-12-31, so the two dates differ
    // in the first case and agree in the second.
    for (const Case& c : {Case{"1", "2025-12-31", "2026-12-31"}, Case{"3", "2027-12-31", "2027-12-31"}}) {
        SCOPED_TRACE(c.years);
        // A new directory per case: the file name is the same each time, and create without
        // --replace would refuse the database filled by the case before.
        testsupport::TempDir dir;
        const std::string path = dir.file("anos.db");
        auto r = tool({"create", "--sample", "small", "--years", c.years, path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto db = Database::open(path);
        EXPECT_EQ(asText(db->query("SELECT MIN(DTMOVIMENTO) FROM MOVESTOQUE").rows[0][0]), "2025-01-01");
        EXPECT_EQ(asText(db->query("SELECT MAX(DTMOVIMENTO) FROM MOVESTOQUE").rows[0][0]), c.lastMovement);
        EXPECT_EQ(asText(db->query("SELECT MAX(DTFIMVGMA) FROM MANUALCIA").rows[0][0]), c.lastManualDay);
    }
}

// A database made before the snapshot table existed gets it, with its triggers, from the snapshot command.
TEST(ToolCreateFile, SnapshotAddsItsTableToAnOlderDatabase) {
    testsupport::TempDir dir;
    const std::string path = dir.file("antigo.db");
    ASSERT_EQ(tool({"create", "--sample", "none", path}).exitCode, 0);
    {
        auto db = Database::open(path);
        db->executeScript("DROP TABLE CUSTOSNAP");
        ASSERT_FALSE(db->hasTable("CUSTOSNAP"));
    }
    auto r = tool({"snapshot", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A run that finds no new cost to record still succeeds and reports its count as 0.
    EXPECT_NE(r.out.find("0 fotografias de custo novas"), std::string::npos) << r.out;
    auto db = Database::open(path);
    EXPECT_TRUE(db->hasTable("custosnap"));
    EXPECT_EQ(asInt(db->query("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = "
                              "'MOVESTOQUE'")
                        .rows[0][0]),
              3);
    EXPECT_EQ(tool({"snapshot", path}).exitCode, 0) << "a second run finds the table there";
}

// Each case is a command line with one mistake and a piece of the message it must give. The cases
// share base.db, so all of them must fail without writing; the checks after the loop look for
// anything left behind.
TEST(ToolErrors, EveryMistakeFailsWithAMessage) {
    testsupport::TempDir dir;
    const std::string db = dir.file("base.db");
    ASSERT_EQ(tool({"create", "--sample", "none", db}).exitCode, 0);
    {
        auto conn = Database::open(db);
        // Branch 0001 must exist, or the operator cases that name it could fail for an unknown
        // branch instead of for their own mistake.
        conn->execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0001', 'Cozinha')");
    }
    const std::string pw = dir.write("senha", "segredo-forte\n");
    // The file exists and is not of zero bytes, but its first line is empty, and that line is what
    // counts as the password.
    const std::string emptyPw = dir.write("vazia", "\n");
    // dir.file only gives a path and creates nothing, so this database and the password file below
    // are really missing when the tool looks for them.
    const std::string missingDb = dir.file("nao-existe.db");
    const std::string missingPw = dir.file("nao-existe.txt");
    const std::string notADb = dir.write("texto.db", "isto não é um banco de dados de verdade, é texto");
    const std::string emptyDb = dir.file("vazio.db");
    // A sound SQLite database, but without the tool's tables: snapshot must name MOVESTOQUE, the
    // table it lacks, and not claim that the file is no database.
    Database::create(emptyDb)->executeScript("CREATE TABLE OUTRA (X INTEGER)");

    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message; // part of stderr
    };
    // Everything but the mistake is valid in each case, so the message can be put down to it.
    // Limits are tried just outside: a name of 21 characters against "1 a 20", and 0 and 31 years,
    // where 1 and 3 are accepted in the test above.
    const Case cases[] = {
        {"no command", {}, "informe um comando"},
        {"unknown command", {"drop", db}, "comando desconhecido"},
        {"unknown scale", {"create", "--sample", "huge", dir.file("x.db")}, "escala desconhecida"},
        {"no scale", {"create", dir.file("x.db")}, "--sample"},
        {"no database", {"create", "--sample", "none"}, "banco de dados"},
        {"two databases", {"create", "--sample", "none", "a.db", "b.db"}, "argumento a mais"},
        {"unknown option", {"create", "--sample", "none", "--force", dir.file("x.db")}, "opção desconhecida"},
        {"option without value", {"create", "--sample"}, "precisa de um valor"},
        {"not a database", {"create", "--sample", "none", notADb}, "--replace"},
        {"no years", {"create", "--sample", "none", "--years", "0", dir.file("x.db")}, "--years"},
        {"too many years", {"create", "--sample", "none", "--years", "31", dir.file("x.db")}, "--years"},
        {"years in words", {"create", "--sample", "none", "--years", "dez", dir.file("x.db")}, "--years"},
        {"negative years", {"create", "--sample", "none", "--years", "-1", dir.file("x.db")}, "--years"},
        {"snapshot without database", {"snapshot"}, "banco de dados"},
        {"snapshot of a missing database", {"snapshot", missingDb}, "não encontrado"},
        {"snapshot of another database", {"snapshot", emptyDb}, "MOVESTOQUE"},
        {"snapshot of no database", {"snapshot", notADb}, "banco de dados"},
        {"unknown operator command", {"operator", "del", "X", db}, "operator add"},
        {"operator without name",
         {"operator", "add", "--branch", "0001", "--password-file", pw, db},
         "operador"},
        {"bad operator name",
         {"operator", "add", "A B", "--branch", "0001", "--password-file", pw, db},
         "operador"},
        {"long operator name",
         {"operator", "add", std::string(21, 'A'), "--branch", "0001", "--password-file", pw, db},
         "1 a 20"},
        {"no branch", {"operator", "add", "ANA", "--password-file", pw, db}, "--branch"},
        {"unknown branch",
         {"operator", "add", "ANA", "--branch", "0009", "--password-file", pw, db},
         "filial não cadastrada"},
        {"no password file", {"operator", "add", "ANA", "--branch", "0001", db}, "--password-file"},
        {"missing password file",
         {"operator", "add", "ANA", "--branch", "0001", "--password-file", missingPw, db},
         "arquivo de senha não encontrado"},
        {"empty password",
         {"operator", "add", "ANA", "--branch", "0001", "--password-file", emptyPw, db},
         "vazio"},
        {"missing database",
         {"operator", "add", "ANA", "--branch", "0001", "--password-file", pw, missingDb},
         "não encontrado"},
    };
    // EXPECT rather than ASSERT in the loop, so that one failing case does not hide the ones after
    // it; c.what tells which it was.
    for (const auto& c : cases) {
        auto r = tool(c.args);
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find("segredo-forte"), std::string::npos) << c.what;
    }
    // SQLite by default creates a missing file when it opens one, so snapshot and operator add
    // must find out that the database exists before they open it.
    EXPECT_FALSE(std::filesystem::exists(missingDb)) << "a failed command never creates a database";
    // Many of the refused create cases name x.db, so its absence shows that the arguments are
    // checked before a database is made.
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.db")));
    auto conn = Database::open(db);
    // None of the refused adds may leave a row, not even a partial one.
    EXPECT_TRUE(conn->query("SELECT 1 FROM OPERADOR").empty());
}

// Every test gets its own sample database and directory, so operators added by one are not seen by
// another. GoogleTest sets the parameter before it constructs the fixture, which is why GetParam()
// can be used in a member's initializer.
class ToolOperator : public ::testing::TestWithParam<std::string> {
protected:
    testsupport::SampleDatabase m_sample{GetParam()};
    testsupport::TempDir m_dir;

    // Opens a new connection per call, so it sees what the tool's process has committed. The tests
    // index the result by the order of the SELECT: 0 name, 1 branch, 2 the --bound flag as "S" or
    // "N", 3 password hash. An empty Row means there is no such operator.
    Row operatorRow(const std::string& name) {
        auto db = Database::open(m_sample.location());
        auto r = db->query(
            "SELECT NMOPERADOR, CDFILIAL, IDMODUFILI, DSSENHAHASH FROM OPERADOR WHERE CDOPERADOR = ?",
            {name});
        return r.rows.empty() ? Row{} : r.rows[0];
    }
};

TEST_P(ToolOperator, AddsAnOperatorWithAVerifiableHash) {
    // The CR LF and the second line are there to be dropped: a password kept with its CR would not
    // verify against the plain text below.
    const std::string pw = m_dir.write("senha", "Primeira-Senha-1\r\nsegunda linha ignorada\n");
    auto r = tool({"operator", "add", "ANA", "--branch", "0002", "--bound", "--name", "Ana Souza",
                   "--password-file", pw, m_sample.location()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ((r.out + r.err).find("Primeira-Senha-1"), std::string::npos);

    Row row = operatorRow("ANA");
    // Stops the test when the operator is missing, since indexing an empty Row below would be
    // undefined.
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(asText(row[0]), "Ana Souza");
    EXPECT_EQ(asText(row[1]), "0002");
    EXPECT_EQ(asText(row[2]), "S");
    const std::string hash = asText(row[3]);
    EXPECT_EQ(hash.find("Primeira-Senha-1"), std::string::npos);
    EXPECT_TRUE(verifyPassword(hash, "Primeira-Senha-1")) << "first line, without its CR LF";
    EXPECT_FALSE(verifyPassword(hash, "segunda linha ignorada"));
}

// "-" reads the password from standard input, so that a user who cannot read a file of root's (the
// service user) can be given it through a pipe.
TEST_P(ToolOperator, APasswordFileOfDashIsReadFromStandardInput) {
    testsupport::ProcessOptions piped;
    piped.input = "Senha-Da-Entrada\nresto\n";
    auto r = runProcess(testsupport::dbToolPath(),
                        {"operator", "add", "DORA", "--branch", "0001", "--password-file", "-", m_sample.location()},
                        piped);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(verifyPassword(asText(operatorRow("DORA")[3]), "Senha-Da-Entrada"));

    // No input at all and a lone newline both give an empty password. EVA must not be stored by
    // the first round, or the second would be refused because the operator exists and not for the
    // empty password.
    for (const char* input : {"", "\n"}) {
        piped.input = input;
        r = runProcess(testsupport::dbToolPath(),
                       {"operator", "add", "EVA", "--branch", "0001", "--password-file", "-", m_sample.location()},
                       piped);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("entrada padrão"), std::string::npos) << r.err;
        EXPECT_TRUE(operatorRow("EVA").empty());
    }
}

TEST_P(ToolOperator, ReplaceChangesThePasswordAndRightsOnlyWhenAsked) {
    const std::string first = m_dir.write("um", "senha-antiga\n");
    const std::string second = m_dir.write("dois", "senha-nova\n");
    ASSERT_EQ(tool({"operator", "add", "BETO", "--branch", "0001", "--bound", "--password-file", first,
                    m_sample.location()})
                  .exitCode,
              0);

    // Same operator and branch but without --replace: the refusal must leave the stored hash
    // alone, so the old password still verifies.
    auto refused =
        tool({"operator", "add", "BETO", "--branch", "0001", "--password-file", second, m_sample.location()});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("já existe"), std::string::npos) << refused.err;
    EXPECT_TRUE(verifyPassword(asText(operatorRow("BETO")[3]), "senha-antiga"));

    // --bound is left out on purpose of the check on row[2]: the flag goes from "S" to "N", so a
    // replacement takes the rights from its own command line and does not keep the earlier ones.
    // The branch moves from 0001 to 0002 likewise.
    auto replaced = tool({"operator", "add", "BETO", "--branch", "0002", "--replace", "--password-file",
                          second, m_sample.location()});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    Row row = operatorRow("BETO");
    EXPECT_EQ(asText(row[1]), "0002");
    EXPECT_EQ(asText(row[2]), "N");
    EXPECT_TRUE(verifyPassword(asText(row[3]), "senha-nova"));
    EXPECT_FALSE(verifyPassword(asText(row[3]), "senha-antiga"));
}

TEST_P(ToolOperator, SupportAddsOperatorsWithRandomPasswords) {
    // addOperator returns the path of a file whose first line is the password; its last argument,
    // true here, becomes the "S" checked below.
    const std::string file = m_sample.addOperator("CARLA", "0001", true);
    const std::string password = testsupport::readFirstLine(file);
    EXPECT_GE(password.size(), 16u);
    Row row = operatorRow("CARLA");
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(asText(row[2]), "S");
    EXPECT_TRUE(verifyPassword(asText(row[3]), password));
    // A second operator must get another password, which a fixed one in the support code would
    // fail.
    EXPECT_NE(testsupport::readFirstLine(m_sample.addOperator("DANI", "0001", false)), password);
}

// Each parameterised fixture needs its own instantiation; the one for ToolCreate does not cover
// this suite.
INSTANTIATE_TEST_SUITE_P(Backends, ToolOperator, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

} // namespace
