// Printing: the chart on the printer's page, kept in proportion.

#include "host/chart/TDBChart.h"

#include "host/services/Exceptions.h"

#include <QPrinter>

#include <algorithm>

namespace evolcusto::host {

// Lays the chart out at the widget's size and lets the painter enlarge it, so text and lines grow
// together. The fallback sizes also keep the divisions below from dividing by zero.
void TDBChart::Print(QPrinter& printer) {
    Refresh();
    QCPPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("Não foi possível iniciar a impressão."));
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const int w = width() > 0 ? width() : 1000;
    const int h = height() > 0 ? height() : 700;
    // The smaller ratio makes both sides fit: 1000x700 on a 4000x3500 page gives 4 and 5, so 4 is
    // used.
    const double scale = std::min(page.width() / w, page.height() / h);
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    toPainter(&painter, w, h);
    painter.end();
}

} // namespace evolcusto::host
