#include "app/page_print.h"

#include "library/print_fit.h"

#include <QPainter>
#include <QPrinter>

namespace app {

bool printPage(QPrinter& printer, const QImage& page) {
    printer.setFullPage(false); // the painter's origin is the printable area's corner
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF printable(QPointF(), printer.pageRect(QPrinter::DevicePixel).size());
    const library::SheetFit fit = library::fitOnSheet(page.size(), printable);
    // A page of a few hundred pixels on a sheet of thousands of dots: smoothed, its outlines
    // print as lines and not as steps.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(fit.target.center());
    if (fit.turned)
        painter.rotate(90);
    const QSizeF drawn = fit.turned ? fit.target.size().transposed() : fit.target.size();
    painter.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), page);
    return painter.end();
}

} // namespace app
