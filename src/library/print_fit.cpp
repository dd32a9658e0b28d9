#include "library/print_fit.h"

namespace library {

SheetFit fitOnSheet(QSizeF page, QRectF printable) {
    SheetFit fit;
    if (page.isEmpty() || printable.isEmpty())
        return fit;
    const bool pageWide = page.width() > page.height();
    const bool sheetWide = printable.width() > printable.height();
    // A square page or sheet is either way round: it stays as it is.
    fit.turned = page.width() != page.height() && printable.width() != printable.height() &&
                 pageWide != sheetWide;
    const QSizeF shown =
        (fit.turned ? page.transposed() : page).scaled(printable.size(), Qt::KeepAspectRatio);
    fit.target = QRectF(QPointF(), shown);
    fit.target.moveCenter(printable.center());
    return fit;
}

} // namespace library
