// What the real evolcusto-host does when it cannot go on: a clear reason on stderr and a non-zero exit,
// for the session (server, password, database) and for the batch script.

#include "HostRunner.h"
#include "JunkListener.h"

#include <filesystem>

namespace hostapptest {
namespace {

using ::testing::HasSubstr;

// GoogleTest builds a new fixture object for each test, so each one gets its own sample database
// and cost server, and nothing it does to them reaches the next test.
class HostErrors : public ::testing::Test {
protected:
    HostSession session;
};

// One row of the table: a batch script together with the exit code, the stderr fragment and the
// number of dumps it must produce.
struct ScriptErrorCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and free
    // of spaces and hyphens.
    const char* name;
    const char* script;
    // The rows expect 2 when the text is not a valid list of known one-key steps, and 3 when it is
    // but one of its steps fails while running.
    int exitCode;
    const char* reason;      // in stderr
    std::size_t dumpsBefore; // dump lines printed before the script stopped
};
// GoogleTest finds this overload through the namespace of the struct; without it a failing row
// would be printed as raw bytes.
void PrintTo(const ScriptErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// A dump placed after the failing step shows that the script really stopped. UnknownControl dumps
// once, fails at "set" and must not reach its second dump, so it expects 1; LookupRowOutside fails
// before its only dump and expects 0. The reasons are compared byte for byte, accents included, so
// rewording a message in the host means changing it here too.
const ScriptErrorCase kScriptErrors[] = {
    {"BadJson", R"([{"iniproc":{}})", 2, "JSON mal formado", 0},
    {"NotAList", R"({"iniproc":{}})", 2, "lista JSON de passos", 0},
    {"UnknownStep", R"([{"iniproc":{}},{"lookup2":{}}])", 2, "passo desconhecido \"lookup2\"", 0},
    {"TwoKeysInAStep", R"([{"iniproc":{},"dump":{}}])", 2, "uma só chave", 0},
    {"UnknownControl", R"([{"iniproc":{}},{"dump":{}},{"set":{"control":"edtXyz","text":"1"}},{"dump":{}}])",
     3, "controle \"edtXyz\" não existe", 1},
    {"MissingArgument", R"([{"iniproc":{}},{"set":{"control":"edtSgCia"}}])", 3, "\"text\"", 0},
    {"NoSuchItem", R"([{"iniproc":{}},{"select":{"control":"cbbTipoGrafico","index":9}}])", 3, "item 9", 0},
    {"ScreenNotOpen", R"([{"close":{"screen":"frmEvolucaoCusto"}}])", 3, "não está aberta", 0},
    {"LookupOnAnEdit", R"([{"iniproc":{}},{"lookup":{"control":"edtCdFilial","row":0}}])", 3,
     "não é um botão de pesquisa", 0},
    {"LookupDisabled", R"([{"iniproc":{}},{"lookup":{"control":"sbtVoo","row":0}}])", 3, "está desabilitado",
     0},
    {"LookupWithoutPick", R"([{"iniproc":{}},{"lookup":{"control":"btpFilial"}}])", 3,
     "informe \"row\", \"code\" ou \"cancel\"", 0},
    {"LookupRowOutside", R"([{"iniproc":{}},{"lookup":{"control":"btpFilial","row":7}},{"dump":{}}])", 3,
     "não tem a linha 7 (tem 2)", 0},
    {"LookupCodeOutside", R"([{"iniproc":{}},{"lookup":{"control":"btpFilial","code":"9999"}}])", 3,
     "não tem o código \"9999\"", 0},
};

// Adds a table row to the fixture, so every row runs as a separate test with a fresh session.
class ScriptErrors : public HostErrors, public ::testing::WithParamInterface<ScriptErrorCase> {};

TEST_P(ScriptErrors, StopTheScriptWithTheReason) {
    const ScriptErrorCase& c = GetParam();
    const HostRun run = session.runScript(c.script);
    // A crash or a timeout would also fail here, so stderr is attached to show what the host said.
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.reason));
    EXPECT_EQ(run.dumps.size(), c.dumpsBefore) << run.output;
}

// Names the tests after the rows, as in Scripts/ScriptErrors.StopTheScriptWithTheReason/BadJson,
// where the default would be a bare index that shifts when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Scripts, ScriptErrors, ::testing::ValuesIn(kScriptErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// The session cannot be opened: exit code 1 and a reason that says what is wrong and where.
TEST_F(HostErrors, ServerThatIsDownIsNamedWithItsAddress) {
    const int port = closedPort();
    std::vector<std::string> args = session.loginArgs();
    // loginArgs() returns flag and value pairs in a fixed order: index 1 is the server address, 5
    // the password file and 7 the database. The tests here overwrite those positions, so
    // reordering the pairs there breaks them.
    args[1] = "127.0.0.1:" + std::to_string(port);
    args.insert(args.end(), {"--script", session.database().dir().write("s.json", R"([{"iniproc":{}}])")});
    const HostRun run = runHost(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("servidor de custos"));
    EXPECT_THAT(run.err, HasSubstr("127.0.0.1:" + std::to_string(port)));
    EXPECT_TRUE(run.dumps.empty());
}

TEST_F(HostErrors, ServerThatAnswersGarbageIsAnError) {
    // The first answer is not HTTP at all. The second is a well-formed HTTP response whose length
    // of 7 matches the body "garbage", so it can only be rejected for its content.
    for (const char* answer : {"xyzzy\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                                "Content-Length: 7\r\nConnection: close\r\n\r\ngarbage"}) {
        // Lives for one pass of the loop: its destructor ends the thread and closes the socket
        // before the next answer is tried.
        JunkListener junk(answer);
        std::vector<std::string> args = session.loginArgs();
        args[1] = junk.address();
        args.insert(args.end(),
                    {"--script", session.database().dir().write("s.json", R"([{"iniproc":{}}])")});
        const HostRun run = runHost(args);
        EXPECT_EQ(run.exitCode, 1) << answer;
        EXPECT_THAT(run.err, HasSubstr("servidor de custos")) << answer;
        EXPECT_THAT(run.err, HasSubstr(junk.address())) << answer;
    }
}

TEST_F(HostErrors, WrongPasswordIsRefusedWithoutShowingIt) {
    const std::string secret = "senha-errada-123";
    std::vector<std::string> args = session.loginArgs();
    args[5] = session.database().dir().write("errada.txt", secret + "\n");
    args.insert(args.end(), {"--script", session.database().dir().write("s.json", R"([{"iniproc":{}}])")});
    const HostRun run = runHost(args);
    EXPECT_EQ(run.exitCode, 1);
    // The wrong password itself contains "senha", so this match alone could come from an echo of
    // it; the search for the whole secret below rules that out.
    EXPECT_THAT(run.err, HasSubstr("senha"));
    EXPECT_EQ(run.err.find(secret), std::string::npos) << "the password never appears";
}

TEST_F(HostErrors, MissingDatabaseIsNotCreated) {
    // A file name may hold '=': it is still a file, not a PostgreSQL connection string.
    for (const char* name : {"nao-existe.db", "custo=2025.db"}) {
        SCOPED_TRACE(name);
        const std::string missing = session.database().dir().file(name);
        std::vector<std::string> args = session.loginArgs();
        args[7] = missing;
        args.insert(args.end(),
                    {"--script", session.database().dir().write("s.json", R"([{"iniproc":{}}])")});
        const HostRun run = runHost(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, HasSubstr("Banco de dados não encontrado"));
        EXPECT_THAT(run.err, HasSubstr(missing));
        // SQLite creates a missing file when it opens one with its default flags, so the error
        // message alone would not prove that the path was left untouched.
        EXPECT_FALSE(std::filesystem::exists(missing)) << "an empty database must not be created";
    }
}

TEST_F(HostErrors, UnreadablePasswordFileAndBadCommandLine) {
    std::vector<std::string> args = session.loginArgs();
    args[5] = session.database().dir().file("sem-arquivo.txt");
    args.insert(args.end(), {"--script", session.database().dir().write("s.json", "[]")});
    HostRun run = runHost(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("arquivo de senha"));

    // A batch run opens no dialog: what the session lacks is a usage error there (an interactive run asks
    // for it in the connection dialog instead).
    const std::string script = session.database().dir().write("s.json", "[]");
    run = runHost({"--database", session.database().location(), "--script", script});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("--server"));

    run = runHost({"--server", "localhost", "--database", session.database().location(), "--script", script});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("HOST:PORTA"));

    run = runHost({"--server", session.server().address(), "--database", session.database().location(),
                   "--script", script});
    EXPECT_EQ(run.exitCode, 2) << "a script needs the operator and the password file";

    // A CA file only means something for HTTPS: silently ignoring it would send the password in the clear.
    run = runHost({"--server", session.server().address(), "--server-ca",
                   session.database().dir().write("ca.pem", ""), "--database", session.database().location(),
                   "--script", script});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("https://"));

    // An unknown option is a usage error in either mode, before any window.
    run = runHost({"--servidor", session.server().address()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("Opção desconhecida"));
}

// A batch run whose database lacks the shared tables stops with the table named, exit code 1.
TEST_F(HostErrors, DatabaseWithoutTheSharedTablesIsNamedInBatchMode) {
    std::vector<std::string> args = session.loginArgs();
    args[7] = session.database().dir().write("vazio.db", "");
    args.insert(args.end(), {"--script", session.database().dir().write("s.json", R"([{"iniproc":{}}])")});
    const HostRun run = runHost(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("não tem a tabela FILIAL"));
}

} // namespace
} // namespace hostapptest
