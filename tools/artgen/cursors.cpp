/*
 * Draws the cursors of a table and turns each into two pictures, a colour one and a black and
 * white mask. A table entry gives the size, the hotspot, the drawing function and, for some
 * cursors, a key colour with the areas it should fill. The drawing goes onto a transparent
 * picture, stray key pixels are darkened, the result is split by its alpha, and the finished pair
 * is checked. Darkening has to come before the split, because the colour picture is copied from
 * the drawn one.
 */
#include "cursors.h"

#include "raster.h"
#include "style.h"

#include <QTextStream>

#include <optional>

namespace artgen {

const BrushShape kCursorBrush{{1.2, 1.2}, 48.5, 40, 22, 24, 27, 216, 22, 34};

namespace {

const QColor kGreyKey(215, 215, 215);
const QColor kPinkKey(246, 73, 110);

// One key area: where its flood fill starts and the box it must stay inside.
struct KeyArea {
    QPoint seed;
    // Both corners of the box are inside it, so (1, 0) to (34, 37) means 34 x 38 pixels.
    QRect box;
};

struct CursorArt {
    const char* name;
    QSize size;
    QPoint hotspot;
    // Unset for a cursor without key areas; the darkening and the key checks are then skipped.
    std::optional<QColor> key;
    std::vector<KeyArea> areas;
    void (*draw)(QPainter&, const Look&);
};

const std::vector<CursorArt>& cursorTable() {
    static const std::vector<CursorArt> table{
        {"cursor_kist",
         {201, 230},
         {0, 0},
         kGreyKey,
         {{{20, 21}, QRect(QPoint(1, 0), QPoint(34, 37))}},
         [](QPainter& p, const Look& look) { drawBrush(p, kCursorBrush, look); }},
        {"cursor_leika",
         {144, 102},
         {1, 7},
         kPinkKey,
         {{{90, 20}, QRect(QPoint(64, 10), QPoint(108, 21))},
          {{6, 8}, QRect(QPoint(2, 4), QPoint(11, 10))}},
         drawWateringCan},
        {"cursor_bolon",
         {110, 146},
         {5, 10},
         kPinkKey,
         {{{60, 84}, QRect(QPoint(49, 72), QPoint(70, 95))}},
         drawSprayCan},
        {"cursor_sterka", {87, 69}, {0, 0}, std::nullopt, {}, drawEraser},
        {"cur_palka", {69, 105}, {5, 5}, std::nullopt, {}, drawWand},
    };
    return table;
}

// The antialiased outline can cut specks off a key area; they must not keep the key colour,
// or the program's flood fill would leave them unpainted.
int darkenStrayKey(QImage& image, QRgb key, const std::vector<KeyArea>& areas) {
    std::vector<Region> regions;
    for (const KeyArea& area : areas)
        regions.emplace_back(image, area.seed);
    const QRgb replacement = mix(QColor::fromRgba(key), kInk, 0.5).rgba();
    int darkened = 0;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The comparison includes alpha, and the key is opaque, so a half-transparent pixel of
            // the same colour does not match.
            if (line[x] != key)
                continue;
            bool seeded = false;
            for (const Region& r : regions)
                seeded = seeded || r.contains({x, y});
            if (!seeded) {
                line[x] = replacement;
                ++darkened;
            }
        }
    }
    return darkened;
}

// Over black, where at least half covered; the rest is black in the picture and white in the
// mask, so no half-transparent fringe turns into a stray pixel.
void splitIntoColourAndMask(const QImage& drawn, QImage& colour, QImage& mask) {
    colour = QImage(drawn.size(), QImage::Format_RGB32);
    mask = QImage(drawn.size(), QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(colour.scanLine(y));
        QRgb* hole = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            // Alpha 128 shows and 127 does not. The OR below makes a shown pixel fully opaque
            // without touching its red, green and blue.
            const bool shows = qAlpha(in[x]) >= 128;
            out[x] = shows ? (in[x] | 0xff000000u) : qRgb(0, 0, 0);
            hole[x] = shows ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
}

QString describe(const QRect& r) {
    return QStringLiteral("x %1..%2, y %3..%4")
        .arg(r.left())
        .arg(r.right())
        .arg(r.top())
        .arg(r.bottom());
}

void check(const CursorArt& art, const QImage& colour, const QImage& mask) {
    const QString name = QString::fromLatin1(art.name);
    // Sizes come first, since the hotspot and the seeds are read at fixed positions that assume
    // them.
    require(colour.size() == art.size && mask.size() == art.size, name + ": wrong size");
    require(mask.pixel(art.hotspot) == qRgb(0, 0, 0), name + ": hotspot on a transparent pixel");
    if (!art.key) {
        return;
    }
    const QRgb key = art.key->rgb();
    int painted = 0;
    for (const KeyArea& area : art.areas) {
        require(colour.pixel(area.seed) == key, name + ": seed not on the key colour");
        const Region region(colour, area.seed);
        QTextStream(stdout) << name << ": key area from " << area.seed.x() << "," << area.seed.y()
                            << " covers " << region.size() << " px, " << describe(region.bounds())
                            << "\n";
        // The box may be overrun by 3 pixels on each side: x 1..34, y 0..37 allows a region within
        // x -2..37, y -3..40.
        require(area.box.adjusted(-3, -3, 3, 3).contains(region.bounds()),
                name + ": key area spills out of " + describe(area.box));
        // A third of the box, rounded down, is the least a region may cover: 34 * 38 / 3 gives 430
        // pixels. This catches a fill that is shut in by a line drawn across the area.
        require(region.size() >= area.box.width() * area.box.height() / 3,
                name + ": key area too small");
        painted += region.size();
    }
    // Equality catches both errors. A key pixel outside the regions raises the count above the
    // sum, while two seeds in one region of 500 pixels add up to 1000 against a count of 500.
    require(countColour(colour, key) == painted,
            name + ": the key colour appears outside its areas, or the areas touch");
}

} // namespace

Pictures makeCursors() {
    Pictures out;
    for (const CursorArt& art : cursorTable()) {
        QImage drawn = transparentImage(art.size);
        {
            // The painter lives in its own block so that it has finished with the picture before
            // the pixels are read and changed below.
            QPainter p(&drawn);
            beginPretty(p);
            art.draw(p, Look{3.5, art.key.value_or(QColor()), true, false});
        }
        if (art.key) {
            const int darkened = darkenStrayKey(drawn, art.key->rgba(), art.areas);
            if (darkened > 0)
                QTextStream(stdout)
                    << art.name << ": darkened " << darkened << " stray key pixels\n";
        }
        QImage colour, mask;
        splitIntoColourAndMask(drawn, colour, mask);
        check(art, colour, mask);
        const QString name = QString::fromLatin1(art.name);
        out.push_back({name + ".png", colour, {}});
        out.push_back({name + "_mask.png", mask, {}});
    }
    return out;
}

} // namespace artgen
