// The lookup list of a long product list: opening it (model, filter proxy, columns sized, shown and painted
// once) and narrowing it as the user types, on Qt's offscreen platform. One iteration of the open
// benchmark is what the user waits for between the click and the list; one of the filter benchmark is one
// keystroke's narrowing.
#include "host/controls/LookupDialog.h"
#include "host/data/TClientDataSet.h"
#include "host/data/TDataSource.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using evolcusto::host::LookupDialog;
using evolcusto::host::TBtnPesquisa;
using evolcusto::host::TClientDataSet;
using evolcusto::host::TDataSource;
using evolcusto::server::DataPacket;
using evolcusto::server::FieldType;

const char* const kNames[] = {"Filé Mignon",     "Peito de Frango", "Salmão",          "Camarão Cinza",
                              "Água Mineral",    "Suco de Laranja", "Pão Francês",     "Queijo Minas",
                              "Arroz Agulhinha", "Feijão Carioca",  "Açúcar Refinado", "Café Torrado"};
const char* const kPacks[] = {"Pct 1 kg", "Cx 10 kg", "Porção 200 g", "Garrafa 500 ml", "Unidade"};

// A product list as the product lookup holds it: masked tree code, hidden code, name, hidden level and unit.
struct ProductList {
    TClientDataSet cds;
    TDataSource source{nullptr, &cds};
    TBtnPesquisa button;

    explicit ProductList(int rows) {
        cds.AddField("CDARVPROD", FieldType::String, 20, "Código", true, "9.99.999.9999;0;_");
        cds.AddField("CDPRODUTO", FieldType::String, 10, {}, false);
        cds.AddField("NMPRODUTO", FieldType::String, 50, "Nome");
        cds.AddField("CDNVPRODUTO", FieldType::String, 1, {}, false);
        cds.AddField("SGUNIDADE", FieldType::String, 10, {}, false);
        DataPacket p;
        p.fields = {{"CDARVPROD", FieldType::String, 20},
                    {"CDPRODUTO", FieldType::String, 10},
                    {"NMPRODUTO", FieldType::String, 50},
                    {"CDNVPRODUTO", FieldType::String, 1},
                    {"SGUNIDADE", FieldType::String, 10}};
        p.rows.reserve(rows);
        for (int i = 0; i < rows; ++i) {
            const QString code = QString::number(1010010001LL + i);
            const QString name = QStringLiteral("%1 %2 %3")
                                     .arg(QString::fromUtf8(kNames[i % std::size(kNames)]),
                                          QString::fromUtf8(kPacks[i / 12 % std::size(kPacks)]))
                                     .arg(i);
            p.rows.append({code, code, name, QStringLiteral("4"), QStringLiteral("KG")});
        }
        cds.SetData(QVariant::fromValue(p));
        button.SetTitle("Produto");
        button.SetDataSource(&source);
    }
};

void BM_LookupDialog_Open(benchmark::State& state) {
    ProductList list(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LookupDialog dialog(list.button);
        dialog.show();
        dialog.repaint(); // the first paint of the visible rows
        benchmark::DoNotOptimize(dialog.rowCount());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_LookupDialog_Open)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_LookupDialog_Filter(benchmark::State& state) {
    ProductList list(static_cast<int>(state.range(0)));
    LookupDialog dialog(list.button);
    dialog.show();
    // What a user types, one keystroke at a time, and erases again.
    const QStringList typed = {"s", "sa", "sal", "salm", "salmao", "salma", "sal", "sa", "s", ""};
    int shown = 0;
    for (auto _ : state) {
        for (const QString& text : typed) {
            dialog.setFilterText(text);
            shown += dialog.rowCount();
        }
        dialog.repaint();
    }
    benchmark::DoNotOptimize(shown);
    state.counters["keystrokes"] =
        benchmark::Counter(static_cast<double>(typed.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LookupDialog_Filter)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
