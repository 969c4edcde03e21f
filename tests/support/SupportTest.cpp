// The test support library itself: processes, temp dirs, private databases and the server process.

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/RpcClient.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include "db/Database.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using testsupport::runProcess;

namespace {

// A plain TCP connect to the loopback address; a port nobody listens on refuses it.
bool canConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

TEST(RunProcess, CapturesExitCodeAndBothStreams) {
    struct Case {
        const char* script;
        std::string input;
        int exitCode;
        std::string out, err;
    };
    // Besides the exit code and both streams, the rows check that input comes back without an
    // added final newline, that death by signal 15 reads as 143, and that the extra environment
    // reaches the child.
    const Case cases[] = {
        {"echo saída; echo erro >&2; exit 3", "", 3, "saída\n", "erro\n"},
        {"cat", "linha 1\nlinha 2", 0, "linha 1\nlinha 2", ""},
        {"kill -TERM $$", "", 128 + 15, "", ""},
        {"echo \"$EVOLCUSTO_SUPPORT_PROBE\"", "", 0, "valor\n", ""},
    };
    for (const auto& c : cases) {
        testsupport::ProcessOptions options;
        options.input = c.input;
        options.environment = {"EVOLCUSTO_SUPPORT_PROBE=valor"};
        auto r = runProcess("/bin/sh", {"-c", c.script}, options);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.script;
        EXPECT_EQ(r.out, c.out) << c.script;
        EXPECT_EQ(r.err, c.err) << c.script;
        EXPECT_FALSE(r.timedOut) << c.script;
    }
}

TEST(RunProcess, DrainsLargeOutputOnBothStreamsAtOnce) {
    // A child that fills stderr while we wait on stdout would hang a naive reader.
    auto r = runProcess("/bin/sh", {"-c", "head -c 3000000 /dev/zero | tr '\\0' e >&2 & "
                                          "head -c 2000000 /dev/zero | tr '\\0' o; wait"});
    // Both sizes far exceed a Linux pipe's usual 64 KiB. The shell's wait holds it until the
    // background writer to stderr is done, so both counts are exact.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.size(), 2000000u);
    EXPECT_EQ(r.err.size(), 3000000u);
}

TEST(RunProcess, KillsAChildPastItsTimeAndRefusesMissingPrograms) {
    testsupport::ProcessOptions options;
    options.timeout = std::chrono::milliseconds(300);
    auto r = runProcess("/bin/sleep", {"30"}, options);
    EXPECT_TRUE(r.timedOut);
    // SIGKILL is 9, so the code is 137: the child was killed after 300 ms, long before its 30 s of
    // sleep were over.
    EXPECT_EQ(r.exitCode, 128 + 9);
    EXPECT_THROW(runProcess("/nao/existe", {}), std::runtime_error);
}

TEST(TempDirs, AreFreshAbsoluteAndRemovedWithTheirContent) {
    // Declared outside the block so that the folder can be looked for after its TempDir is
    // destroyed.
    std::filesystem::path kept;
    {
        testsupport::TempDir a, b;
        EXPECT_TRUE(a.path().is_absolute());
        EXPECT_NE(a.path(), b.path());
        std::filesystem::create_directories(a.path() / "sub");
        a.write("sub/arquivo", "conteúdo\nsegunda");
        EXPECT_EQ(testsupport::readFirstLine(a.file("sub/arquivo")), "conteúdo");
        kept = a.path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_NE(testsupport::randomHex(16), testsupport::randomHex(16));
    // Two digits for each byte: 16 bytes give 32.
    EXPECT_EQ(testsupport::randomHex(16).size(), 32u);
}

class SampleDatabases : public ::testing::TestWithParam<std::string> {};

TEST_P(SampleDatabases, AreIndependentCopiesRemovedAtTheEnd) {
    std::string firstLocation;
    std::filesystem::path firstDir;
    {
        testsupport::SampleDatabase first(GetParam()), second(GetParam());
        EXPECT_NE(first.location(), second.location());
        // a and b are declared after the databases and so are destroyed before them, ahead of the
        // file's removal or the DROP DATABASE.
        auto a = evolcusto::db::Database::open(first.location());
        a->execute("DELETE FROM MOVESTOQUE WHERE CDFILIAL = '0002'");
        auto b = evolcusto::db::Database::open(second.location());
        // The rows deleted from the first copy must still be in the second, which needs a sample
        // that has rows with CDFILIAL 0002.
        EXPECT_FALSE(b->query("SELECT 1 FROM MOVESTOQUE WHERE CDFILIAL = '0002'").empty());
        firstLocation = first.location();
        firstDir = first.dir().path();
    }
    EXPECT_FALSE(std::filesystem::exists(firstDir));
    // Opening must fail here; on SQLite that means it may not quietly make a new empty file.
    EXPECT_THROW(evolcusto::db::Database::open(firstLocation), evolcusto::db::Error)
        << "database gone: " << firstLocation;
}

// The suite runs for sqlite, and for postgres too when EVOLCUSTO_TEST_PG is set. The lambda puts
// the backend in the test's name in place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, SampleDatabases, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

class Server : public ::testing::Test {
protected:
    // A skip in SetUp() keeps the test body from running, so a tree without the server reports
    // these tests as skipped, not failed.
    void SetUp() override {
        if (::access(testsupport::serverPath().c_str(), X_OK) != 0)
            GTEST_SKIP() << "evolcusto-server is not built in this tree: " << testsupport::serverPath();
    }
};

TEST_F(Server, StartsListensAndStopsOnRequest) {
    // Declared outside the block so that the database outlives the server.
    testsupport::SampleDatabase db;
    int port = 0;
    {
        testsupport::ServerProcess server(db.location());
        port = server.port();
        EXPECT_EQ(server.host(), "127.0.0.1");
        EXPECT_GT(port, 0);
        EXPECT_GT(server.pid(), 0);
        EXPECT_TRUE(server.running());
        EXPECT_TRUE(canConnect(port));
        EXPECT_NE(
            testsupport::readFile(server.configPath()).find("token_key_file = " + server.tokenKeyPath()),
            std::string::npos);
        EXPECT_EQ(std::filesystem::file_size(server.tokenKeyPath()), 32u);
        // The destructor calls stop() again at the end of the block, which then just returns the
        // stored code.
        const int code = server.stop();
        EXPECT_FALSE(server.running());
        // 137 would mean that the default grace of 5 s ran out and SIGKILL was needed.
        EXPECT_NE(code, 128 + 9) << "stopped by SIGTERM, not killed";
    }
    EXPECT_FALSE(canConnect(port));
}

TEST_F(Server, AServerThatCannotStartIsAClearError) {
    testsupport::TempDir dir;
    try {
        // The constructor is expected to throw because no listening line comes. The text looked
        // for below is from ServerProcess, so an error from spawn() would not pass.
        testsupport::ServerProcess server(dir.file("nao-existe.db"));
        FAIL() << "started on a missing database";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("não subiu"), std::string::npos) << e.what();
    }
}

TEST_F(Server, TheCallLogGoesToAFileWhenOneIsGiven) {
    testsupport::SampleDatabase db;
    testsupport::TempDir dir;
    const std::string logFile = dir.file("server.log");
    // Declared after dir, so the server has ended before the folder with its log is removed.
    testsupport::ServerProcess server(db.location(), {}, {}, std::chrono::seconds(30), logFile);
    testsupport::RpcClient client(server.host(), static_cast<unsigned short>(server.port()));
    try {
        // A refused login is enough to get a Login entry into the call log, without adding an
        // operator first.
        client.result("Login", {"NINGUEM", "senha errada"});
        FAIL() << "a login with a wrong password succeeded";
    } catch (const testsupport::RpcCallError& e) {
        EXPECT_NE(e.code, 0);
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_TRUE(server.waitForLog("Login"));
    EXPECT_NE(testsupport::readFile(logFile).find("Login"), std::string::npos);
    // With a log file, callLog() reads that same file; the two reads agree as long as the server
    // writes nothing in between.
    EXPECT_EQ(server.callLog(), testsupport::readFile(logFile));
    EXPECT_FALSE(server.waitForLog("nunca escrito", std::chrono::milliseconds(100)));
    // spawn() makes the file with mode 0600. The mask keeps just the nine permission bits.
    EXPECT_EQ((std::filesystem::status(logFile).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(PrivateFile, IsTheOwnersOnlyEvenWhenItExisted) {
    testsupport::TempDir dir;
    const std::string path = dir.file("segredo");
    { std::ofstream(path) << "antigo e mais longo"; }
    // The file has mode 0744 before the call. Its old text has 19 characters and the new one 5, so
    // without truncation a tail would be left.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    testsupport::writePrivateFile(path, "novo\n");
    EXPECT_EQ(testsupport::readFile(path), "novo\n");
    EXPECT_EQ((std::filesystem::status(path).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The folder falta does not exist, and writePrivateFile() must throw instead of making it.
    EXPECT_THROW(testsupport::writePrivateFile(dir.file("falta/segredo"), "x"), std::runtime_error);
}

} // namespace
