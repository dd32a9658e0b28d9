/*
 * Draws a grid of framed colour cells and writes a CSV row for each cell in the same loop, so
 * picture and table cannot drift apart. Cell positions come from slotEdge through innerRect, and
 * the checks use the same functions. After painting, the pixels are read back, and any mismatch
 * throws through require before the two outputs are returned.
 */
#include "palette.h"

#include "raster.h"
#include "style.h"

#include <QPainter>
#include <QStringList>

#include <cmath>

namespace artgen {

namespace {

// The cell colours, row by row, left to right: the one table both the picture and the test
// data come from.
const char* const kRows[] = {
    "FF0000 FFFF00 00FF00 00FFFF 0000FF FF00FF FFFFFF E6E6E6 DEDEDE CDCDCD BDBDBD B4B4B4 A4A4A4 "
    "9C9C9C 8B8B8B 838383 DE0018 FFEE00 009439 009CDE 182983 DE007B 737373 626262 5A5A5A 4A4A4A "
    "414141 313131 202020 101010",
    "101010 EE9C7B F6B483 FFCD8B FFF69C CDDE9C ACD594 94C594 8BCDC5 83CDEE 8BACD5 8B9CC5 9483BD "
    "AC8BBD C594BD EE9CBD EE9C9C E66241 EE8B4A F6B452 FFEE5A B4CD62 8BBD6A 4AAC6A 31B4AC 00B4E6 "
    "4A8BC5 5273B4 62529C 8B5A9C",
    "E66A9C E66A7B DE0018 E65A10 EE9400 FFEE00 94BD08 41A429 009439 009494 009CDE 006AB4 004A9C "
    "182983 622083 94107B DE007B E60052 9C1018 A44110 A46A00 B4A400 6A8310 297320 006A29 006A62 "
    "006A9C 004A83 00316A 101862",
    "6A085A 9C005A 9C0039 7B1010 7B3110 835208 8B7B00 4A6A10 185A18 005220 005252 00527B 003962 "
    "002052 10104A 39084A 520041 7B0041 7B0029 CDBDA4 A4947B 7B6A5A 5A4A41 393129 CDA473 AC8352 "
    "946A39 7B5220 6A3918",
};

const QSize kSize(833, 112);
const QColor kGround(238, 238, 238);
constexpr int kColumns = 30;
constexpr double kPitchX = 27.7;
constexpr double kPitchY = 27.5;
constexpr int kGap = 1;   // light grey between neighbouring frames
constexpr int kFrame = 2; // dark frame around each cell

// The slot of a cell: [start, end) on one axis, the pitch rounded to whole pixels.
int slotEdge(int index, double pitch) {
    // Rounding the whole product, not adding up a rounded pitch, keeps errors from piling up:
    // slots come out 27 or 28 pixels wide, yet the end of the last column is exactly 1 + 831 =
    // 832.
    return 1 + int(std::lround(index * pitch));
}

// The light gap is taken at the start of a slot only, so neighbours are one pixel apart. Column 0
// has the edges 1 and 29: the inner part starts at 1 + 1 + 2 = 4 and stops before 29 - 2 = 27,
// which makes it 23 pixels wide.
QRect innerRect(int row, int col) {
    const int x0 = slotEdge(col, kPitchX) + kGap + kFrame;
    const int y0 = slotEdge(row, kPitchY) + kGap + kFrame;
    const int x1 = slotEdge(col + 1, kPitchX) - kFrame; // exclusive
    const int y1 = slotEdge(row + 1, kPitchY) - kFrame;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

void checkCell(const QImage& image, const QRect& inner, QRgb colour, const QString& where) {
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + inner.left();
        require(std::all_of(line, line + inner.width(), [colour](QRgb c) { return c == colour; }),
                where + ": cell colour not exact");
    }
    // One sample stands for the whole frame: the pixel just left of the inner part's top-left
    // corner.
    const QRgb frame =
        reinterpret_cast<const QRgb*>(image.constScanLine(inner.top()))[inner.left() - 1];
    require(frame == kInk.rgb(), where + ": frame missing");
}

} // namespace

Pictures makePalette() {
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(kGround);
    QByteArray csv = "row,col,x,y,hex\n";
    struct Cell {
        QRect inner;
        QRgb colour;
        QString where;
    };
    std::vector<Cell> cells;
    {
        // The painter lives in its own block so that it has finished with the image before the
        // checks read the pixels.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int row = 0; row < 4; ++row) {
            const QStringList hexes = QString::fromLatin1(kRows[row]).split(' ');
            for (int col = 0; col < hexes.size(); ++col) {
                const QRect inner = innerRect(row, col);
                const QColor colour = QColor::fromString(QStringLiteral("#") + hexes[col]);
                require(colour.isValid(), "palette: bad colour " + hexes[col]);
                // The ink rectangle goes down first, 2 pixels larger on each side; the colour then
                // covers all but its rim.
                p.fillRect(inner.adjusted(-kFrame, -kFrame, kFrame, kFrame), kInk);
                p.fillRect(inner, colour);
                const QPoint centre = inner.center();
                csv += QStringLiteral("%1,%2,%3,%4,%5\n")
                           .arg(row)
                           .arg(col)
                           .arg(centre.x())
                           .arg(centre.y())
                           .arg(hexes[col])
                           .toLatin1();
                cells.push_back({inner, colour.rgb(),
                                 QStringLiteral("palette row %1 cell %2").arg(row).arg(col)});
            }
        }
    }

    // Three rows of 30 and a last one of 29. A colour dropped from or added to kRows stops the run
    // here.
    require(cells.size() == 119, "palette: expected 119 cells");
    for (const Cell& cell : cells) {
        require(cell.inner.width() >= 22 && cell.inner.height() >= 22 && cell.inner.width() <= 24 &&
                    cell.inner.height() <= 24,
                cell.where + ": cell size off");
        checkCell(image, cell.inner, cell.colour, cell.where);
    }
    // The last row leaves its final slot empty, so its centre must still show the ground, as must
    // two opposite corners.
    const QPoint emptySlot = innerRect(3, kColumns - 1).center();
    require(image.pixel(emptySlot) == kGround.rgb() && image.pixel(0, 0) == kGround.rgb() &&
                image.pixel(kSize.width() - 1, kSize.height() - 1) == kGround.rgb(),
            "palette: ground not light grey");
    // The last column's frame ends at pixel 831 and the last row's at 110, which leaves one line
    // of ground at the right and bottom edges.
    require(innerRect(3, kColumns - 1).right() + kFrame < kSize.width() &&
                innerRect(3, 0).bottom() + kFrame < kSize.height(),
            "palette: cells do not fit");
    return {{"palette.png", image, {}}, {"palette_cells.csv", {}, csv}};
}

} // namespace artgen
