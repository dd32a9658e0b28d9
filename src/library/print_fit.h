#pragma once
// "Печать раскраски": where the page goes on the sheet. As large as the printable area allows,
// its shape kept, centred, and turned a quarter when its orientation is not the sheet's (a
// landscape page on a portrait sheet), so a page of any size fills the sheet it is printed on.
#include <QRectF>
#include <QSizeF>

namespace library {

struct SheetFit {
    QRectF target;       // where the page lies, in the printable area's own coordinates
    bool turned = false; // turned a quarter clockwise first: its width runs down the sheet
};

// page: the page's size in its own pixels (any resolution); printable: the printer's printable
// rectangle in its device's units. An empty page or area gives an empty target.
SheetFit fitOnSheet(QSizeF page, QRectF printable);

} // namespace library
