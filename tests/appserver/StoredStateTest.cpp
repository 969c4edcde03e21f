// What the server keeps and where: the database file it may write (deleted, replaced or made read-only
// under it), the file's permissions, sessions that must end when their operator's row changes, CUSTOREC
// rows of ended sessions, and two server processes sharing one database.

#include "tests/appserver/ServerFixture.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDir.h"

#include "db/Database.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

namespace evolcusto::transporttest {
namespace {

namespace json = boost::json;
using testsupport::errorCode;
using testsupport::errorMessage;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kItem = "1010010001"; // a purchased item of the small sample, unit KG

// A packet of `days` consecutive days from 1 Jan 2025, as SetCusProd takes it back.
json::value dayPacket(int days) {
    json::array rows;
    for (int d = 1; d <= days; ++d) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "2025-01-%02d", d);
        rows.push_back(json::array{buf});
    }
    return json::object{{"fields", json::array{json::object{{"name", "DTCUSTOAP"}, {"type", "datetime"}, {"size", 0}}}},
                        {"rows", std::move(rows)}};
}

json::value setCusProd(testsupport::RpcClient& c, int days = 3) {
    return c.call("SetCusProd", {dayPacket(days), "0001", kItem, "2025-01-01", "KG", false});
}

std::int64_t custorecRows(const std::string& database) {
    auto db = db::Database::open(database);
    return db::asInt(db->query("SELECT count(*) FROM CUSTOREC").rows.at(0).at(0));
}

class StoredState : public ::testing::TestWithParam<std::string> {};

TEST(DatabaseFile, AChangedFileIsAnsweredWithAClearErrorNotSuccess) {
    struct Case {
        const char* what;
        void (*apply)(const std::string& path);
        const char* says;
    } cases[] = {
        {"deleted", [](const std::string& p) { fs::remove(p); }, "apagado"},
        {"replaced",
         [](const std::string& p) {
             fs::copy_file(p, p + ".copia");
             fs::rename(p + ".copia", p);
         },
         "substituído"},
        {"made read-only", [](const std::string& p) { ::chmod(p.c_str(), 0444); }, "somente leitura"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Served served("sqlite");
        auto c = served.client();
        c->login(kFreeOperator, served.freePassword);
        ASSERT_TRUE(setCusProd(*c).as_object().contains("result"));

        k.apply(served.database->location());
        for (const json::value& r : {setCusProd(*c), c->call("DelCustRec", {"0001", "0000000000"})}) {
            ASSERT_TRUE(r.as_object().contains("error")) << json::serialize(r);
            EXPECT_EQ(errorCode(r), 1004);
            EXPECT_NE(errorMessage(r).find(k.says), std::string::npos) << errorMessage(r);
        }
    }
}

TEST(DatabaseFile, AReadOnlyFileIsRefusedAtStart) {
    testsupport::SampleDatabase database("sqlite");
    ::chmod(database.location().c_str(), 0444);
    testsupport::TempDir files;
    const std::string key = files.write("token.key", std::string(32, 'k'));
    testsupport::ProcessOptions options;
    options.timeout = 30s;
    const auto r = testsupport::runProcess(testsupport::serverPath(),
                                           {"--database", database.location(), "--token-key-file", key}, options);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("somente leitura"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(DatabaseFile, ANewDatabaseIsReadableByItsOwnerOnly) {
    testsupport::TempDir dir;
    const std::string path = dir.file("novo.db");
    testsupport::ProcessOptions options;
    options.timeout = 60s;
    const auto r = testsupport::runProcess(testsupport::dbToolPath(), {"create", "--sample", "none", path}, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& f : {path, path + "-wal", path + "-shm"}) {
        struct stat st {};
        if (::stat(f.c_str(), &st) != 0)
            continue; // the WAL files may be gone once the last connection closed
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
}

TEST_P(StoredState, ChangingAnOperatorEndsItsSessions) {
    Served served(GetParam());
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"new password", [&] { served.database->addOperator(kFreeOperator, "0001", false); }},
        {"bound to a branch", [&] { served.database->addOperator(kFreeOperator, "0001", true); }},
        {"deleted",
         [&] {
             auto db = db::Database::open(served.database->location());
             db->execute("DELETE FROM OPERADOR WHERE CDOPERADOR = ?", {std::string(kFreeOperator)});
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        served.freePassword = testsupport::readFirstLine(served.database->addOperator(kFreeOperator, "0001", false));
        auto c = served.client();
        c->login(kFreeOperator, served.freePassword);
        auto other = served.client();
        other->login(kBoundOperator, served.boundPassword);
        ASSERT_TRUE(c->call("GetVoo", {"T", "0001", "0001"}).as_object().contains("result"));

        k.change();
        // A lookup, a lookup whose own arguments are refused, a cost read, one whose product is refused,
        // and a write: the ended session is what each is told, and nothing is written.
        const json::value answers[] = {c->call("GetVoo", {"T", "0001", "0001"}),
                                       c->call("GetVoo", {"T", json::array{}, "0001"}),
                                       c->call("GetCusProd", {kItem, "2025-01-01", "2025-01-28", "0001"}),
                                       c->call("GetCusProd", {"", "2025-01-01", "2025-01-28", "0001"}),
                                       setCusProd(*c)};
        for (const json::value& r : answers) {
            ASSERT_TRUE(r.as_object().contains("error")) << json::serialize(r);
            EXPECT_EQ(errorCode(r), 1002);
            EXPECT_NE(errorMessage(r).find("encerrada"), std::string::npos) << errorMessage(r);
        }
        EXPECT_EQ(custorecRows(served.database->location()), 0);
        // Another operator's session is untouched.
        EXPECT_TRUE(other->call("GetVoo", {"T", "0002", "0001"}).as_object().contains("result"));
    }
}

// A lookup's statements share one read transaction; whatever way the lookup ends, the connection must come
// out of it ready to write (a read transaction left open would make the next write's BEGIN fail, and would
// keep showing the operator's old row).
TEST_P(StoredState, ALookupLeavesItsConnectionReadyToWrite) {
    Served served(GetParam());
    auto c = served.client();
    c->login(kFreeOperator, served.freePassword);
    const struct {
        const char* what;
        json::array params;
        bool answers;
    } lookups[] = {
        {"answered", {"T", "0001", "0001"}, true},
        {"argument refused", {"T", json::array{}, "0001"}, false},
        {"too few arguments", {"T"}, false},
        {"unknown branch", {"T", "9999", "0001"}, true},
    };
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.what);
        const json::value r = c->call("GetVoo", l.params);
        EXPECT_EQ(r.as_object().contains("result"), l.answers) << json::serialize(r);
        const json::value w = setCusProd(*c);
        EXPECT_TRUE(w.as_object().contains("result")) << json::serialize(w);
    }

    // Lookups and writes in one request, each call in turn.
    const auto call = [](int id, const char* method, const json::array& params) {
        return json::serialize(
            json::object{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    };
    const json::array voo{"T", "0001", "0001"};
    const std::string batch =
        "[" + call(1, "GetVoo", voo) + "," + call(2, "DelCustRec", {"0001", kItem}) + "," +
        call(3, "GetServico", {"0001", "", "T"}) + "," +
        call(4, "SetCusProd", {dayPacket(2), "0001", kItem, "2025-01-01", "KG", false}) + "," +
        call(5, "GetVoo", voo) + "]";
    const testsupport::HttpReply reply = c->post(batch);
    ASSERT_EQ(reply.status, 200u) << reply.body;
    const json::array answers = reply.json().as_array();
    ASSERT_EQ(answers.size(), 5u) << reply.body;
    for (const auto& a : answers)
        EXPECT_TRUE(a.as_object().contains("result")) << json::serialize(a);
    EXPECT_EQ(custorecRows(served.database->location()), 2) << served.server->callLog();
}

TEST_P(StoredState, AnOperatorWithoutAPasswordCostsAFullHashCheck) {
    Served served(GetParam());
    {
        auto db = db::Database::open(served.database->location());
        db->execute("UPDATE OPERADOR SET DSSENHAHASH = '' WHERE CDOPERADOR = ?", {std::string(kBoundOperator)});
    }
    auto c = served.client();
    // The hash check is the slow part of a login (on purpose); without it the answer would come back at
    // once and tell that the operator exists. Compared with a wrong password, not with a clock figure.
    auto slowest = [&](const char* op) {
        std::chrono::steady_clock::duration best = std::chrono::hours(1);
        for (int i = 0; i < 3; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const json::value r = c->call("Login", {op, "qualquer-coisa"});
            best = std::min(best, std::chrono::steady_clock::now() - t0);
            EXPECT_EQ(errorCode(r), 1002);
        }
        return best;
    };
    const auto wrongPassword = slowest(kFreeOperator);
    const auto emptyHash = slowest(kBoundOperator);
    EXPECT_GT(emptyHash * 4, wrongPassword) << "empty hash answered much faster than a wrong password";
}

TEST_P(StoredState, RowsOfEndedSessionsAreRemovedAtStartAndWhileServing) {
    Served served(GetParam(), {"--session-seconds", "2", "--session-cleanup-seconds", "1"});
    auto c = served.client();
    c->login(kFreeOperator, served.freePassword);
    ASSERT_TRUE(setCusProd(*c, 5).as_object().contains("result"));
    EXPECT_EQ(custorecRows(served.database->location()), 5);

    // Once the session has ended, the sweep removes its rows; nobody called DelCustRec.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (custorecRows(served.database->location()) > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    EXPECT_EQ(custorecRows(served.database->location()), 0) << served.log();

    // At start a server removes only the rows of ended sessions of its own form (an expiry, then random
    // bytes, in hex): rows under ids it does not recognise (another program's, an older form) are not its
    // own to remove, nor are those of a session still running.
    struct Row {
        std::string session;
        bool removed;
    };
    const std::string live = "7fffffffffffffff" + std::string(32, 'c');
    const Row rows[] = {
        {"0000000000000001" + std::string(32, 'e'), true}, // ended long ago
        {live, false},                                      // expires far ahead
        {std::string(32, 'a'), false},                      // an older form, with no expiry in it
        {"OUTRO-SISTEMA-SESSAO-0001", false},               // another program's
        {std::string(48, '!'), false},                      // the length of ours, but not hex
        {"0000000000000001" + std::string(31, 'e') + "G", false},
    };
    {
        auto db = db::Database::open(served.database->location());
        for (const Row& r : rows)
            db->execute("INSERT INTO CUSTOREC (NRSESSAO, CDFILIAL, CDPRODUTO, DTCUSTOAP) VALUES (?, ?, ?, ?)",
                        {r.session, std::string("0001"), std::string(kItem), std::string("2025-01-01")});
    }
    auto again = served.another({});
    auto db = db::Database::open(served.database->location());
    for (const Row& r : rows)
        EXPECT_EQ(db::asInt(db->query("SELECT count(*) FROM CUSTOREC WHERE NRSESSAO = ?", {r.session})
                                .rows.at(0)
                                .at(0)),
                  r.removed ? 0 : 1)
            << r.session << "\n"
            << again->callLog();
}

TEST_P(StoredState, TwoServersShareOneDatabase) {
    Served served(GetParam());
    auto second = served.another({"--token-key-file", served.server->tokenKeyPath()});
    auto viaFirst = served.client();
    const std::string token = viaFirst->login(kFreeOperator, served.freePassword).token;
    testsupport::RpcClient viaSecond(second->host(), static_cast<unsigned short>(second->port()));
    viaSecond.setToken(token);

    // Written through one, removed through the other: the session is the token's, not the process's.
    ASSERT_TRUE(setCusProd(*viaFirst, 4).as_object().contains("result"));
    EXPECT_EQ(custorecRows(served.database->location()), 4);
    EXPECT_TRUE(viaSecond.call("DelCustRec", {"0001", kItem}).as_object().contains("result"));
    EXPECT_EQ(custorecRows(served.database->location()), 0);

    // One dies (kill -9) while writing; the other goes on serving and every stored series is whole.
    std::atomic<bool> done{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        testsupport::RpcClient w(served.host(), served.port(), 5s);
        w.setToken(token);
        for (int i = 0; i < 2000 && !done; ++i) {
            try {
                if (setCusProd(w, 28).as_object().contains("result"))
                    ++written;
            } catch (const std::exception&) {
                return; // the server is gone
            }
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (written < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(::kill(served.pid(), SIGKILL), 0);
    done = true;
    writer.join();
    EXPECT_GE(written.load(), 5);

    const json::value r = viaSecond.call("GetCusProd", {kItem, "2025-01-01", "2025-01-28", "0001"});
    EXPECT_TRUE(r.as_object().contains("result")) << json::serialize(r);
    const std::int64_t rows = custorecRows(served.database->location());
    EXPECT_TRUE(rows == 0 || rows == 28) << rows << " rows: a half-written series";
    EXPECT_TRUE(setCusProd(viaSecond, 10).as_object().contains("result"));
    EXPECT_EQ(custorecRows(served.database->location()), 10);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoredState, ::testing::ValuesIn(backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace evolcusto::transporttest
