// The wire client against the real cost server process on a real copy of the sample: login right and
// wrong, typed method calls and their packets, a packet sent back by a Set method, a JSON-RPC error
// carried through with the server's text (a limit led by the client's own words), and the host's
// connection using the session token.
#include "server/JsonRpcClient.h"
#include "server/RdmEvolCusto.h"
#include "server/ServerError.h"

#include "host/services/Exceptions.h"
#include "host/services/LoginValues.h"
#include "host/services/TNetConnection.h"

#include "tests/support/SampleDatabase.h"
#include "tests/support/ServerProcess.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace evolcusto::server;

namespace {

// SetUp adds this operator to each test's own database. The tests use it as the login name, and
// SetCustoReceita takes it as an argument.
constexpr const char* kOperator = "TESTEFILTRO";

// A file that cannot be opened gives an empty string instead of an error, so a lost password file
// is not reported here.
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The parameter is a backend name from backends(), and each test gets its own database, server
// process and client. Members are destroyed in reverse order of declaration, so rdm goes before
// the client it was built on, and the server object before the database whose location it was
// given. Keep that order when adding members.
class RealServer : public ::testing::TestWithParam<std::string> {
protected:
    // The order matters: the operator is added to the database, the server starts on that
    // database's location, and only then are there a host and port for the client's endpoint. No
    // token is set here, so each test starts without a session.
    void SetUp() override {
        database = std::make_unique<testsupport::SampleDatabase>(GetParam());
        password = QString::fromStdString(firstLine(database->addOperator(kOperator, "0001", false)));
        server = std::make_unique<testsupport::ServerProcess>(database->location());
        client = std::make_unique<JsonRpcClient>();
        client->setEndpoint(QString::fromStdString(server->host()), server->port(),
                            endpointPath(kRdmEvolCustoName));
        client->setTimeoutMs(30000);
        rdm = std::make_unique<RdmEvolCusto>(*client);
    }

    // The error tests look for this text in messages, to check that an error names the server it
    // came from.
    QString address() const { return QString::fromStdString(server->address()); }

    std::unique_ptr<testsupport::SampleDatabase> database;
    QString password;
    std::unique_ptr<testsupport::ServerProcess> server;
    std::unique_ptr<JsonRpcClient> client;
    std::unique_ptr<RdmEvolCusto> rdm;
};

// The type check is an EXPECT because gtest's ASSERT macros return without a value and so cannot
// stand in a function that returns one. When the variant cannot be converted, value() gives a
// default-constructed packet and the caller's own checks still run.
DataPacket packetOf(const QVariant& v) {
    EXPECT_EQ(v.metaType(), QMetaType::fromType<DataPacket>());
    return v.value<DataPacket>();
}

} // namespace

TEST_P(RealServer, LoginRightGivesTheBranchValuesWrongIsTheServersError) {
    const LoginResult ok = rdm->Login(kOperator, password);
    EXPECT_FALSE(ok.token.isEmpty());
    // These values mirror what SetUp passed to addOperator: branch "0001" and bound false.
    EXPECT_EQ(ok.FiliProc, "0001");
    EXPECT_FALSE(ok.ModuFili);
    EXPECT_EQ(ok.Operador, kOperator);

    try {
        // Reaching the line after this call means that nothing was thrown, so ADD_FAILURE marks
        // the missing error. An exception of another type would leave the test and fail it too.
        rdm->Login(kOperator, password + "x");
        ADD_FAILURE() << "a wrong password logged in";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.kind(), ServerError::Kind::Rpc);
        EXPECT_EQ(e.code(), 1002);
        EXPECT_TRUE(e.message().contains(address())) << e.what();
        // The rejected password is the right one plus "x", so this check catches a message that
        // echoes either of them.
        EXPECT_FALSE(e.message().contains(password)) << e.what();
    }
}

TEST_P(RealServer, MethodCallsAnswerTypedPacketsAndErrorsCarryTheServersText) {
    // Without a session the server refuses, and says so.
    try {
        rdm->GetVoo("T", "0001", "0001");
        ADD_FAILURE() << "a call without a token was served";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.code(), 1002);
    }
    // The same client serves the refused call and the later ones, so the token set here is the
    // only thing that changes between them.
    client->setToken(rdm->Login(kOperator, password).token);

    const DataPacket flights = packetOf(rdm->GetVoo("T", "0001", "0001"));
    EXPECT_GE(flights.fieldIndex("NRVOO"), 0);
    // TheVarCallsAnswerTheSplitsRows reads this field as CDTRECHO, so the lookup has to ignore
    // case.
    EXPECT_GE(flights.fieldIndex("cdtrecho"), 0);
    EXPECT_FALSE(flights.rows.isEmpty());

    const DataPacket company = packetOf(rdm->GetEmpresa("0001", QDate(2025, 1, 1), QDate(2025, 1, 10)));
    // An ASSERT, because front() and back() below must not be called on an empty list.
    ASSERT_FALSE(company.rows.isEmpty());
    // The date column is found by its type, so the test does not depend on its name or position.
    const auto dateField = std::find_if(company.fields.begin(), company.fields.end(),
                                        [](const FieldDef& f) { return f.type == FieldType::DateTime; });
    ASSERT_NE(dateField, company.fields.end());
    // Cells stand in the order of the fields, so the distance from the first field is also the
    // cell's index in each row.
    const auto day = dateField - company.fields.begin();
    // The field is declared DateTime, yet its cell is expected to hold a plain QDate.
    EXPECT_EQ(company.rows.front()[day].typeId(), QMetaType::QDate);
    EXPECT_GE(company.rows.front()[day].toDate(), QDate(2025, 1, 1));
    EXPECT_LE(company.rows.back()[day].toDate(), QDate(2025, 1, 10));

    // End before start: the server's own words reach the caller, with the address.
    try {
        rdm->GetEmpresa("0001", QDate(2025, 2, 1), QDate(2025, 1, 1));
        ADD_FAILURE() << "an inverted period was served";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.kind(), ServerError::Kind::Rpc);
        // A bad argument answers 1001, unlike the 1002 of a refused login or a missing token.
        EXPECT_EQ(e.code(), 1001);
        EXPECT_TRUE(e.message().contains("Argumento")) << e.what();
        EXPECT_TRUE(e.message().contains(address())) << e.what();
    }
    // The client is free for the next call after an error.
    EXPECT_NO_THROW(rdm->GetVoo("T", "0001", "0001"));
}

TEST_P(RealServer, AnAnswerPastTheServersLimitIsALimitInThePersonsWords) {
    // A second server runs on the fixture's database with a 64 KiB limit, beside the fixture's
    // own. The long period below covers 3651 calendar days counting both ends, so an answer with
    // 18 bytes or more a day already passes 65536.
    const testsupport::ServerProcess small(database->location(), {"--max-answer-bytes", "65536"});
    JsonRpcClient limited;
    limited.setEndpoint(QString::fromStdString(small.host()), small.port(), endpointPath(kRdmEvolCustoName));
    limited.setTimeoutMs(30000);
    RdmEvolCusto costs(limited);
    // The login goes through this second server, so the token used here is one it issued itself.
    limited.setToken(costs.Login(kOperator, password).token);
    try {
        // Ten years of one item's costs, day by day: several hundred kilobytes.
        costs.GetCusProd("1010010001", QDate(2024, 12, 31), QDate(2034, 12, 29), "0001");
        ADD_FAILURE() << "an answer past the limit was sent";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.kind(), ServerError::Kind::Rpc);
        EXPECT_EQ(e.code(), rpcCode::limit);
        // Only the start is compared: first the client's sentence about the limit, then the
        // server's own text with the figure given on its command line. Whatever follows is left
        // open.
        EXPECT_TRUE(e.message().startsWith("O pedido passa de um limite do servidor de custos. Resposta grande "
                                           "demais: passaria do limite de 65536 bytes."))
            << e.what();
    }
    // The same item and start date over six calendar days must fit, which also shows that the
    // session survives the refused answer.
    EXPECT_NO_THROW(costs.GetCusProd("1010010001", QDate(2024, 12, 31), QDate(2025, 1, 5), "0001"));
}

TEST_P(RealServer, APacketGoesBackThroughASetMethod) {
    client->setToken(rdm->Login(kOperator, password).token);
    const DataPacket recipes = packetOf(rdm->GetReceita("4", "", "T"));
    ASSERT_FALSE(recipes.rows.isEmpty());
    const QString recipe = recipes.rows.front()[recipes.fieldIndex("CDPRODUTO")].toString();

    // The variant is kept as it came, because SetCustoReceita takes it back whole; packetOf only
    // reads a packet out of it.
    const QVariant days = rdm->GetCustoReceita("0001", QDate(2025, 3, 1), QDate(2025, 3, 5));
    const DataPacket dayPacket = packetOf(days);
    ASSERT_FALSE(dayPacket.rows.isEmpty());
    const QDate first = dayPacket.rows.front()[dayPacket.fieldIndex("DTCUSTOAP")].toDate();

    // The answer must keep one row for each day sent and start on the same first date.
    const DataPacket costs = packetOf(rdm->SetCustoReceita(days, "0001", recipe, first, kOperator, true));
    EXPECT_EQ(costs.rows.size(), dayPacket.rows.size());
    EXPECT_GE(costs.fieldIndex("VRCUSMEDRLIQ"), 0);
    EXPECT_EQ(costs.rows.front()[costs.fieldIndex("DTCUSTOAP")].toDate(), first);

    const DataPacket deleted = packetOf(rdm->DelCustRec("0001"));
    // Even an answer without fields must arrive as a DataPacket, which packetOf has just checked.
    EXPECT_TRUE(deleted.fields.isEmpty());
    EXPECT_THROW(rdm->SetCustoReceita(QVariant(), "0001", recipe, first, kOperator, true), ServerError);
}

// The six GetVar calls send their arguments in the server's order and types: each answers the split's rows,
// or (where the sample has no figure on a day) the server's error naming that date, never an argument fault.
TEST_P(RealServer, TheVarCallsAnswerTheSplitsRows) {
    client->setToken(rdm->Login(kOperator, password).token);
    const QDate a(2025, 3, 1), b(2025, 3, 31);
    // This call stands outside the try block below, so here the server's error for a missing
    // figure would fail the test.
    const DataPacket kitchen = packetOf(rdm->GetVarEmpresa("0001", a, b, 0));
    ASSERT_FALSE(kitchen.rows.isEmpty());
    EXPECT_EQ(kitchen.fields.at(kitchen.fieldIndex("NRLINHA")).type, FieldType::Integer);
    EXPECT_EQ(kitchen.rows.front()[kitchen.fieldIndex("IDTPLINHA")].toString(), "T");
    EXPECT_EQ(kitchen.rows.front()[kitchen.fieldIndex("NRLINHAPAI")].toInt(), 0);

    const DataPacket flights = packetOf(rdm->GetVoo("T", "0001", "0001"));
    // The flight, leg, service and recipe codes are read from the server's lists, so the calls
    // below name entries that exist in this sample.
    const QString flight = flights.rows.front()[flights.fieldIndex("NRVOO")].toString();
    const QString leg = flights.rows.front()[flights.fieldIndex("CDTRECHO")].toString();
    const DataPacket services = packetOf(rdm->GetServico("0001", "", "T"));
    const QString service = services.rows.front()[services.fieldIndex("CDPRODUTO")].toString();
    const DataPacket recipes = packetOf(rdm->GetReceita("4", "", "T"));
    const QString recipe = recipes.rows.front()[recipes.fieldIndex("CDPRODUTO")].toString();

    // Wrapping the calls delays them until the loop, where each has its own try block: a
    // ServerError from one does not keep the next from running. An ASSERT that fails there still
    // ends the whole test.
    const std::function<QVariant()> calls[] = {
        [&] { return rdm->GetVarCustoCiaMa("0001", "0001", a, b, "0001", 1); },
        [&] { return rdm->GetVarServicoVooMa("0001", flight, leg, a, b, "0001", "0001", 0); },
        [&] { return rdm->GetVarCustoSeMa(service, "0001", "0001", a, b, "0001", 1); },
        [&] { return rdm->GetVarCustoReceita("0001", a, b, recipe, 5, true, "0001", "", 0); },
        [&] { return rdm->GetVarCusProd("1010010001", a, b, "0001", 3, false, 1); },
    };
    for (const auto& call : calls) {
        try {
            const DataPacket p = packetOf(call());
            ASSERT_FALSE(p.rows.isEmpty());
            EXPECT_EQ(p.rows.front()[p.fieldIndex("IDTPLINHA")].toString(), "T");
        } catch (const ServerError& e) {
            EXPECT_EQ(e.code(), 1001);
            // An inverted period also answers 1001, so the text is what tells a missing figure
            // from a bad argument. The prefix "2025-03-" fits every day from a to b.
            EXPECT_TRUE(e.message().contains("não é conhecido em 2025-03-")) << e.what();
        }
    }
}

TEST_P(RealServer, TheHostConnectionCarriesTheSessionToken) {
    // The token goes into the host's login values before Open, as net is never handed it directly.
    evolcusto::host::Login().SetSessionToken(rdm->Login(kOperator, password).token);
    evolcusto::host::TNetConnection net;
    net.SetServerName(kRdmEvolCustoName);
    net.SetHost(QString::fromStdString(server->host()));
    net.SetPort(server->port());
    net.Open();
    const DataPacket flights = packetOf(net.AppServer().GetVoo("T", "0001", "0001"));
    EXPECT_FALSE(flights.rows.isEmpty());
    net.Close();
    // Cleared so that the token does not stay in the host's login values after this test.
    evolcusto::host::Login().SetSessionToken({});
}

// The backend's name becomes the end of each test's name, as in
// Backends/RealServer.APacketGoesBackThroughASetMethod/sqlite. gtest accepts only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Backends, RealServer, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });
