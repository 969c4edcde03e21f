// The chart screen's creation (title, points, lines style, cost axis) and close (the server clean-up).

#include "chart/TfrmGraficoCusto.h"

#include "chart/CostAxisRule.h"
#include "chart/SeriesTable.h"
#include "filter/TfrmEvolucaoCusto.h"

#include "host/chart/FormatFloat.h"
#include "host/services/Exceptions.h"
#include "host/services/Guard.h"
#include "host/services/Routines.h"

#include <QCoreApplication>
#include <QHash>
#include <QLabel>

#include <cmath>
#include <exception>
#include <limits>

namespace Cli_vtr51401 {

TfrmGraficoCusto* frmGraficoCusto = nullptr;
bool boIDCriado = false;

namespace host = evolcusto::host;
using Cli_vtr51400::ChartKind;
using Cli_vtr51400::frmEvolucaoCusto;

namespace {

// Colour of every point that FormCreate adds: clBlue.
const QColor kPointColor(0, 0, 255);

struct KindData {
    host::TClientDataSet* dataSet;
    host::TField* date;
    host::TField* value;
};

// The kinds read into one dataset, charted in every series: Empresa, Companhia, Voo and Servico.
bool plotsOneDataSet(ChartKind kind) {
    return kind >= ChartKind::Empresa && kind <= ChartKind::Servico;
}

// The dataset and fields of a kind that plotsOneDataSet.
KindData kindData(const Cli_vtr51400::TfrmEvolucaoCusto& f, ChartKind kind) {
    switch (kind) {
    case ChartKind::Empresa:
        return {f.cdsEmpresa, f.cdsEmpresaDTCUSTOMA, f.cdsEmpresaVRCUSUNITMA};
    case ChartKind::Companhia:
        return {f.cdsCustoCiaMa, f.cdsCustoCiaMaDTCUSTOMA, f.cdsCustoCiaMaVALOR};
    case ChartKind::Voo:
        return {f.cdsServicoVooMa, f.cdsServicoVooMaDTCUSTOMA, f.cdsServicoVooMaVALOR};
    default: // ChartKind::Servico
        return {f.cdsCustoSeMa, f.cdsCustoSeMaDTCUSTOMA, f.cdsCustoSeMaVRCUSUNITMA};
    }
}

// The lowest and highest of the values taken in, both 0 until the first.
struct ValueRange {
    double lowest = 0;
    double highest = 0;
    bool any = false;

    void take(double v) {
        if (!any) {
            lowest = highest = v;
            any = true;
        }
        if (v < lowest)
            lowest = v;
        if (v > highest)
            highest = v;
    }
};

// The first title line of a kind that plotsOneDataSet.
QString titleLine(const Cli_vtr51400::TfrmEvolucaoCusto& f, ChartKind kind, const host::TMessages& messages) {
    switch (kind) {
    case ChartKind::Empresa:
        return QStringLiteral("Custo da Empresa");
    case ChartKind::Companhia:
        return f.edtNmCia->Text();
    case ChartKind::Voo:
        return f.edtNmCia->Text() + QStringLiteral(" - ") + messages.Msg(QStringLiteral("Voo")) + QLatin1Char(' ') +
               f.edtNrVoo->Text();
    default: // ChartKind::Servico
        return f.edtDsServico->Text() + QStringLiteral(" - ") + f.edtDsManual->Text();
    }
}

// Takes every non-null value of the chart's active series into the range.
void takeActiveValues(const host::TDBChart& chart, ValueRange& range) {
    for (host::TChartSeries* series : chart.ActiveSeries()) {
        const host::TChartPoints& points = series->Points();
        for (int i = 0; i < points.Count(); ++i)
            if (!points.IsNull(i))
                range.take(points.Y(i));
    }
}

// One column of a cost dataset as chart points, read from its packet so the dataset's position stays.
host::TChartPointsPtr columnPoints(const host::TClientDataSet& dataSet, const QString& dateField,
                                   const QString& valueField) {
    auto points = std::make_shared<host::TChartPoints>();
    if (!dataSet.Active())
        return points;
    const evolcusto::server::DataPacket packet = dataSet.packet();
    const int dateColumn = packet.fieldIndex(dateField);
    const int valueColumn = packet.fieldIndex(valueField);
    if (dateColumn < 0 || valueColumn < 0)
        return points;
    points->Reserve(static_cast<int>(packet.rows.size()));
    for (const QVariantList& row : packet.rows) {
        const QDate day = row.value(dateColumn).toDate();
        const QVariant value = row.value(valueColumn);
        const double y =
            value.isNull() || !value.isValid() ? std::numeric_limits<double>::quiet_NaN() : value.toDouble();
        points->Add(host::DateToDateTime(day), y, host::DateToStr(day));
    }
    return points;
}

} // namespace

TfrmGraficoCusto::TfrmGraficoCusto(QWidget* parent) : host::TfrmPadrGraf(parent) {
    setObjectName(QStringLiteral("frmGraficoCusto"));
    SetCaption(QStringLiteral("Gráfico de Evolução de Custo"));
    SetHelpContext(10051401);
    lblCodTela->setText(QStringLiteral("VTR51401"));
    // The designed 52 pixels, or the code's own width where the screen's font is wider than the design's.
    lblCodTela->setFixedWidth(
        qMax(52, lblCodTela->fontMetrics().horizontalAdvance(lblCodTela->text()) + 2 * lblCodTela->margin() + 2));

    msgPadrao = new host::TMessages(this);
    msgPadrao->setObjectName(QStringLiteral("msgPadrao"));

    // The base menu's styles this screen does not offer.
    for (host::TMenuItem* item :
         {mnuGrafBarHoriz, mnuGrafPizza, mnuGrafFormas, mnuGrafGantt, mnuGrafBolhas, mnuGrafSetas})
        item->SetVisible(false);

    designChart();
    createSeries();
    fillMessageTable();
}

TfrmGraficoCusto::~TfrmGraficoCusto() = default;

host::TChartSeries* TfrmGraficoCusto::SeriesNumber(int number) const {
    if (number < 1 || number > 90)
        return nullptr;
    return m_byNumber[static_cast<std::size_t>(number)];
}

void TfrmGraficoCusto::FormCreate(QObject* Sender) {
    host::TfrmPadrGraf::FormCreate(Sender);
    if (!Cli_vtr51400::boIDCriado || !frmEvolucaoCusto)
        throw host::Exception(QStringLiteral("O gráfico é aberto pela tela \"Evolução de Custo\", que não "
                                             "está aberta."));
    const Cli_vtr51400::TfrmEvolucaoCusto& f = *frmEvolucaoCusto;
    host::TDBChart& chart = *dchPadrao;

    ValueRange range;
    const ChartKind kind = f.chartKind();
    if (plotsOneDataSet(kind)) {
        const KindData data = kindData(f, kind);
        // The current record's value starts the range, as the walk below starts there.
        range.take(data.value->AsFloat());

        auto writeTitle = [&] { writeDateRangeTitle(titleLine(f, kind, *msgPadrao)); };
        if (kind != ChartKind::Empresa)
            writeTitle();

        // Every series gets the same point per record: they share one set of points.
        auto points = std::make_shared<host::TChartPoints>();
        points->Reserve(data.dataSet->RecordCount());
        while (!data.dataSet->Eof()) {
            if (kind == ChartKind::Empresa)
                writeTitle();
            const double v = data.value->AsFloat();
            range.take(v);
            const QDate day = data.date->AsDateTime();
            points->Add(host::DateToDateTime(day), v, host::DateToStr(day), kPointColor);
            data.dataSet->Next();
        }
        for (int i = 0; i < chart.SeriesCount(); ++i)
            chart.Series(i)->SetPoints(points);
        if (kind == ChartKind::Empresa)
            f.cdsEmpresa->Close();
    } else if (kind == ChartKind::Receita || kind == ChartKind::Produto) {
        feedRecipeAndProductSeries();
    }

    mnuGrafLinhasClick(mnuGrafLinhas);

    if (kind == ChartKind::Receita || kind == ChartKind::Produto) {
        // The values these kinds show: those of the series the measure switched on (the same in every style).
        takeActiveValues(chart, range);
    }

    const CostAxisBounds bounds = ScaleCostAxis(range.lowest, range.highest);
    chart.LeftAxis().SetMaximum(bounds.maximum);
    chart.LeftAxis().SetMinimum(bounds.minimum);
}

void TfrmGraficoCusto::feedRecipeAndProductSeries() {
    const Cli_vtr51400::TfrmEvolucaoCusto& f = *frmEvolucaoCusto;
    const ChartKind kind = f.chartKind();
    const bool secondProduct =
        kind == ChartKind::Produto && Cli_vtr51400::comparesTwoProducts(f.productMeasure());

    // One set of points per data set and field, shared by the five styles' series of that field.
    QHash<QString, host::TChartPointsPtr> columns;
    for (const SeriesDesign& d : seriesDesigns()) {
        const host::TClientDataSet* dataSet = nullptr;
        if (d.feed == SeriesFeed::FirstProduct && kind == ChartKind::Produto)
            dataSet = f.cdsCusProd;
        else if (d.feed == SeriesFeed::SecondProduct && secondProduct)
            dataSet = f.cdsCompCusProd;
        else if (d.feed == SeriesFeed::Recipe && kind == ChartKind::Receita)
            dataSet = f.cdsCustoReceita;
        if (!dataSet)
            continue;
        host::TChartSeries* series = SeriesNumber(d.number);
        const QString key = dataSet->objectName() + QLatin1Char('.') + series->YValueSource();
        host::TChartPointsPtr& points = columns[key];
        if (!points)
            points = columnPoints(*dataSet, series->XValueSource(), series->YValueSource());
        series->SetPoints(points);
    }
}

void TfrmGraficoCusto::FormClose(QObject* Sender, host::TCloseAction& Action) {
    // Released first: the screen goes whatever the clean-up below meets.
    host::TfrmPadrGraf::FormClose(Sender, Action);
    Action = host::caFree;
    boIDCriado = false;

    try {
        if (!frmEvolucaoCusto)
            throw host::Exception(
                QStringLiteral("Os custos do gráfico não foram apagados no servidor: a tela "
                               "\"Evolução de Custo\" já não está aberta."));
        const Cli_vtr51400::TfrmEvolucaoCusto& f = *frmEvolucaoCusto;
        const QVariant answer =
            f.netEvolCusto->AppServer().DelCustRec(f.edtCdFilial->Text(), QStringLiteral("0000000000"));
        host::CheckResultServ(answer, true, 0);
    } catch (...) {
        // Shown once the screen is gone, by the host's handler boundary, as any handler's failure.
        const std::exception_ptr failure = std::current_exception();
        connect(
            this, &QObject::destroyed, QCoreApplication::instance(),
            [failure] {
                host::guard(QCoreApplication::instance(), [&] { std::rethrow_exception(failure); });
            },
            Qt::QueuedConnection);
    }
}

} // namespace Cli_vtr51401
