#include "app/page_print.h"

#include <QPainter>
#include <QPrinter>

namespace app {

bool printPage(QPrinter& printer, const QImage& page) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.drawImage(QRect(0, 0, 3 * page.width(), 3 * page.height()), page);
    return painter.end();
}

} // namespace app
