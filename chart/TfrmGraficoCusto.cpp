// The chart screen's creation (title, points, lines style, cost axis) and close (the server clean-up).

#include "chart/TfrmGraficoCusto.h"

#include "chart/CostAxisRule.h"
#include "chart/SeriesTable.h"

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
#include <map>
#include <utility>

namespace Cli_vtr51401 {

TfrmGraficoCusto* frmGraficoCusto = nullptr;
bool boIDCriado = false;

namespace host = evolcusto::host;

namespace {

// Colour of every point that FormCreate adds: clBlue.
const QColor kPointColor(0, 0, 255);

// The date and value fields of a kind that plotsOneDataSet.
struct KindFields {
    const char* date;
    const char* value;
};

// The kinds read into one dataset, charted in every series: Empresa, Companhia, Voo and Servico.
bool plotsOneDataSet(ChartKind kind) {
    return kind >= ChartKind::Empresa && kind <= ChartKind::Servico;
}

KindFields kindFields(ChartKind kind) {
    switch (kind) {
    case ChartKind::Companhia:
    case ChartKind::Voo:
        return {"DTCUSTOMA", "VALOR"};
    default: // ChartKind::Empresa, ChartKind::Servico
        return {"DTCUSTOMA", "VRCUSUNITMA"};
    }
}

// A packet's date value as a date; an empty date for anything else.
QDate dateOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

// A packet's value as a figure: 0 for a null, as a field reads it.
double figureOf(const QVariant& value) {
    return value.isNull() || !value.isValid() ? 0.0 : value.toDouble();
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
QString titleLine(const ChartTitleTexts& t, ChartKind kind, const host::TMessages& messages) {
    switch (kind) {
    case ChartKind::Empresa:
        return QStringLiteral("Custo da Empresa");
    case ChartKind::Companhia:
        return t.airline;
    case ChartKind::Voo:
        return t.airline + QStringLiteral(" - ") + messages.Msg(QStringLiteral("Voo")) + QLatin1Char(' ') +
               t.flight;
    default: // ChartKind::Servico
        return t.service + QStringLiteral(" - ") + t.manual;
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

// One column of a cost packet as chart points.
host::TChartPointsPtr columnPoints(const evolcusto::server::DataPacket& packet, const QString& dateField,
                                   const QString& valueField) {
    auto points = std::make_shared<host::TChartPoints>();
    const int dateColumn = packet.fieldIndex(dateField);
    const int valueColumn = packet.fieldIndex(valueField);
    if (dateColumn < 0 || valueColumn < 0)
        return points;
    points->Reserve(static_cast<int>(packet.rows.size()));
    for (const auto& row : packet.rows) {
        const QDate day = dateOf(row.value(dateColumn));
        const QVariant value = row.value(valueColumn);
        const double y =
            value.isNull() || !value.isValid() ? std::numeric_limits<double>::quiet_NaN() : value.toDouble();
        points->Add(host::DateToDateTime(day), y, host::DateToStr(day));
    }
    return points;
}

// The interval combo is enabled, and "Mensal" means something, for the average costs of products only.
bool plotsMonths(const ChartRequest& request) {
    if (request.kind != ChartKind::Produto || request.interval != CostInterval::Mensal)
        return false;
    switch (request.productMeasure) {
    case ProductMeasure::MedioLiquido:
    case ProductMeasure::MedioBruto:
    case ProductMeasure::ComparativoMedioLiquido:
    case ProductMeasure::ComparativoMedioBruto:
        return true;
    default:
        return false;
    }
}

} // namespace

host::TChartPointsPtr MonthlyAverages(const host::TChartPoints& daily) {
    struct Month {
        double sum = 0;
        int figures = 0;
    };
    std::map<QDate, Month> months; // by their first day, in order
    for (int i = 0; i < daily.Count(); ++i) {
        const QDate day = host::DateTimeToDate(daily.X(i));
        Month& month = months[QDate(day.year(), day.month(), 1)];
        if (!daily.IsNull(i)) {
            month.sum += daily.Y(i);
            ++month.figures;
        }
    }
    auto points = std::make_shared<host::TChartPoints>();
    points->Reserve(static_cast<int>(months.size()));
    for (const auto& [first, month] : months) {
        // A month without a single figure stays a gap, as a day without one does.
        const double average =
            month.figures > 0 ? month.sum / month.figures : std::numeric_limits<double>::quiet_NaN();
        points->Add(host::DateToDateTime(first), average, first.toString(QStringLiteral("MM/yyyy")));
    }
    return points;
}

TfrmGraficoCusto::TfrmGraficoCusto(ChartRequest request, QWidget* parent)
    : host::TfrmPadrGraf(parent), m_request(std::move(request)) {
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
    fillMessageTable(); // before the series: their titles are its words
    createSeries();
}

TfrmGraficoCusto::~TfrmGraficoCusto() = default;

host::TChartSeries* TfrmGraficoCusto::SeriesNumber(int number) const {
    if (number < 1 || number > 90)
        return nullptr;
    return m_byNumber[static_cast<std::size_t>(number)];
}

void TfrmGraficoCusto::FormCreate(QObject* Sender) {
    host::TfrmPadrGraf::FormCreate(Sender);
    createExplainAction();
    host::TDBChart& chart = *dchPadrao;

    ValueRange range;
    const ChartKind kind = m_request.kind;
    if (plotsOneDataSet(kind)) {
        const evolcusto::server::DataPacket& packet = m_request.costs;
        const KindFields fields = kindFields(kind);
        const int dateColumn = packet.fieldIndex(QLatin1String(fields.date));
        const int valueColumn = packet.fieldIndex(QLatin1String(fields.value));
        // The first record's value starts the range (0 without one), as the walk below starts there.
        range.take(packet.rows.isEmpty() ? 0.0 : figureOf(packet.rows.front().value(valueColumn)));

        auto writeTitle = [&] { writeDateRangeTitle(titleLine(m_request.texts, kind, *msgPadrao)); };
        if (kind != ChartKind::Empresa)
            writeTitle();

        // Every series gets the same point per record: they share one set of points.
        auto points = std::make_shared<host::TChartPoints>();
        points->Reserve(static_cast<int>(packet.rows.size()));
        for (const auto& row : packet.rows) {
            if (kind == ChartKind::Empresa)
                writeTitle();
            const double v = figureOf(row.value(valueColumn));
            range.take(v);
            const QDate day = dateOf(row.value(dateColumn));
            points->Add(host::DateToDateTime(day), v, host::DateToStr(day), kPointColor);
        }
        for (int i = 0; i < chart.SeriesCount(); ++i)
            chart.Series(i)->SetPoints(points);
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
    const ChartKind kind = m_request.kind;
    const bool secondProduct = kind == ChartKind::Produto && comparesTwoProducts(m_request.productMeasure);
    const bool monthly = plotsMonths(m_request);

    // One set of points per packet and field, shared by the five styles' series of that field.
    QHash<QString, host::TChartPointsPtr> columns;
    for (const SeriesDesign& d : seriesDesigns()) {
        // The recipe's and the initial product's figures are the request's costs; the final product's
        // come apart.
        const bool fed = (d.feed == SeriesFeed::FirstProduct && kind == ChartKind::Produto) ||
                         (d.feed == SeriesFeed::Recipe && kind == ChartKind::Receita) ||
                         (d.feed == SeriesFeed::SecondProduct && secondProduct);
        if (!fed)
            continue;
        const evolcusto::server::DataPacket& packet =
            d.feed == SeriesFeed::SecondProduct ? m_request.secondProductCosts : m_request.costs;
        host::TChartSeries* series = SeriesNumber(d.number);
        const QString key =
            QString::number(static_cast<int>(d.feed)) + QLatin1Char('.') + series->YValueSource();
        host::TChartPointsPtr& points = columns[key];
        if (!points) {
            points = columnPoints(packet, series->XValueSource(), series->YValueSource());
            if (monthly)
                points = MonthlyAverages(*points);
        }
        series->SetPoints(points);
    }
}

void TfrmGraficoCusto::FormClose(QObject* Sender, host::TCloseAction& Action) {
    // Released first: the screen goes whatever the clean-up below meets.
    host::TfrmPadrGraf::FormClose(Sender, Action);
    Action = host::caFree;
    boIDCriado = false;

    try {
        if (!m_request.deleteCostRecords)
            throw host::Exception(QStringLiteral("Os custos do gráfico não foram apagados no servidor: o "
                                                 "pedido do gráfico não diz como apagá-los."));
        m_request.deleteCostRecords();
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
