// The batch mode on the chart screen: a click on the chart button opens it and the following steps run on
// it; the dump shows its title, cost axis, style and series; style switches the series; save writes the
// picture and the series; close runs the server clean-up and the filter screen is back.

#include "tests/hostapp/HostRunner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

namespace hostapptest {
namespace {

// Each test hands HostSession a JSON list of steps, which it runs through the real host program,
// then checks the exit code, the error text, the dumps and the saved files. Dumps are kept in the
// order of their steps, so run.dumps[1] is what the script's second dump step printed. chartOf
// picks the chart screen out of one dump; when that screen is absent it gives an empty object,
// whose members read as defaults. Scripts that need a chart first run iniproc, set both dates and
// click the chart button, and the axis test relies on a setting that outlives one chart within a
// run.
QJsonObject chartOf(const QJsonObject& dump) {
    return dump["screens"]["frmGraficoCusto"].toObject();
}

TEST(ChartBatch, OpensTheChartSwitchesItsStyleSavesItAndClosesIt) {
    HostSession session;
    QTemporaryDir dir;
    const std::string png = dir.filePath("empresa.png").toStdString();
    const std::string csv = dir.filePath("empresa.csv").toStdString();
    const std::string svg = dir.filePath("empresa.svg").toStdString();
    const std::string pdf = dir.filePath("empresa.pdf").toStdString();
    // The raw string is closed and reopened around each file name, so the temporary paths land
    // between the JSON quotes as they are. The three dumps show the chart as it opened, the chart
    // after the style change and the saves, and the screens after the close.
    const HostRun run = session.runScript(R"([
        {"iniproc":{}},
        {"set":{"control":"depInicial","text":"01/01/2025"}},
        {"set":{"control":"depFinal","text":"31/03/2025"}},
        {"click":{"control":"sbtGrafico"}},
        {"dump":{}},
        {"style":{"item":"mnuGrafBarras"}},
        {"save":{"file":")" + png + R"(","width":1000,"height":600}},
        {"save":{"file":")" + csv + R"("}},
        {"save":{"file":")" + svg + R"("}},
        {"save":{"file":")" + pdf + R"("}},
        {"dump":{}},
        {"close":{"screen":"frmGraficoCusto"}},
        {"dump":{}}
    ])");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // An ASSERT, because the checks below index dumps 0 to 2 and would read past the end of a
    // shorter vector.
    ASSERT_EQ(run.dumps.size(), 3u) << run.output;

    const QJsonObject opened = chartOf(run.dumps[0]);
    EXPECT_EQ(opened["windowState"].toString(), "maximized");
    EXPECT_EQ(opened["title"].toArray(), QJsonArray({"Custo da Empresa", "(01/01/2025 - 31/03/2025)"}));
    EXPECT_EQ(opened["style"].toString(), "mnuGrafLinhas");
    EXPECT_EQ(opened["leftAxis"]["min"].toDouble(), 0);
    EXPECT_GT(opened["leftAxis"]["max"].toDouble(), 8000);
    const QJsonObject series = opened["series"].toObject();
    EXPECT_EQ(series.size(), 90);
    EXPECT_TRUE(series["Series1"]["active"].toBool());
    EXPECT_FALSE(series["Series2"]["active"].toBool());
    // January to March 2025 has 31 + 28 + 31 = 90 days, so a series with one point a day counts
    // 90.
    EXPECT_EQ(series["Series90"]["count"].toInt(), 90);
    const QJsonObject first = series["Series7"]["first"].toObject();
    EXPECT_EQ(first["x"].toString(), "2025-01-01");
    EXPECT_EQ(first["label"].toString(), "01/01/2025");
    EXPECT_EQ(first["color"].toString(), "#0000ff");
    EXPECT_GT(first["y"].toDouble(), 0);
    EXPECT_EQ(series["Series1"]["last"]["x"].toString(), "2025-03-31");
    EXPECT_TRUE(run.dumps[0]["messages"].toArray().isEmpty());

    const QJsonObject bars = chartOf(run.dumps[1]);
    EXPECT_EQ(bars["style"].toString(), "mnuGrafBarras");
    // The style decides which series is active: with lines it was Series1 and not Series2, with
    // bars it is the reverse.
    EXPECT_TRUE(bars["series"]["Series2"]["active"].toBool());
    EXPECT_FALSE(bars["series"]["Series1"]["active"].toBool());

    // A file that is missing or cannot be decoded loads as a null image of size 0 x 0, so this one
    // check covers the writing, the format and the size asked for in the step.
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(1000, 600));
    QFile csvFile(QString::fromStdString(csv));
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    // Any byte order mark left after decoding is dropped, otherwise the comparison of the first
    // header cell would fail on an invisible character.
    const QStringList lines = QString::fromUtf8(csvFile.readAll()).remove(QChar(0xFEFF)).split("\r\n");
    EXPECT_EQ(lines[0], "Data;Custo unitário da cozinha") << "the series is named in words";
    EXPECT_TRUE(lines[1].startsWith("01/01/2025;")) << lines[1].toStdString();
    // The header, 90 days and the empty piece that split leaves after the last line break make 1 +
    // 90 + 1 = 92.
    EXPECT_EQ(lines.size(), 92);
    EXPECT_GT(QFileInfo(QString::fromStdString(svg)).size(), 1000);
    EXPECT_GT(QFileInfo(QString::fromStdString(pdf)).size(), 1000);

    EXPECT_FALSE(run.dumps[2]["screens"].toObject().contains("frmGraficoCusto"));
    EXPECT_TRUE(run.dumps[2]["screens"].toObject().contains("frmEvolucaoCusto"));
    EXPECT_TRUE(run.dumps[2]["messages"].toArray().isEmpty()) << "DelCustRec answered";
    EXPECT_EQ(run.dumps[2]["cursor"].toString(), "default");
    // The empty message list above shows the host's side of the clean-up; the server's log shows
    // that the call arrived there.
    EXPECT_TRUE(session.server().waitForLog("DelCustRec"));
}

TEST(ChartBatch, StyleAndSaveStopTheScriptWhenTheyCannotRun) {
    HostSession session;
    // steps holds either a whole script or a short word, which the loop replaces with the
    // chart-opening steps plus the one step that must fail.
    struct Case {
        const char* steps;
        const char* reason;
    };
    // A fragment, not valid JSON by itself: it lacks the opening bracket and ends in a comma, so
    // the loop can add one more step and close the list.
    const std::string chart = R"({"iniproc":{}},{"set":{"control":"depInicial","text":"01/01/2025"}},
        {"set":{"control":"depFinal","text":"31/01/2025"}},{"click":{"control":"sbtGrafico"}},)";
    const Case cases[] = {
        {R"([{"iniproc":{}},{"style":{"item":"mnuGrafBarras"}}])", "nenhuma tela de gráfico"},
        {"hidden", "oculto"},
        {"unknown", "não tem o item"},
        {"badext", ".png"},
        {"axisnofit", "\"fit\": true ou false"},
    };
    for (const Case& c : cases) {
        std::string script = c.steps;
        if (script == "hidden")
            script = "[" + chart + R"({"style":{"item":"mnuGrafPizza"}}])";
        else if (script == "unknown")
            script = "[" + chart + R"({"style":{"item":"mnuGrafTorta"}}])";
        else if (script == "badext")
            script = "[" + chart + R"({"save":{"file":"grafico.bmp"}}])";
        else if (script == "axisnofit")
            script = "[" + chart + R"({"axis":{"fit":"sim"}}])";
        const HostRun run = session.runScript(script);
        // These scripts are well formed and use known steps, so they stop while running, with code
        // 3; a script refused for its form ends with 2, as in ErrorsTest.cpp.
        EXPECT_EQ(run.exitCode, 3) << script;
        EXPECT_THAT(run.err, ::testing::HasSubstr(c.reason)) << script;
    }
}

// {"axis":{"fit":...}} switches the cost axis's scale; the dump shows it as "leftAxis":{"min","max","fit"},
// the hint while the designed scale flattens the values, and each series' legend title; the choice carries
// over to the next chart of the run.
TEST(ChartBatch, TheAxisStepFitsTheScaleAndTheDumpShowsItWithTheHintAndTheTitles) {
    HostSession session;
    const HostRun run = session.runScript(R"([
        {"iniproc":{}},
        {"set":{"control":"depInicial","text":"01/01/2025"}},
        {"set":{"control":"depFinal","text":"31/03/2025"}},
        {"click":{"control":"sbtGrafico"}},
        {"dump":{}},
        {"axis":{"fit":true}},
        {"dump":{}},
        {"close":{"screen":"frmGraficoCusto"}},
        {"click":{"control":"sbtGrafico"}},
        {"dump":{}},
        {"axis":{"fit":false}},
        {"dump":{}},
        {"close":{"screen":"frmGraficoCusto"}}
    ])");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 4u) << run.output;

    // Dump 0 is the first chart as opened, 1 after fit true, 2 the second chart as opened, 3 after
    // fit false.
    const auto axis = [&](std::size_t dump) { return chartOf(run.dumps[dump])["leftAxis"].toObject(); };
    const QString hint =
        "Os valores ocupam menos de um décimo da altura do eixo de custo. Ajustar escala aos valores";
    // Opened at the designed scale: 0 to above 8000, and the hint.
    EXPECT_FALSE(axis(0)["fit"].toBool());
    EXPECT_EQ(axis(0)["min"].toDouble(), 0);
    EXPECT_GT(axis(0)["max"].toDouble(), 8000);
    EXPECT_EQ(chartOf(run.dumps[0])["hint"].toString(), hint);
    const QJsonObject series = chartOf(run.dumps[0])["series"].toObject();
    EXPECT_EQ(series["Series1"]["title"].toString(), "Custo unitário da cozinha");
    for (const QString& name : series.keys())
        EXPECT_FALSE(series[name]["title"].toString().startsWith("Series")) << name.toStdString();

    // Fitted: the first and last figures inside, far from 8000, no hint.
    const double first = series["Series1"]["first"]["y"].toDouble();
    const double last = series["Series1"]["last"]["y"].toDouble();
    EXPECT_TRUE(axis(1)["fit"].toBool());
    // The dump gives only the two ends of the series, not its extremes, so the fitted limits are
    // checked as bounds around those ends rather than as exact values.
    EXPECT_LT(axis(1)["min"].toDouble(), std::min(first, last));
    EXPECT_GT(axis(1)["max"].toDouble(), std::max(first, last));
    EXPECT_LT(axis(1)["max"].toDouble(), 1000);
    EXPECT_FALSE(chartOf(run.dumps[1]).contains("hint"));

    // The next chart opens fitted; false gives the designed scale back.
    EXPECT_TRUE(axis(2)["fit"].toBool());
    // Both charts cover the same period and so the same figures, which is why the fitted limit
    // must come out equal and not merely close.
    EXPECT_EQ(axis(2)["max"].toDouble(), axis(1)["max"].toDouble());
    EXPECT_FALSE(axis(3)["fit"].toBool());
    EXPECT_EQ(axis(3)["max"].toDouble(), axis(0)["max"].toDouble());
    EXPECT_EQ(chartOf(run.dumps[3])["hint"].toString(), hint);
}

} // namespace
} // namespace hostapptest
