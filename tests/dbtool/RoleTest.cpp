// `evolcusto-db role` on the PostgreSQL leg (EVOLCUSTO_TEST_PG): a desktop role reads the lookup tables
// and is refused on every other table (CUSTOREC and OPERADOR, with the password hashes, among them); the
// server's role reads everything, writes only CUSTOREC and CUSTOSNAP and is all a server needs; a server
// started as a desktop role is told which table it may not read; running it again with the other
// kind takes the old rights away; and a name that is not a plain role name is refused before any SQL.

#include "db/Database.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/RpcClient.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace evolcusto::db;
using testsupport::runProcess;

namespace {

// A role of the test's own, dropped (with its rights) when the test ends: roles belong to the cluster.
class TestRole {
public:
    explicit TestRole(const testsupport::SampleDatabase& sample)
        : m_sample(sample), m_name("evolcusto_t_" + testsupport::randomHex(4)),
          m_password(testsupport::randomHex(12)) {
        m_passwordFile = m_dir.write("senha", m_password + "\n");
    }
    ~TestRole() {
        try {
            auto admin = Database::open(m_sample.location());
            if (!admin->query("SELECT 1 FROM pg_roles WHERE rolname = ?", {m_name}).empty()) {
                admin->execute("DROP OWNED BY " + m_name); // the name is the test's own hex, not outside text
                admin->execute("DROP ROLE " + m_name);
            }
        } catch (const std::exception&) {
        }
    }
    TestRole(const TestRole&) = delete;
    TestRole& operator=(const TestRole&) = delete;

    const std::string& name() const { return m_name; }
    const std::string& passwordFile() const { return m_passwordFile; }
    // The sample database, logged in as this role (later keywords of a libpq string win).
    std::string location() const {
        return m_sample.location() + " user='" + m_name + "' password='" + m_password + "'";
    }
    std::unique_ptr<Database> connect() const { return Database::open(location()); }

private:
    const testsupport::SampleDatabase& m_sample;
    testsupport::TempDir m_dir;
    std::string m_name, m_password, m_passwordFile;
};

testsupport::ProcessResult roleCommand(const std::string& kind, const TestRole& role,
                                       const testsupport::SampleDatabase& sample) {
    return runProcess(testsupport::dbToolPath(),
                      {"role", kind, role.name(), "--password-file", role.passwordFile(), sample.location()});
}

// Whether the role may read the table; a refusal is a sentence naming the table.
bool reads(Database& db, const std::string& table) {
    try {
        db.query("SELECT count(*) FROM " + table);
        return true;
    } catch (const PermissionError& e) {
        EXPECT_NE(std::string(e.what()).find("não tem permissão na tabela " + table), std::string::npos) << e.what();
        return false;
    }
}

} // namespace

TEST(ToolRole, ADesktopReadsTheLookupsOnlyAndTheServerWritesOnlyItsRecords) {
    if (testsupport::postgresAdminLocation().empty())
        GTEST_SKIP() << "EVOLCUSTO_TEST_PG is not set: the roles are PostgreSQL's";
    testsupport::SampleDatabase sample("postgres");
    TestRole role(sample);
    testsupport::TempDir keys;

    auto r = roleCommand("desktop", role, sample);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("criado"), std::string::npos) << r.out;
    {
        auto desktop = role.connect();
        for (const char* lookup : {"PICTCODIGO", "FILIAL", "COMPANHIA", "CIAFILI", "MANUALCIA", "PRODUTO"})
            EXPECT_TRUE(reads(*desktop, lookup)) << lookup;
        for (const char* other : {"CUSTOREC", "OPERADOR", "MOVESTOQUE", "CUSTOSNAP", "ITRECEITA"})
            EXPECT_FALSE(reads(*desktop, other)) << other;
        EXPECT_THROW(desktop->execute("DELETE FROM FILIAL WHERE CDFILIAL = 'XXXX'"), Error);
    }

    // A server started as the desktop role is told, by name, what it may not read.
    const std::string key = keys.write("token.key", testsupport::randomHex(32));
    auto check = runProcess(testsupport::serverPath(), {"--check-config", "--database", role.location(),
                                                        "--token-key-file", key, "--listen", "127.0.0.1:0"});
    EXPECT_EQ(check.exitCode, 2);
    EXPECT_NE(check.err.find("O usuário " + role.name() + " do banco de dados PostgreSQL não tem permissão na "
                             "tabela OPERADOR"),
              std::string::npos)
        << check.err;

    r = roleCommand("server", role, sample);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    {
        // The server's role is all the server needs: it starts, logs in, reads and writes cost records.
        const std::string password = testsupport::readFirstLine(sample.addOperator("PAPEL", "0001", false));
        testsupport::ServerProcess server(role.location(), {"--token-key-file", key});
        testsupport::RpcClient client(server.host(), static_cast<unsigned short>(server.port()));
        client.login("PAPEL", password);
        EXPECT_NO_THROW(client.result("GetEmpresa", {"0001", "2025-01-01", "2025-01-31"}));
        EXPECT_NO_THROW(client.result("DelCustRec", {"0001", "0000000000"}));
    }
    EXPECT_NE(r.out.find("atualizado"), std::string::npos) << r.out;
    {
        auto server = role.connect();
        for (const char* table : {"OPERADOR", "MOVESTOQUE", "CUSTOREC", "CUSTOSNAP", "FILIAL"})
            EXPECT_TRUE(reads(*server, table)) << table;
        EXPECT_NO_THROW(server->execute("DELETE FROM CUSTOREC WHERE NRSESSAO = 'nenhuma'"));
        EXPECT_NO_THROW(server->execute("DELETE FROM CUSTOSNAP WHERE CDFILIAL = 'XXXX'"));
        for (const char* table : {"FILIAL", "OPERADOR", "MOVESTOQUE"})
            EXPECT_THROW(server->execute(std::string("DELETE FROM ") + table + " WHERE 1 = 0"), Error) << table;
    }

    // Made a desktop again, the server's rights go.
    ASSERT_EQ(roleCommand("desktop", role, sample).exitCode, 0);
    auto again = role.connect();
    EXPECT_FALSE(reads(*again, "OPERADOR"));
    EXPECT_TRUE(reads(*again, "FILIAL"));
}

TEST(ToolRole, NamesAndDatabasesItCannotServeAreRefused) {
    testsupport::TempDir dir;
    const std::string sqlite = dir.file("x.db");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"role", "desktop", "Maiúsculo", "postgresql://x@127.0.0.1:1/y"}, "letras minúsculas"},
        {{"role", "desktop", "a\"; DROP TABLE operador; --", "postgresql://x@127.0.0.1:1/y"}, "letras minúsculas"},
        {{"role", "desktop", "pg_monitor", "postgresql://x@127.0.0.1:1/y"}, "reservado"},
        {{"role", "admin", "caixa", "postgresql://x@127.0.0.1:1/y"}, "role desktop"},
        {{"role", "desktop", "caixa", sqlite}, "só existem no PostgreSQL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[2]);
        const auto r = runProcess(testsupport::dbToolPath(), c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}
