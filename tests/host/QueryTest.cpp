// Queries on a real copy of the sample database (and PostgreSQL when configured): the screens' query
// texts with their all-rows parameters, bound parameters that outside text cannot change, persistent
// fields against the columns, and the code pictures.
#include "qtsupport/RecordingMessageSink.h"

#include "host/data/DtmDBGeral.h"
#include "host/data/TADOIBQuery.h"
#include "host/services/Exceptions.h"
#include "host/services/Routines.h"

#include "tests/support/Paths.h"
#include "tests/support/Process.h"
#include "tests/support/PostgresTrouble.h"
#include "tests/support/SampleDatabase.h"
#include "tests/support/TempDir.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace evolcusto::host;
using evolcusto::server::FieldType;

namespace {

constexpr const char* kQryFilial = R"(SELECT
   CDFILIAL,
   NMFILIAL
FROM
   FILIAL
WHERE
   ((CDFILIAL = :P_CDFILIAL) OR (:P_TCDFILIAL = 'T'))
ORDER BY
   CDFILIAL)";

constexpr const char* kQryManualCia = R"(SELECT
   CDMANCIA,
   DSMANUAL,
   DTINIVGMA,
   DTFIMVGMA
FROM
   MANUALCIA
WHERE
  (IDTPMANUAL = 'M'     )                            AND
  (CDCIA      = :P_CDCIA)                            AND
  ((CDMANCIA = :P_CDMANCIA) OR (:P_TCDMANCIA = 'T')) AND
  (CDFILIAL = :P_CDFILIAL)
ORDER BY
   CDMANCIA)";

constexpr const char* kQryProduto = R"(SELECT
   CDARVPROD,
   CDPRODUTO,
   CDNVPRODUTO,
   NMPRODUTO,
   SGUNIDADE
FROM
   PRODUTO
WHERE
   (IDPRODCOMISS IS  NULL) AND
   (CDPRODUTO   = :P_CDARVPROD OR :P_TCDARVPROD = 'T') AND
   (CDNVPRODUTO = :CDNVPRODUTO)
ORDER BY
   CDARVPROD)";

class Queries : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        database = std::make_unique<testsupport::SampleDatabase>(GetParam());
        dtmDBGeral().Open(QString::fromStdString(database->location()));
    }
    void TearDown() override { dtmDBGeral().Close(); }

    std::unique_ptr<testsupport::SampleDatabase> database;
};

struct QryFilial {
    TADOIBQuery qry;
    TField* CDFILIAL;
    TField* NMFILIAL;
    QryFilial() {
        qry.setObjectName("qryFilial");
        qry.SetSQL(kQryFilial);
        CDFILIAL = qry.AddField("CDFILIAL", FieldType::String, 4, "Código");
        NMFILIAL = qry.AddField("NMFILIAL", FieldType::String, 30, "Nome");
    }
    void open(const QVariant& code, const QVariant& all) {
        qry.Close();
        qry.ParamByName("P_CDFILIAL").SetValue(code);
        qry.ParamByName("p_tcdfilial").SetValue(all); // names in any case
        qry.Open();
    }
};

} // namespace

TEST_P(Queries, AllRowsParameterAndExactCode) {
    QryFilial q;
    q.open(QVariant(), "T");
    ASSERT_GE(q.qry.Query()->RecordCount(), 2);
    EXPECT_EQ(q.CDFILIAL->AsString(), "0001");
    q.qry.Query()->Next();
    EXPECT_EQ(q.CDFILIAL->AsString(), "0002");

    q.open("0001", QVariant());
    EXPECT_EQ(q.qry.Query()->RecordCount(), 1);
    EXPECT_EQ(q.NMFILIAL->AsString(), "Cozinha Guarulhos");

    q.open("9999", QVariant());
    EXPECT_TRUE(q.qry.IsEmpty());
}

TEST_P(Queries, OutsideTextIsOnlyEverAValue) {
    const char* attempts[] = {"0001' OR '1'='1", "0001') OR ('1'='1", "x'; DROP TABLE FILIAL; --"};
    for (const char* text : attempts) {
        SCOPED_TRACE(text);
        QryFilial q;
        q.open(QString::fromUtf8(text), QVariant());
        EXPECT_TRUE(q.qry.IsEmpty());
        q.open(QVariant(), QString::fromUtf8(text));
        EXPECT_TRUE(q.qry.IsEmpty());
    }
    QryFilial q;
    q.open(QVariant(), "T");
    EXPECT_GE(q.qry.Query()->RecordCount(), 2); // the table is still there
}

TEST_P(Queries, DatesAndTheLastLevelOfProducts) {
    TADOIBQuery manual;
    manual.SetSQL(kQryManualCia);
    manual.AddField("CDMANCIA", FieldType::String, 4);
    manual.AddField("DSMANUAL", FieldType::String, 30);
    TField* start = manual.AddField("DTINIVGMA", FieldType::DateTime);
    manual.AddField("DTFIMVGMA", FieldType::DateTime);
    manual.ParamByName("P_CDFILIAL").SetAsString("0001");
    manual.ParamByName("P_CDCIA").SetAsString("0001");
    manual.ParamByName("P_CDMANCIA").SetAsString("");
    manual.ParamByName("P_TCDMANCIA").SetAsString("T");
    manual.Open();
    ASSERT_FALSE(manual.IsEmpty());
    EXPECT_TRUE(start->AsDateTime().isValid());

    const int levels = DBPictObj(0).GetTtNiveis();
    EXPECT_EQ(levels, 4);
    TADOIBQuery produto;
    produto.SetSQL(kQryProduto);
    TField* arv = produto.AddField("CDARVPROD", FieldType::String, 20, "Código", true, DBPict(0));
    TField* cd = produto.AddField("CDPRODUTO", FieldType::String, 10, {}, false);
    produto.AddField("NMPRODUTO", FieldType::String, 50, "Nome");
    produto.AddField("CDNVPRODUTO", FieldType::String, 1, {}, false);
    produto.AddField("SGUNIDADE", FieldType::String, 10, {}, false);
    produto.ParamByName("P_TCDARVPROD").SetAsString("T");
    produto.ParamByName("P_CDARVPROD").Clear();
    produto.ParamByName("CDNVPRODUTO").SetAsString(QString::number(levels));
    produto.Open();
    ASSERT_FALSE(produto.IsEmpty());
    for (produto.Query()->First(); !produto.Query()->Eof(); produto.Query()->Next())
        ASSERT_EQ(arv->AsString(), cd->AsString()); // at a leaf the tree code is the product code
    EXPECT_EQ(arv->EditMask(), "9.99.999.9999;0;_");
}

TEST_P(Queries, MistakesInTheQueryAreClearErrors) {
    QryFilial q;
    EXPECT_THROW(q.qry.ParamByName("P_CDCIA"), Exception);

    TADOIBQuery wrongField;
    wrongField.setObjectName("qryCompanhia");
    wrongField.SetSQL(kQryFilial);
    wrongField.AddField("SGCIA", FieldType::String, 5);
    wrongField.ParamByName("P_TCDFILIAL").SetAsString("T");
    try {
        wrongField.Open();
        ADD_FAILURE() << "opened without its field";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("SGCIA")) << e.what();
    }

    TADOIBQuery badSql;
    badSql.setObjectName("qryErrada");
    badSql.SetSQL("SELECT NADA FROM TABELA_QUE_NAO_EXISTE WHERE X = :P_X");
    try {
        badSql.Open();
        ADD_FAILURE() << "ran";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("qryErrada")) << e.what();
    }
}

TEST_P(Queries, CodePicturesAndTheirCheck) {
    EXPECT_EQ(DBPict(0), "9.99.999.9999;0;_");
    EXPECT_EQ(DBPict(6), "9.99.999.9999;0;_");
    EXPECT_THROW(DBPictObj(99), Exception);

    qtsupport::RecordingMessageSink sink;
    struct Case {
        const char* code;
        bool valid;
        const char* stored;
    };
    // Only a complete code of the last level passes: a group code ("1", "101") is no product.
    const Case cases[] = {{"1010010001", true, "1010010001"},
                          {"1.01.001.0001", true, "1010010001"},
                          {" 1010010001 ", true, "1010010001"},
                          {"1", false, "1"},
                          {"101", false, "101"},
                          {"1.01.001", false, "1.01.001"},
                          {"1.01.0010.001", false, "1.01.0010.001"},
                          {"1-01-001-0001", false, "1-01-001-0001"},
                          {"12", false, "12"},
                          {"10100100011", false, "10100100011"},
                          {"101001000a", false, "101001000a"},
                          {"' OR 1=1 --", false, "' OR 1=1 --"},
                          {"1a", false, "1a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        QString code = c.code;
        if (c.valid) {
            EXPECT_TRUE(ValidEx(nullptr, 0, code, {}, "", true));
            EXPECT_EQ(code, c.stored);
        } else {
            sink.clear();
            EXPECT_THROW(ValidEx(nullptr, 0, code, {}, "", true), EAbort);
            EXPECT_EQ(sink.count(), 1);
            // Its own message names the code and what the picture asks for.
            EXPECT_TRUE(sink.last().contains(QString::fromUtf8(c.code).trimmed()))
                << sink.last().toStdString();
            EXPECT_TRUE(sink.last().contains("10 dígitos")) << sink.last().toStdString();
            EXPECT_EQ(code, c.stored);
            EXPECT_FALSE(ValidEx(nullptr, 0, code, {}, "Produto inválido.", false));
            EXPECT_EQ(sink.last(), "Produto inválido.");
        }
    }
}

// The lookups' own PostgreSQL connection: a backend ended under it is replaced and the query run again
// (they only read); a database that refuses connections is said to be unavailable, in words, and found
// again by the next query once it is back.
TEST(DtmDBGeral, ABrokenPostgresConnectionIsOpenedAgainOnce) {
    if (testsupport::postgresAdminLocation().empty())
        GTEST_SKIP() << "EVOLCUSTO_TEST_PG is not set";
    testsupport::SampleDatabase database("postgres");
    const std::string name = testsupport::postgresDatabaseName(database.location());
    dtmDBGeral().Open(QString::fromStdString(database.location()));
    QryFilial q;
    q.open(QVariant(), "T");
    const int branches = q.qry.Query()->RecordCount();
    ASSERT_GE(branches, 2);

    ASSERT_EQ(testsupport::terminateBackends(name), 1);
    ASSERT_NO_THROW(q.open(QVariant(), "T"));
    EXPECT_EQ(q.qry.Query()->RecordCount(), branches);

    testsupport::allowConnections(name, false);
    ASSERT_EQ(testsupport::terminateBackends(name), 1);
    try {
        q.open(QVariant(), "T");
        ADD_FAILURE() << "answered while the database refuses connections";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("O banco de dados está indisponível")) << e.what();
    }
    testsupport::allowConnections(name, true);
    ASSERT_NO_THROW(q.open(QVariant(), "T"));
    EXPECT_EQ(q.qry.Query()->RecordCount(), branches);
    dtmDBGeral().Close();
}

TEST(DtmDBGeral, AMissingFileIsAnErrorNotANewDatabase) {
    try {
        dtmDBGeral().Open("/nonexistent/dir/geral.db");
        ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("/nonexistent/dir/geral.db")) << e.what();
    }
    EXPECT_FALSE(dtmDBGeral().IsOpen());
    EXPECT_THROW(dtmDBGeral().Database(), Exception);
}

// Which database a location names follows the database's one rule; the error names what was tried and
// never the password. Nothing listens on port 1, so each PostgreSQL location fails at once.
TEST(DtmDBGeral, ALocationOpensTheKindOfDatabaseItNames) {
    struct Case {
        const char* location;
        const char* named;  // in the error
        const char* secret; // never in the error
    };
    const Case cases[] = {
        {"/nonexistent/dir/dbname=x.db", "/nonexistent/dir/dbname=x.db", ""},
        {"host=127.0.0.1 port=1 user=evol", "PostgreSQL 127.0.0.1/", ""},
        {"host=127.0.0.1 port=1 dbname='evol custo' user=evol password='se\\'gredo'",
         "PostgreSQL 127.0.0.1/evol custo", "gredo"},
        {"postgresql://evol:segredo@127.0.0.1:1/evolcusto", "PostgreSQL 127.0.0.1/evolcusto", "segredo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        try {
            dtmDBGeral().Open(QString::fromUtf8(c.location));
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.named))) << e.what();
            if (*c.secret) {
                EXPECT_FALSE(e.Message().contains(QString::fromUtf8(c.secret))) << e.what();
            }
        }
        EXPECT_FALSE(dtmDBGeral().IsOpen());
    }
}

// A desktop that logs in to a shared PostgreSQL as the role `evolcusto-db role desktop` made reads its
// lookups; a table that role may not read is named to the user with the role, not in the driver's words.
TEST(DtmDBGeral, ATableTheDesktopRoleMayNotReadIsNamedWithTheRole) {
    if (testsupport::postgresAdminLocation().empty())
        GTEST_SKIP() << "EVOLCUSTO_TEST_PG is not set: the roles are PostgreSQL's";
    testsupport::SampleDatabase sample("postgres");
    testsupport::TempDir dir;
    const std::string role = "evolcusto_h_" + testsupport::randomHex(4);
    const std::string password = testsupport::randomHex(12);
    testsupport::requireSuccess(
        testsupport::runProcess(testsupport::dbToolPath(), {"role", "desktop", role, "--password-file",
                                                            dir.write("senha", password + "\n"), sample.location()}),
        "evolcusto-db role desktop");
    dtmDBGeral().Open(QString::fromStdString(sample.location() + " user='" + role + "' password='" + password + "'"));
    QryFilial filial;
    filial.open(QVariant(), "T");
    EXPECT_GE(filial.qry.Query()->RecordCount(), 2);

    TADOIBQuery operators;
    operators.setObjectName("qryOperador");
    operators.SetSQL("SELECT CDOPERADOR FROM OPERADOR");
    try {
        operators.Open();
        ADD_FAILURE() << "the desktop role read OPERADOR";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromStdString(role))) << e.what();
        EXPECT_TRUE(e.Message().contains("não tem permissão para ler a tabela OPERADOR")) << e.what();
        EXPECT_FALSE(e.Message().contains("permission denied")) << e.what();
    }
    dtmDBGeral().Close();

    dtmDBGeral().Open(QString::fromStdString(sample.location()));
    QSqlQuery drop(dtmDBGeral().Database());
    EXPECT_TRUE(drop.exec(QString::fromStdString("DROP OWNED BY " + role)));
    EXPECT_TRUE(drop.exec(QString::fromStdString("DROP ROLE " + role)));
    dtmDBGeral().Close();
}

INSTANTIATE_TEST_SUITE_P(Backends, Queries, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });
