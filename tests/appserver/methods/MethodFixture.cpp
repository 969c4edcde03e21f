/*
 * Fills a fixed kitchen into one database per backend, starts a server over it, and gives each
 * test a logged-in client. The first test of a backend creates its ServerRun; later tests with the
 * same parameter reuse it, so rows they store stay for those that follow. The server process and
 * the direct connection from database() work on the same data. Both sit in static maps keyed by
 * backend, which main empties after the last test, connections first.
 */
#include "tests/appserver/methods/MethodFixture.h"

#include "db/Passwords.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"

#include <map>

namespace methodtest {

using evolcusto::db::Database;
using evolcusto::db::Params;

// fill stores the hash of this text for both operators and login sends the text itself, so the two
// must share one constant.
constexpr const char* kPassword = "senha-de-teste-123";

namespace {

void fill(Database& db) {
    evolcusto::db::Transaction tx(db);
    auto run = [&](const char* sql, const std::vector<Params>& rows) {
        // Prepared once per table and run for each row; the values of a row follow the column
        // order of its INSERT.
        auto st = db.prepare(sql);
        for (const auto& r : rows)
            st->run(r);
    };
    run("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)",
        {{"0001", "Cozinha Teste"}, {"0002", "Outra"}, {"0003", "Terceira"}});
    run("INSERT INTO COMPANHIA (CDCIA, SGCIA, NMCIA) VALUES (?, ?, ?)", {{"0001", "AB", "Aerea Teste"}});
    run("INSERT INTO CIAFILI (CDCIA, CDFILIAL) VALUES (?, ?)", {{"0001", "0001"}, {"0001", "0003"}});
    // In branch 0003 both manuals hold on 1 and 2 Jan and only 0301 from 3 Jan, so a period
    // crossing that date sees the set of manuals change.
    run("INSERT INTO MANUALCIA (CDFILIAL, CDCIA, CDMANCIA, DSMANUAL, IDTPMANUAL, DTINIVGMA, DTFIMVGMA) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {{"0001", "0001", "0100", "Manual A", "M", "2025-01-01", "2025-01-02"},
         {"0003", "0001", "0300", "Manual que termina", "M", "2025-01-01", "2025-01-02"},
         {"0003", "0001", "0301", "Manual do ano", "M", "2025-01-01", "2025-12-31"}});
    // M has a yield of 0.5, so a KG bought at 0.80 costs 0.80 / 0.5 = 1.60 per usable KG; the
    // other products have 1.0 and keep their price.
    run("INSERT INTO PRODUTO (CDPRODUTO, CDARVPROD, CDNVPRODUTO, NMPRODUTO, SGUNIDADE, IDTPPRODUTO, "
        "VRAPROVEIT, "
        "QTRENDIMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {{M, M, "4", "Carne", "KG", "I", 0.5, 1.0},
         {N, N, "4", "Pão", "UN", "I", 1.0, 1.0},
         {R1, R1, "4", "Receita Um", "PO", "R", 1.0, 1.0},
         {"2010010004", "2010010004", "4", "Receita Quatro", "PO", "R", 1.0, 1.0},
         {R3, R3, "4", "Receita Três", "PO", "R", 1.0, 1.0},
         {SV1, SV1, "4", "Refeição", "UN", "S", 1.0, 1.0},
         {SV2, SV2, "4", "Lanche", "UN", "S", 1.0, 1.0}});
    // M at branch 0001 goes from 10 to 6 to 12 in stock. The issue carries no prices. The sequence
    // is 1 throughout because no product moves twice on one day in a branch.
    run("INSERT INTO MOVESTOQUE (CDFILIAL, CDPRODUTO, DTMOVIMENTO, NRSEQUENCIA, IDTPMOV, QTMOVIMENTO, "
        "VRUNITLIQ, "
        "VRUNITBRU) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {{"0001", M, "2025-01-01", std::int64_t{1}, "E", 10.0, 0.8, 1.0},
         {"0001", M, "2025-01-02", std::int64_t{1}, "S", 4.0, {}, {}},
         {"0001", M, "2025-01-03", std::int64_t{1}, "E", 6.0, 1.6, 2.0},
         {"0001", N, "2025-01-03", std::int64_t{1}, "E", 10.0, 2.0, 2.5},
         {"0002", M, "2024-12-31", std::int64_t{1}, "E", 1.0, 9.0, 9.0},
         {"0003", M, "2025-01-01", std::int64_t{1}, "E", 10.0, 1.0, 1.2},
         {"0003", M, "2025-01-03", std::int64_t{1}, "E", 10.0, 2.0, 2.4}});
    // R3 and 2010010004 are each other's only component, so following components down from either
    // one never reaches an item.
    run("INSERT INTO ITRECEITA (CDPRODUTO, CDCIA, CDPRODCOMP, QTCOMPONENTE) VALUES (?, ?, ?, ?)",
        {{R1, "", M, 1.0}, {R1, "0001", M, 2.0}, {R3, "", "2010010004", 1.0}, {"2010010004", "", R3, 1.0}});
    run("INSERT INTO ITSERVICO (CDFILIAL, CDCIA, CDMANCIA, CDSERVICO, CDPRODCOMP, QTCOMPONENTE) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {{"0001", "0001", "0100", SV1, R1, 1.0},
         {"0001", "0001", "0100", SV1, M, 2.0},
         {"0001", "0001", "0100", SV2, M, 1.0},
         {"0003", "0001", "0300", SV2, M, 1.0},
         {"0003", "0001", "0301", SV2, M, 1.0}});
    run("INSERT INTO AEROPORTO (SGAEROPORTO, NMAEROPORTO) VALUES (?, ?)",
        {{"GRU", "Guarulhos"}, {"GIG", "Galeão"}});
    run("INSERT INTO VOO (CDFILIAL, CDCIA, NRVOO) VALUES (?, ?, ?)", {{"0001", "0001", "100"}, {"0003", "0001", "100"}});
    // Leg 0002 goes in before leg 0001, so a list in insertion order differs from one sorted by
    // code.
    run("INSERT INTO TRECHO (CDFILIAL, CDCIA, NRVOO, CDTRECHO, SGORG, SGDES) VALUES (?, ?, ?, ?, ?, ?)",
        {{"0001", "0001", "100", "0002", "GIG", "GRU"},
         {"0001", "0001", "100", "0001", "GRU", "GIG"},
         {"0003", "0001", "100", "0001", "GRU", "GIG"}});
    // With the airline's R1 (2 M), one SV1 takes 2 + 2 = 4 M, so leg 0001 of branch 0001 needs 10
    // x 4 + 20 x 1 = 60 M and leg 0002 needs 5 x 4 = 20.
    run("INSERT INTO SERVICOVOO (CDFILIAL, CDCIA, CDMANCIA, NRVOO, CDTRECHO, CDSERVICO, QTSERVICO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {{"0001", "0001", "0100", "100", "0001", SV1, 10.0},
         {"0001", "0001", "0100", "100", "0001", SV2, 20.0},
         {"0001", "0001", "0100", "100", "0002", SV1, 5.0},
         {"0003", "0001", "0300", "100", "0001", SV2, 10.0},
         {"0003", "0001", "0301", "100", "0001", SV2, 30.0}});
    const std::string hash = evolcusto::db::hashPassword(kPassword);
    run("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDFILIAL, IDMODUFILI, DSSENHAHASH) VALUES (?, ?, ?, "
        "?, ?)",
        {{"DEMO", "Demonstração", "0001", "N", hash}, {"PRESO", "Preso à filial", "0002", "S", hash}});
    tx.commit();
}

} // namespace

// The kitchen above in a database of this test's own (a fresh PostgreSQL database when that backend is
// asked for, so that parallel test processes never share one), and the real server over it.
struct ServerRun {
    // Members are built in this order and destroyed in reverse: the database must exist before it
    // is filled, and be filled before the server starts on it; the server goes before its
    // database.
    testsupport::SampleDatabase database;
    std::string location;
    testsupport::ServerProcess server;

    // Hands back its argument so that it can run inside the initializer list. The filling
    // connection is closed on return, before the server starts.
    static const testsupport::SampleDatabase& filled(const testsupport::SampleDatabase& db) {
        auto conn = Database::open(db.location());
        fill(*conn);
        return db;
    }

    explicit ServerRun(const std::string& backend)
        : database(backend, "none"), location(filled(database).location()), server(location) {}

    int port() const { return server.port(); }
};

// Test files can name the backends through MethodFixture.h alone, which does not include
// SampleDatabase.h.
std::vector<std::string> backends() {
    return testsupport::backends();
}

namespace {
std::map<std::string, std::unique_ptr<ServerRun>>& runs() {
    static std::map<std::string, std::unique_ptr<ServerRun>> all;
    return all;
}
std::map<std::string, std::unique_ptr<Database>>& connections() {
    static std::map<std::string, std::unique_ptr<Database>> all;
    return all;
}
} // namespace

// If starting the server throws, the slot stays null and the next test tries again. Each test gets
// a fresh login, hence a session of its own, though the database is shared.
void MethodTest::SetUp() {
    auto& slot = runs()[GetParam()];
    if (!slot)
        slot = std::make_unique<ServerRun>(GetParam());
    m_run = slot.get();
    demo = login("DEMO");
}

std::unique_ptr<testsupport::RpcClient> MethodTest::login(const std::string& op) {
    auto c = std::make_unique<testsupport::RpcClient>("127.0.0.1", m_run->port());
    c->login(op, kPassword);
    return c;
}

// Opened on the first call and kept for later tests of the backend; the reference holds until main
// clears the map. Needs SetUp to have set m_run.
Database& MethodTest::database() {
    auto& slot = connections()[GetParam()];
    if (!slot)
        slot = Database::open(m_run->location);
    return *slot;
}

std::optional<double> num(const boost::json::value& packet, std::size_t r, std::size_t c) {
    const auto& v = packet.at("rows").as_array().at(r).as_array().at(c);
    if (v.is_null())
        return std::nullopt;
    // Accepts integers as well as doubles, so a figure sent as 2 or as 2.0 reads the same.
    return v.to_number<double>();
}

// Unlike num, this has no form for null: the cell must hold a JSON string.
std::string str(const boost::json::value& packet, std::size_t r, std::size_t c) {
    return std::string(packet.at("rows").as_array().at(r).as_array().at(c).as_string());
}

std::size_t rows(const boost::json::value& packet) {
    return packet.at("rows").as_array().size();
}

} // namespace methodtest

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // The connections are open on databases the runs own, so they must close first. Clearing here
    // also avoids leaving servers and databases to static destruction.
    methodtest::connections().clear();
    methodtest::runs().clear();
    return rc;
}
