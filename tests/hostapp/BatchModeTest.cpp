// The batch mode of the real evolcusto-host: a script drives the real screens, logged in on the real cost
// server, and each dump line reproduces the screen states the widget tests check in-process.

#include "tests/hostapp/HostRunner.h"

#include <QJsonArray>

namespace hostapptest {
namespace {

// Key of the filter screen in each dump. The scripts' close step spells the same name out, so the
// two have to change together.
constexpr const char* kFilter = "frmEvolucaoCusto";

// A missing key gives an empty object in Qt's JSON classes, so a dump without the screen does not
// crash here; the checks on its values fail instead.
QJsonObject screenOf(const QJsonObject& dump) {
    return dump["screens"][QLatin1String(kFilter)].toObject();
}

QString text(const QJsonObject& dump, const char* name) {
    return control(dump, kFilter, name, "text").toString();
}
bool enabled(const QJsonObject& dump, const char* name) {
    return control(dump, kFilter, name, "enabled").toBool();
}
QString color(const QJsonObject& dump, const char* name) {
    return control(dump, kFilter, name, "color").toString();
}

// The parameter names the server backend, and each test starts its own session on it, so no state
// passes from one test or backend to the next.
class BatchMode : public ::testing::TestWithParam<std::string> {};

TEST_P(BatchMode, ScriptReproducesCreationStatesClearingResolutionAndClose) {
    HostSession session(GetParam());
    // The whole script runs before anything is checked. Dumps are numbered in the order of their
    // steps, 0 to 7, so adding or removing a dump step shifts the indices used below. The display
    // step comes before iniproc because the new screen chooses its window state from the size.
    const HostRun run = session.runScript(R"([
        {"display":{"width":640,"height":480}},
        {"iniproc":{}},
        {"dump":{}},
        {"select":{"control":"cbbTipoGrafico","index":4}},
        {"select":{"control":"cbbTipoReceita","index":4}},
        {"dump":{}},
        {"select":{"control":"cbbTipoGrafico","index":5}},
        {"select":{"control":"cbbTipoProduto","index":6}},
        {"check":{"control":"rbtSem"}},
        {"focus":{"control":"medCdProduto2"}},
        {"dump":{}},
        {"select":{"control":"cbbTipoGrafico","index":2}},
        {"set":{"control":"edtNrVoo","text":"1234"}},
        {"set":{"control":"edtTrecho","text":"GRU - GIG"}},
        {"set":{"control":"edtManual","text":"0001"}},
        {"set":{"control":"edtDsManual","text":"Manual de verão"}},
        {"set":{"control":"edtSgCia","text":"abc"}},
        {"exit":{"control":"edtSgCia"}},
        {"dump":{}},
        {"display":{"width":640,"height":400}},
        {"activate":{}},
        {"dump":{}},
        {"close":{"screen":"frmEvolucaoCusto"}},
        {"dump":{}},
        {"display":{"width":800,"height":600}},
        {"iniproc":{}},
        {"iniproc":{}},
        {"dump":{}},
        {"click":{"control":"sbtCancel"}},
        {"dump":{}}
    ])");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both checks stop the test, since the dumps are indexed without further tests from here on.
    ASSERT_EQ(run.dumps.size(), 8u) << run.output;

    // A new screen at 640 x 480: maximized, chart kind "Empresa", only kind, dates and branch usable.
    const QJsonObject& created = run.dumps[0];
    EXPECT_EQ(screenOf(created)["windowState"].toString(), "maximized");
    EXPECT_EQ(screenOf(created)["focus"].toString(), "cbbTipoGrafico");
    EXPECT_EQ(text(created, "cbbTipoGrafico"), "Empresa");
    EXPECT_EQ(control(created, kFilter, "cbbTipoGrafico", "index").toInt(), 0);
    EXPECT_EQ(color(created, "cbbTipoGrafico"), "clInfoBk");
    EXPECT_FALSE(enabled(created, "cbbIntervalo"));
    // A disabled field takes the button face colour, while the usable ones above and below are
    // clInfoBk, so colour and state are checked as a pair.
    EXPECT_EQ(color(created, "cbbIntervalo"), "clBtnFace");
    EXPECT_FALSE(enabled(created, "grbPreco"));
    EXPECT_TRUE(control(created, kFilter, "rbtCom", "checked").toBool());
    EXPECT_EQ(text(created, "edtCdFilial"), "0001");
    EXPECT_TRUE(enabled(created, "edtCdFilial"));
    // Only the code 0001 was given, so a filled name shows that the branch was resolved on the
    // server; the name itself is not fixed here.
    EXPECT_FALSE(text(created, "edtNmFilial").isEmpty());
    EXPECT_EQ(control(created, kFilter, "edtNmFilial", "left").toInt(), 170);
    EXPECT_EQ(created["messages"].toArray(), QJsonArray());
    EXPECT_EQ(created["cursor"].toString(), "default");

    // Recipe with an airline cost measure: airline and manual open up, painted clInfoBk.
    const QJsonObject& recipe = run.dumps[1];
    // Opened by the two select steps, chart kind 4 and then recipe kind 4. The label and the
    // lookup button have to follow their edit, not just the edit itself.
    for (const char* name : {"edtSgCia", "sbtCompanhia", "lblSgCia", "edtManual", "btnManual", "medCdReceita",
                             "grbPreco", "cbbTipoReceita"})
        EXPECT_TRUE(enabled(recipe, name)) << name;
    EXPECT_EQ(color(recipe, "edtSgCia"), "clInfoBk");
    // The recipe code is open at this point, and the product code has to stay shut beside it.
    EXPECT_FALSE(enabled(recipe, "medCdProduto"));

    // Product, "Comparativo de Compra Líquido": second product without the interval.
    const QJsonObject& product = run.dumps[2];
    EXPECT_TRUE(enabled(product, "medCdProduto2"));
    EXPECT_EQ(color(product, "medCdProduto2"), "clInfoBk");
    EXPECT_FALSE(enabled(product, "cbbIntervalo"));
    // This edit was enabled in the dump before, so the change of chart kind has to close what the
    // earlier kind had opened.
    EXPECT_FALSE(enabled(product, "edtSgCia"));
    EXPECT_TRUE(control(product, kFilter, "rbtSem", "checked").toBool());
    // Only rbtSem was checked by the script; rbtCom, the one set at creation, has to give way by
    // itself.
    EXPECT_FALSE(control(product, kFilter, "rbtCom", "checked").toBool());
    EXPECT_EQ(screenOf(product)["focus"].toString(), "medCdProduto2");

    // A new airline code empties the flight and its leg; the manual stays.
    const QJsonObject& cleared = run.dumps[3];
    // Typed as abc and read back as ABC. Flight, leg and manual were filled before the code was
    // set, so what is empty below was emptied by the new code and its exit.
    EXPECT_EQ(text(cleared, "edtSgCia"), "ABC");
    EXPECT_EQ(text(cleared, "edtNrVoo"), "");
    EXPECT_EQ(text(cleared, "edtTrecho"), "");
    EXPECT_EQ(text(cleared, "edtManual"), "0001");
    EXPECT_EQ(text(cleared, "edtDsManual"), "Manual de verão");

    // The screen had opened maximized. Changing the display and then running the activate step has
    // to work the state out again, and one differing dimension is enough for normal.
    EXPECT_EQ(screenOf(run.dumps[4])["windowState"].toString(), "normal") << "640 x 400 is not 640 x 480";
    EXPECT_TRUE(run.dumps[5]["screens"].toObject().isEmpty()) << "the closed screen is gone";

    // Two IniProc after the close: one fresh screen, normal at 800 x 600.
    const QJsonObject& fresh = run.dumps[6];
    EXPECT_EQ(run.dumps[6]["screens"].toObject().size(), 1);
    EXPECT_EQ(screenOf(fresh)["windowState"].toString(), "normal");
    // The closed screen had been left on index 2 with airline ABC; finding index 0 and no airline
    // shows that nothing was carried over.
    EXPECT_EQ(control(fresh, kFilter, "cbbTipoGrafico", "index").toInt(), 0);
    EXPECT_EQ(text(fresh, "edtSgCia"), "");
    EXPECT_FALSE(enabled(fresh, "edtSgCia"));

    EXPECT_TRUE(run.dumps[7]["screens"].toObject().isEmpty()) << "sbtCancel closes the screen";
}

// Reads one dataset's entry by name; as with the screens, an unknown name gives an empty object.
QJsonObject dataSet(const QJsonObject& dump, const char* name) {
    return dump["datasets"][QLatin1String(name)].toObject();
}

TEST_P(BatchMode, LookupStepsPickFromTheListAsOfferedAndTheDumpShowsListAndDatasets) {
    HostSession session(GetParam());
    // A lookup step presses the button and answers the list it opens: by row, counted from 0, by
    // code, or with cancel. A filter is applied before the row is taken. The exit after the flight
    // is there to show that leaving the field does not undo the pick.
    const HostRun run = session.runScript(R"([
        {"iniproc":{}},
        {"dump":{}},
        {"select":{"control":"cbbTipoGrafico","index":2}},
        {"lookup":{"control":"sbtCompanhia","row":0}},
        {"dump":{}},
        {"lookup":{"control":"sbtVoo","filter":"1500","row":1}},
        {"exit":{"control":"edtNrVoo"}},
        {"dump":{}},
        {"lookup":{"control":"btnManual","code":"0002"}},
        {"lookup":{"control":"btpFilial","filter":"galeão","cancel":true}},
        {"dump":{}},
        {"lookup":{"control":"sbtCompanhia","code":"SRR"}},
        {"set":{"control":"edtCdFilial","text":"0002"}},
        {"lookup":{"control":"btnManual","row":0}},
        {"dump":{}}
    ])");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 5u) << run.output;

    // Before any lookup: no list; the lookup queries closed, the server lists empty.
    EXPECT_TRUE(run.dumps[0]["lookup"].isNull());
    EXPECT_FALSE(dataSet(run.dumps[0], "qryCompanhia")["active"].toBool());
    EXPECT_EQ(dataSet(run.dumps[0], "cdsVoo")["recordCount"].toInt(), 0);
    // Datasets are listed by name even before they are used, so a script's reader can tell a
    // closed one from an unknown one.
    EXPECT_TRUE(run.dumps[0]["datasets"].toObject().contains("cdsCustoCiaMa"));

    // The airline list as offered, and the query left on the picked row.
    const QJsonObject airlines = run.dumps[1]["lookup"].toObject();
    EXPECT_EQ(airlines["button"].toString(), "sbtCompanhia");
    EXPECT_EQ(airlines["title"].toString(), "Companhia");
    EXPECT_EQ(airlines["columns"].toArray(), QJsonArray({"Sigla", "Nome"}));
    // Stops the test on a wrong count, as the first row is read next.
    ASSERT_EQ(airlines["rows"].toArray().size(), 4);
    EXPECT_EQ(airlines["rows"].toArray()[0].toArray(), QJsonArray({"ASU", "Aerosul Linhas Aéreas"}));
    EXPECT_EQ(text(run.dumps[1], "edtSgCia"), "ASU");
    EXPECT_EQ(text(run.dumps[1], "edtNmCia"), "Aerosul Linhas Aéreas");
    const QJsonObject qryCompanhia = dataSet(run.dumps[1], "qryCompanhia");
    EXPECT_TRUE(qryCompanhia["active"].toBool());
    EXPECT_EQ(qryCompanhia["recordCount"].toInt(), 4);
    // The list shows only Sigla and Nome, yet the current record gives the internal code 0001. The
    // query therefore has to stand on the picked record, not merely have its two visible values
    // copied to the edits.
    EXPECT_EQ(qryCompanhia["current"].toObject()["CDCIA"].toString(), "0001");

    // The filter narrows the list before the row is counted; the picked leg stays after the exit.
    const QJsonObject flights = run.dumps[2]["lookup"].toObject();
    EXPECT_EQ(flights["columns"].toArray(), QJsonArray({"Vôo", "Trecho", "Origem", "Destino"}));
    // Flight 1500 has two legs after filtering, and row 1 is the second of them. The leg's text is
    // in cell 1, under Trecho, which is where the expected value below is read from.
    ASSERT_EQ(flights["rows"].toArray().size(), 2);
    EXPECT_EQ(text(run.dumps[2], "edtNrVoo"), "1500");
    EXPECT_EQ(text(run.dumps[2], "edtTrecho"), flights["rows"].toArray()[1].toArray()[1].toString());
    // The current record is the second leg, so the row number picked in the filtered list was
    // carried back to the right record of the dataset.
    EXPECT_EQ(dataSet(run.dumps[2], "cdsVoo")["current"].toObject()["CDTRECHO"].toString(), "0002");
    EXPECT_EQ(run.dumps[2]["messages"].toArray(), QJsonArray());

    // Picked by its code; then a cancelled list changes nothing but is the last one offered.
    EXPECT_EQ(text(run.dumps[3], "edtManual"), "0002");
    // The cancelled list offered 0002, so an unchanged 0001 shows that cancelling wrote nothing.
    EXPECT_EQ(text(run.dumps[3], "edtCdFilial"), "0001");
    const QJsonObject branches = run.dumps[3]["lookup"].toObject();
    EXPECT_EQ(branches["title"].toString(), "Filial");
    // The filter galeão finds Cozinha Galeão, so case does not matter, and it matches inside the
    // name, not only at its start.
    EXPECT_EQ(branches["rows"].toArray(), QJsonArray({QJsonArray({"0002", "Cozinha Galeão"})}));

    // SRR serves no airline manual at kitchen 0002: the empty list's message, and no list.
    const QJsonObject empty = run.dumps[4]["lookup"].toObject();
    // The attempt is recorded although no list came up: the entry names the button and carries the
    // message under empty in place of rows.
    EXPECT_EQ(empty["button"].toString(), "btnManual");
    EXPECT_EQ(empty["empty"].toString(), "Não há manual cadastrado para companhia informada.");
    EXPECT_FALSE(empty.contains("rows"));
    // The same text also has to reach the user, once and with no other message beside it.
    EXPECT_EQ(run.dumps[4]["messages"].toArray(),
              QJsonArray({"Não há manual cadastrado para companhia informada."}));
}

TEST_P(BatchMode, BoundLoginLocksTheBranchKeepingItsColour) {
    HostSession session(GetParam());
    // The second argument asks for the bound login that this test is about; the other tests leave
    // it out and find the branch open for editing.
    const HostRun run = session.runScript(R"([{"iniproc":{}},{"dump":{}}])", true);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    const QJsonObject& dump = run.dumps[0];
    EXPECT_EQ(text(dump, "edtCdFilial"), "0001");
    for (const char* name : {"edtCdFilial", "btpFilial", "lblFilial"})
        EXPECT_FALSE(enabled(dump, name)) << name;
    // Unlike cbbIntervalo in the creation test, which turns clBtnFace when disabled, the locked
    // branch stays clInfoBk. Code that paints by enabled state must leave this edit out.
    EXPECT_EQ(color(dump, "edtCdFilial"), "clInfoBk");
}

// Runs the tests above once for each backend. The parameter becomes the end of the test name, so
// googletest needs it to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, BatchMode, ::testing::ValuesIn(testsupport::backends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace hostapptest
