// "Por que mudou?" on the chart screen, with the request's explainChange answering a split written by hand:
// the series and the days asked about, the window's figures, views, rows, CSV and bridge chart, the item's
// own chart on a double click (the chart screen's instance and flag its own again after), and a refusal
// shown as a message.

#include "ChartRequests.h"

#include "chart/BridgeChart.h"
#include "chart/TfrmPorQueMudou.h"

#include "host/services/Exceptions.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace charttest {
namespace {

namespace host = evolcusto::host;
using Cli_vtr51401::ChangeQuestion;
using Cli_vtr51401::ChartKind;
using Cli_vtr51401::TfrmPorQueMudou;
using evolcusto::server::DataPacket;
using evolcusto::server::FieldDef;
using evolcusto::server::FieldType;

const QStringList kRecipeFields{"VRCUSULCRLIQ",  "VRCUSULCRBRU",  "VRCUSMEDRLIQ",  "VRCUSMEDRBRU",
                                "VRCUSULCRCLIQ", "VRCUSULCRCBRU", "VRCUSMEDRCLIQ", "VRCUSMEDRCBRU"};

// 10.00 -> 12.00: item A 0.5 kg from 3.00 to 6.00 (one entry), sub-recipe S 0.50 (item B under it).
DataPacket splitPacket() {
    DataPacket p;
    p.fields = {{"NRLINHA", FieldType::Integer, 0},   {"NRLINHAPAI", FieldType::Integer, 0},
                {"IDTPLINHA", FieldType::String, 1},  {"CODIGO", FieldType::String, 20},
                {"DESCRICAO", FieldType::String, 60}, {"QTUSADA", FieldType::Float, 0},
                {"VRINICIAL", FieldType::Float, 0},   {"VRFINAL", FieldType::Float, 0},
                {"VRCONTRIB", FieldType::Float, 0}};
    auto row = [](int line, int parent, const char* kind, const char* code, const char* text, double q, double a,
                  double b, double c) {
        return QVariantList{qint64(line), qint64(parent), kind, code, text, q, a, b, c};
    };
    p.rows = {row(1, 0, "T", "R", "Receita R", 1, 10, 12, 2), row(2, 1, "I", "A", "Item A", 0.5, 3, 6, 1.5),
              row(3, 2, "E", "2025-02-04/1", "Entrada de estoque", 8, 3, 6, 1.5),
              row(4, 1, "R", "S", "Sub S", 1, 2, 2.5, 0.5), row(5, 4, "I", "B", "Item B", 1, 2, 2.5, 0.5)};
    return p;
}

std::vector<CostRow> recipeDays() {
    std::vector<CostRow> rows;
    for (int d = 3; d <= 5; ++d)
        rows.push_back({QDate(2025, 2, d), std::vector<std::optional<double>>(8, 10.0 + d)});
    return rows;
}

TEST_F(ChartScreenTest, ExplainsTheShownSeriesBetweenTheVisibleDaysAndShowsTheSplit) {
    Cli_vtr51401::ChartRequest request = requestFor(ChartKind::Receita, 4); // "Custo Médio Líquido (Cia)"
    request.costs = costPacket("DTCUSTOAP", kRecipeFields, recipeDays());
    std::vector<ChangeQuestion> asked;
    request.explainChange = [&](const ChangeQuestion& q) {
        asked.push_back(q);
        return splitPacket();
    };
    std::vector<std::tuple<QString, QDate, QDate>> opened;
    request.openProductChart = [&](const QString& product, const QDate& a, const QDate& b) {
        opened.emplace_back(product, a, b);
        Cli_vtr51401::frmGraficoCusto = nullptr; // as the item's own chart screen leaves them when it closes
        Cli_vtr51401::boIDCriado = false;
    };
    const auto chart = createdChart(request);
    Cli_vtr51401::frmGraficoCusto = chart.get();
    Cli_vtr51401::boIDCriado = true;

    // The toolbar's action: the one series shown, the first and last day of the visible range.
    chart->actPorQueMudou->trigger();
    ASSERT_EQ(messages.count(), 0) << messages.texts().join("; ").toStdString();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].from, QDate(2025, 2, 3));
    EXPECT_EQ(asked[0].to, QDate(2025, 2, 5));
    EXPECT_EQ(asked[0].measure, 4);
    EXPECT_FALSE(asked[0].byItem);
    EXPECT_TRUE(chart->pmnTipoGraf->actions().contains(chart->actPorQueMudou));

    auto* window = dynamic_cast<TfrmPorQueMudou*>(chart->OpenExplanation());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->lblVariacao->text(), "Variação: R$ 2,00 (+20,00 %)");
    EXPECT_EQ(window->lblInicial->text(), "Custo em 03/02/2025: R$ 10,00");
    const QJsonObject shown = window->Describe();
    EXPECT_EQ(shown["from"].toString(), "2025-02-03");
    EXPECT_EQ(shown["change"].toDouble(), 2);
    const QJsonArray rows = shown["rows"].toArray();
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[2]["kind"].toString(), "E");
    EXPECT_EQ(rows[2]["level"].toInt(), 2);
    EXPECT_EQ(rows[4]["level"].toInt(), 2);
    EXPECT_EQ(window->tvwComposicao->model()->rowCount(), 1); // the whole, its parts under it

    // The bridge: A, the two parts (largest first), B.
    const auto& steps = window->bchPonte->steps();
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps[1].label, "Item A");
    EXPECT_DOUBLE_EQ(steps[1].from, 10);
    EXPECT_DOUBLE_EQ(steps[2].to, 12);
    EXPECT_DOUBLE_EQ(steps[3].to, 12);

    // The other tab asks by item; its list holds the whole's parts.
    window->SetView(1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].byItem);
    EXPECT_EQ(window->lvwItens->model()->rowCount(), 2);
    EXPECT_EQ(window->Describe()["view"].toString(), "items");

    QTemporaryDir dir;
    const QString csv = dir.filePath("variacao.csv");
    window->SaveCsv(csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)).split("\r\n");
    ASSERT_EQ(lines.size(), 7); // header, five rows, the empty end
    EXPECT_EQ(lines[0], "Nível;Tipo;Código;Descrição;Quantidade;Valor em 03/02/2025;Valor em 05/02/2025;Contribuição");
    EXPECT_EQ(lines[2], "1;Item;A;  Item A;0,5;3;6;1,5");

    // A double click on an item opens its chart over the same days; the screen is the instance again.
    window->OpenItemChart(1);
    window->OpenItemChart(2); // an entry: nothing
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::get<0>(opened[0]), "A");
    EXPECT_EQ(std::get<2>(opened[0]), QDate(2025, 2, 5));
    EXPECT_EQ(Cli_vtr51401::frmGraficoCusto, chart.get());
    EXPECT_TRUE(Cli_vtr51401::boIDCriado);
    Cli_vtr51401::frmGraficoCusto = nullptr;
    Cli_vtr51401::boIDCriado = false;
}

TEST_F(ChartScreenTest, ExplainNamesTheComparedProductAndShowsARefusal) {
    Cli_vtr51401::ChartRequest request = requestFor(ChartKind::Produto, 0, 6); // "Comparativo de Compra Líquido"
    const QStringList fields{"VRCUSTOCOMLIQ", "VRCUSTOCOMBRU", "VRCUSTOMEDLIQ", "VRCUSTOMEDBRU"};
    std::vector<CostRow> days;
    for (int d = 3; d <= 5; ++d)
        days.push_back({QDate(2025, 2, d), {1.0 * d, 2.0, 3.0, 4.0}});
    request.costs = costPacket("DTCUSTOAP", fields, days);
    request.secondProductCosts = request.costs;
    std::vector<ChangeQuestion> asked;
    request.explainChange = [&](const ChangeQuestion& q) -> DataPacket {
        asked.push_back(q);
        if (q.from == QDate(2025, 2, 1))
            throw host::Exception("Argumento 2 (data inicial): o custo não é conhecido em 2025-02-01.");
        return splitPacket();
    };
    const auto chart = createdChart(request);
    chart->ExplainChange(QDate(2025, 2, 3), QDate(2025, 2, 5), true, "Series31");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].secondProduct);
    EXPECT_EQ(asked[0].measure, 2);
    EXPECT_TRUE(asked[0].byItem);
    EXPECT_NE(chart->OpenExplanation(), nullptr);

    EXPECT_THROW(chart->ExplainChange(QDate(2025, 2, 5), QDate(2025, 2, 3), false, ""), host::Exception);
    EXPECT_THROW(chart->ExplainChange(QDate(2025, 2, 3), QDate(2025, 2, 5), false, "Series99"), host::Exception);
    try {
        chart->ExplainChange(QDate(2025, 2, 1), QDate(2025, 2, 5), false, "");
        ADD_FAILURE() << "a day without a figure was explained";
    } catch (const host::Exception& e) {
        EXPECT_TRUE(e.Message().contains("2025-02-01"));
    }
}

} // namespace
} // namespace charttest
