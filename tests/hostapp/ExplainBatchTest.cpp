// The batch mode's "Por que mudou?": on the kitchen's chart, explain opens the explanation for the days
// asked, the dump shows it as "explain" (its rows adding up to the change of the chart's own figures), save
// writes its rows as CSV, the other view by item, close closes it; a day without a figure is the server's
// message, explain without a chart stops the script, and the host ends cleanly with the window still open.

#include "HostRunner.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cmath>

namespace hostapptest {
namespace {

TEST(ExplainBatch, OpensDumpsSavesAndClosesTheExplanation) {
    HostSession session;
    QTemporaryDir dir;
    const std::string csv = dir.filePath("variacao.csv").toStdString();
    const HostRun run = session.runScript(R"([
        {"iniproc":{}},
        {"set":{"control":"depInicial","text":"01/01/2025"}},
        {"set":{"control":"depFinal","text":"31/03/2025"}},
        {"click":{"control":"sbtGrafico"}},
        {"explain":{"from":"2025-01-01","to":"2025-03-31","view":"composition"}},
        {"dump":{}},
        {"save":{"file":")" + csv + R"("}},
        {"explain":{"from":"2025-02-01","to":"2025-03-31","view":"items","series":"Series1"}},
        {"dump":{}},
        {"close":{"screen":"frmPorQueMudou"}},
        {"explain":{"from":"2024-01-01","to":"2025-03-31"}},
        {"dump":{}},
        {"explain":{"from":"2025-01-01","to":"2025-03-31"}}
    ])");
    // The last step leaves the window open: the host ends cleanly with it (it goes with its chart screen).
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u) << run.output;

    const QJsonObject chart = run.dumps[0]["screens"]["frmGraficoCusto"].toObject();
    const QJsonObject explain = run.dumps[0]["explain"].toObject();
    ASSERT_FALSE(explain.isEmpty()) << run.output;
    EXPECT_EQ(explain["from"].toString(), "2025-01-01");
    EXPECT_EQ(explain["to"].toString(), "2025-03-31");
    // The whole is the chart's own first and last figure.
    EXPECT_NEAR(explain["initial"].toDouble(), chart["series"]["Series1"]["first"]["y"].toDouble(), 1e-9);
    EXPECT_NEAR(explain["final"].toDouble(), chart["series"]["Series1"]["last"]["y"].toDouble(), 1e-9);
    EXPECT_NEAR(explain["change"].toDouble(), explain["final"].toDouble() - explain["initial"].toDouble(), 1e-9);
    const QJsonArray rows = explain["rows"].toArray();
    ASSERT_GT(rows.size(), 5);
    EXPECT_EQ(rows[0]["kind"].toString(), "T");
    EXPECT_EQ(rows[0]["level"].toInt(), 0);
    EXPECT_EQ(rows[1]["kind"].toString(), "C");
    double parts = 0;
    for (const QJsonValue r : rows)
        if (r["level"].toInt() == 1)
            parts += r["contribution"].toDouble();
    EXPECT_NEAR(parts, explain["change"].toDouble(), 1e-9 * std::max(1.0, std::fabs(explain["change"].toDouble())));
    for (const char* key : {"kind", "code", "description", "level", "quantity", "initial", "final", "contribution"})
        EXPECT_TRUE(rows[1].toObject().contains(QLatin1String(key))) << key;

    QFile file(QString::fromStdString(csv));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split("\r\n");
    EXPECT_EQ(lines.size(), rows.size() + 2); // the header, the rows, the empty end
    EXPECT_TRUE(lines[0].startsWith("Nível;Tipo;Código;Descrição")) << lines[0].toStdString();

    const QJsonObject items = run.dumps[1]["explain"].toObject();
    EXPECT_EQ(items["view"].toString(), "items");
    EXPECT_EQ(items["from"].toString(), "2025-02-01");
    const QJsonArray itemRows = items["rows"].toArray();
    for (const QJsonValue r : itemRows)
        if (r["level"].toInt() == 1) {
            EXPECT_TRUE(r["kind"].toString() == "I" || r["kind"].toString() == "X" || r["kind"].toString() == "O")
                << r["kind"].toString().toStdString();
        }

    // Closed: no explanation; a day before the figures: the server's message, nothing opened.
    EXPECT_FALSE(run.dumps[2].contains("explain"));
    EXPECT_FALSE(run.dumps[2]["screens"].toObject().contains("frmPorQueMudou"));
    const QJsonArray messages = run.dumps[2]["messages"].toArray();
    ASSERT_EQ(messages.size(), 1) << run.output;
    EXPECT_TRUE(messages[0].toString().contains("2024-01-01")) << messages[0].toString().toStdString();
}

TEST(ExplainBatch, ExplainStopsTheScriptWithoutAChartOrWithABadDate) {
    HostSession session;
    const std::string chart = R"({"iniproc":{}},{"set":{"control":"depInicial","text":"01/01/2025"}},
        {"set":{"control":"depFinal","text":"31/01/2025"}},{"click":{"control":"sbtGrafico"}},)";
    const std::pair<std::string, const char*> cases[] = {
        {R"([{"iniproc":{}},{"explain":{"from":"2025-01-01","to":"2025-01-31"}}])", "nenhuma tela de gráfico"},
        {"[" + chart + R"({"explain":{"from":"01/01/2025","to":"2025-01-31"}}])", "AAAA-MM-DD"},
        {"[" + chart + R"({"explain":{"from":"2025-01-01","to":"2025-01-31","view":"tree"}}])", "composition"},
    };
    for (const auto& [script, reason] : cases) {
        const HostRun run = session.runScript(script);
        EXPECT_EQ(run.exitCode, 3) << script;
        EXPECT_THAT(run.err, ::testing::HasSubstr(reason)) << script;
    }
}

} // namespace
} // namespace hostapptest
