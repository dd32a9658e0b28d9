/*
 * Builds the pictures of the stamp sets and one thumbnail per set. Each stamp is either a colour
 * emoji rendered from a font or the work of a drawer function. Both kinds are painted on an
 * oversized transparent canvas, trimmed to the drawn pixels and scaled into the set's box; emoji
 * then get a dark edge, while drawers stroke their own. The tables of shapes and colours are
 * indexed by the stamp's variant number without a range check, so each run of variants must match
 * its table's length. The order of the sets and of the stamps in them decides the file numbers.
 */
#include "stamps.h"

#include "checks.h"
#include "motifs.h"
#include "raster.h"
#include "style.h"

#include <QFont>
#include <QFontDatabase>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace artgen {

namespace {

const QColor kWhite(252, 252, 250);
constexpr qreal kUnitLine = 3.2;     // outline of the drawn stamps, in frame units
constexpr int kCanvasScale = 4;      // drawn stamps are made four times larger, then shrunk
constexpr int kFrame = 130;          // the drawing frame, -65..65 units round the centre
constexpr int kMargin = 4;           // clear pixels round every stamp
constexpr qreal kEmojiOutline = 3.0; // the dark edge given to emoji pictures, in pixels
const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

// ---- Picture plumbing ----

QImage trimmed(const QImage& image) {
    // Starts as a null rectangle, which the union ignores, so the first visible pixel sets the
    // bounds. Pixels are read as 32-bit QRgb, so the image must be in a 32-bit ARGB format.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 8)
                bounds |= QRect(x, y, 1, 1);
    }
    // A canvas with no pixel above alpha 8 stops here, before an empty rectangle reaches copy(),
    // where a null rectangle would mean the whole image.
    require(!bounds.isEmpty(), QStringLiteral("stamp: nothing drawn"));
    return image.copy(bounds);
}

// The picture shrunk (or grown) to the box less `margin` on each side, centred, on a
// transparent ground.
QImage fitted(const QImage& picture, QSize box, int margin) {
    // A 200 x 100 picture in a 100 x 100 box with margin 4 gets 92 x 92 of room, becomes 92 x 46
    // and lands at (4, 27). The margin must stay below half the box's shorter side or no room is
    // left.
    const QSize room = box - QSize(2 * margin, 2 * margin);
    const QImage scaled = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out = transparentImage(box);
    QPainter p(&out);
    p.drawImage(
        QPointF((box.width() - scaled.width()) / 2.0, (box.height() - scaled.height()) / 2.0),
        scaled);
    return out;
}

// A dark edge round the picture's shape, `radius` pixels wide, antialiased: each pixel takes
// the strongest alpha within the radius, softened over its last pixel.
QImage outlined(const QImage& picture, qreal radius) {
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = source.width(), h = source.height();
    // The search window must cover every distance with a non-zero weight, that is below radius +
    // 0.5. For radius 3 it reaches 4 pixels each way, 81 samples per pixel.
    const int reach = int(qCeil(radius + 0.5));
    // The new image's memory is uninitialised; the loops below write each pixel, so no clearing is
    // needed.
    QImage ring(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(ring.scanLine(y));
        for (int x = 0; x < w; ++x) {
            qreal best = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                const int sy = y + dy;
                // Neighbours outside the image are skipped and the image does not grow, so the
                // edge is cut off at the border. The caller must leave at least the radius free
                // round the picture.
                if (sy < 0 || sy >= h)
                    continue;
                const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= w)
                        continue;
                    // With radius 3 the weight is 1 up to a distance of 2.5, 0.5 at exactly 3 and
                    // 0 from 3.5 on, which gives the edge its soft outer pixel.
                    const qreal cover =
                        qBound(0.0, radius + 0.5 - qSqrt(qreal(dx * dx + dy * dy)), 1.0);
                    // The soft rim of the picture counts as solid, so the edge comes out
                    // its full width.
                    const qreal solid = qBound(0.0, (qAlpha(line[sx]) - 40) / 120.0, 1.0);
                    // Taking the maximum and not the sum keeps the edge equally dark however many
                    // solid neighbours a pixel has.
                    best = std::max(best, cover * solid);
                }
            }
            const int a = qRound(best * 255);
            out[x] = qPremultiply(qRgba(kInk.red(), kInk.green(), kInk.blue(), a));
        }
    }
    // The ring also fills the area under the picture, so the picture goes on top and its
    // half-transparent rim blends into the ink instead of the background.
    QPainter p(&ring);
    p.drawImage(0, 0, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    p.end();
    return ring;
}

QImage emojiPicture(const QString& text) {
    QImage canvas = transparentImage({300, 300});
    QPainter p(&canvas);
    QFont font(kEmojiFamily);
    font.setPixelSize(109); // the size of the font's own bitmaps
    p.setFont(font);
    p.drawText(canvas.rect(), Qt::AlignCenter, text);
    p.end();
    return trimmed(canvas);
}

// A drawn stamp: the drawer paints in a frame of kFrame units round (0, 0).
using Drawer = void (*)(QPainter&, int variant);

// Scaling happens on the painter, so drawers work in plain frame units and ignore the canvas
// resolution. The result is trimmed, so the final size in the box depends on how far the drawing
// reaches and not on its share of the frame.
QImage drawnPicture(Drawer draw, int variant) {
    const int side = kFrame * kCanvasScale;
    QImage canvas = transparentImage({side, side});
    QPainter p(&canvas);
    beginPretty(p);
    // The translation comes before the scale, so it counts in canvas pixels: unit (10, 0) lands on
    // pixel (300, 260) of the 520 x 520 canvas. Paint beyond 65 units from the centre on either
    // axis is lost.
    p.translate(side / 2.0, side / 2.0);
    p.scale(kCanvasScale, kCanvasScale);
    draw(p, variant);
    p.end();
    return trimmed(canvas);
}

// Saves and restores the painter, so callers can place dots between strokes without losing their
// own pen and brush.
void dot(QPainter& p, QPointF c, qreal r, const QColor& colour) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
    p.restore();
}

// ---- Snowflakes ----

struct Snowflake {
    // One entry gives a mirrored pair of branches on all six arms. For {22, 14, 45} the branches
    // leave the arm at 22 and end at about (31.9, 9.9) and (31.9, -9.9), measured along and across
    // the arm.
    struct Branch {
        qreal at, length, degrees; // along the arm, its length, its angle off the arm
    };
    std::vector<Branch> branches;
    qreal arm, width;
    int middle; // 0 dot, 1 hexagon, 2 star
    bool knobs; // round ends on the arms
    QColor colour;
};

const Snowflake kSnowflakes[] = {
    {{{22, 14, 45}, {34, 9, 45}}, 50, 6, 0, false, QColor(200, 236, 255)},
    {{{18, 18, 60}}, 50, 7, 1, true, QColor(150, 214, 255)},
    {{{16, 10, 45}, {27, 13, 45}, {38, 8, 45}}, 50, 5, 2, false, QColor(226, 244, 255)},
    {{{26, 20, 35}}, 50, 6.5, 0, true, QColor(184, 200, 255)},
    {{{14, 8, 60}, {24, 14, 60}, {34, 10, 60}}, 48, 5.5, 1, false, QColor(170, 230, 250)},
    {{{30, 15, 50}}, 46, 9, 2, true, QColor(214, 206, 255)},
    {{{20, 16, 30}, {36, 10, 30}}, 50, 5.5, 1, true, QColor(196, 240, 240)},
    {{{12, 10, 50}, {30, 18, 50}}, 50, 6, 2, false, QColor(150, 200, 255)},
};

// Collects all arms and branches as centre lines, turns them into one area and unites the knobs
// and the middle with it before outlining. Outlining the parts one by one would leave ink lines
// where they cross.
void drawSnowflake(QPainter& p, int variant) {
    const Snowflake& s = kSnowflakes[variant];
    QPainterPath lines;
    for (int k = 0; k < 6; ++k) {
        // The y axis points down, so -90 degrees sends the first arm straight up; the others
        // follow in steps of 60.
        const QTransform turn = QTransform().rotate(-90 + k * 60);
        lines.moveTo(turn.map(QPointF(0, 0)));
        lines.lineTo(turn.map(QPointF(s.arm, 0)));
        for (const Snowflake::Branch& b : s.branches) {
            for (int side : {-1, 1}) {
                const qreal a = qDegreesToRadians(b.degrees) * side;
                lines.moveTo(turn.map(QPointF(b.at, 0)));
                lines.lineTo(turn.map(QPointF(b.at + b.length * qCos(a), b.length * qSin(a))));
            }
        }
    }
    QPainterPath flake = strokeArea(lines, s.width);
    for (int k = 0; k < 6 && s.knobs; ++k)
        flake = flake.united(ellipse(QTransform().rotate(-90 + k * 60).map(QPointF(s.arm, 0)),
                                     s.width * 0.95, s.width * 0.95));
    // Two three-pointed stars turned 60 degrees apart together put six corners at radius 13. Any
    // middle value other than 1 or 2 gets the round dot.
    if (s.middle == 1)
        flake = flake.united(starPath(QPointF(0, 0), 13, 11.3, -90, 3)
                                 .united(starPath(QPointF(0, 0), 13, 11.3, -30, 3)));
    else if (s.middle == 2)
        flake = flake.united(starPath(QPointF(0, 0), 15, 7, -90, 6));
    else
        flake = flake.united(ellipse(QPointF(0, 0), 9, 9));
    fillOutlined(p, flake, s.colour, kUnitLine);
    // A glint on the middle.
    dot(p, QPointF(-3, -3), 2.6, kWhite);
}

// ---- Hearts ----

void drawHeart(QPainter& p, int variant) {
    // The variant chooses the colour here and, by its remainder modulo 4, the decoration below, so
    // neighbouring stamps differ in both. Variants 0, 4 and 8 have a plain heart with a face. The
    // array's nine entries must cover the count given to drawnRun.
    const QColor colours[] = {{240, 40, 60},  {255, 110, 180}, {255, 150, 30},
                              {255, 214, 36}, {64, 196, 80},   {40, 170, 245},
                              {52, 90, 230},  {150, 72, 224},  {230, 30, 150}};
    const QColor& c = colours[variant];
    const QPainterPath heart = heartPath(QPointF(0, 0), 110);
    fillOutlined(p, heart, c, kUnitLine);
    p.save();
    p.setClipPath(heart);
    switch (variant % 4) {
    case 1: // polka dots
        for (int y = -40; y <= 50; y += 22)
            for (int x = -55 + (y / 22 % 2) * 11; x <= 55; x += 22)
                dot(p, QPointF(x, y), 4.5, mix(c, kWhite, 0.6));
        break;
    case 2: // a smaller heart inside
        fillOutlined(p, heartPath(QPointF(0, 4), 60), mix(c, kWhite, 0.45), kUnitLine * 0.7);
        break;
    case 3: // stripes
        p.setPen(QPen(mix(c, kWhite, 0.5), 7));
        for (int x = -120; x <= 60; x += 22)
            p.drawLine(QPointF(x, 60), QPointF(x + 60, -60));
        // The stripes have painted over the inner half of the outline. The clip is still active
        // and hides the outer half of this stroke, so the doubled width leaves 3.2 units visible
        // inside the heart.
        strokeOutline(p, heart, kUnitLine * 2);
        break;
    default:
        break;
    }
    p.restore();
    drawShine(p, heart, c);
    if (variant % 4 == 0)
        drawFace(p, QPointF(0, 2), 24);
}

// ---- Butterflies ----

struct Butterfly {
    QColor upper, lower, spots;
    int pattern; // 0 dots, 1 eyes, 2 edge band
};

const Butterfly kButterflies[] = {
    {{255, 150, 30}, {255, 200, 40}, {52, 40, 70}, 2},
    {{40, 170, 245}, {130, 90, 240}, {255, 255, 255}, 0},
    {{255, 110, 180}, {255, 170, 210}, {255, 230, 80}, 1},
    {{255, 214, 36}, {255, 150, 30}, {240, 56, 72}, 0},
    {{64, 196, 80}, {160, 230, 90}, {40, 120, 220}, 1},
    {{150, 72, 224}, {255, 110, 180}, {255, 230, 120}, 2},
    {{240, 56, 72}, {255, 130, 60}, {255, 240, 200}, 0},
    {{30, 190, 200}, {120, 220, 255}, {255, 120, 180}, 1},
    {{255, 240, 120}, {180, 230, 120}, {240, 120, 40}, 2},
};

// Describes only the right-hand wings and draws them twice, the second time unmirrored after a
// pass with x negated. The body and head come last and hide the wing roots at x = 3 and the lower
// ends of the antennae.
void drawButterfly(QPainter& p, int variant) {
    const Butterfly& b = kButterflies[variant];
    QPainterPath upper;
    upper.moveTo(3, -6);
    upper.cubicTo(14, -56, 62, -58, 56, -22);
    upper.cubicTo(52, -4, 24, 2, 3, 0);
    upper.closeSubpath();
    QPainterPath lower;
    lower.moveTo(3, 0);
    lower.cubicTo(30, 0, 50, 16, 38, 38);
    lower.cubicTo(28, 54, 6, 38, 3, 8);
    lower.closeSubpath();
    for (int side : {-1, 1}) {
        p.save();
        p.scale(side, 1);
        // The lower wing is painted first so that the upper one overlaps it.
        for (const auto& [wing, colour] : {std::pair{lower, b.lower}, std::pair{upper, b.upper}}) {
            fillOutlined(p, wing, colour, kUnitLine);
            p.save();
            p.setClipPath(wing);
            if (b.pattern == 2) {
                // The pen is centred on the wing's edge and the clip removes its outer half, so a
                // 9-unit pen leaves a band 4.5 units wide inside the wing.
                p.setPen(QPen(b.spots, 9));
                p.setBrush(Qt::NoBrush);
                p.drawPath(wing);
                for (qreal t : {0.3, 0.5, 0.7})
                    dot(p, wing.pointAtPercent(t), 2.5, kWhite);
            }
            p.restore();
            // Drawn again after the clip is lifted, because the band covers the inner half of the
            // first outline.
            strokeOutline(p, wing, kUnitLine);
        }
        if (b.pattern == 0) {
            for (const QPointF& at : {QPointF(30, -30), QPointF(44, -22), QPointF(24, 22)})
                fillOutlined(p, ellipse(at, 6, 6), b.spots, kUnitLine * 0.6);
        } else if (b.pattern == 1) {
            fillOutlined(p, ellipse(QPointF(34, -26), 11, 11), b.spots, kUnitLine * 0.7);
            // The fill is already ink, so the outline is kept almost to nothing and does not
            // enlarge the pupil.
            fillOutlined(p, ellipse(QPointF(34, -26), 5, 5), kInk, 0.1);
            dot(p, QPointF(32, -28), 1.8, kWhite);
            fillOutlined(p, ellipse(QPointF(24, 22), 7, 7), b.spots, kUnitLine * 0.7);
        } else {
            fillOutlined(p, ellipse(QPointF(30, -26), 7, 7), b.spots, kUnitLine * 0.6);
        }
        drawShine(p, upper, b.upper);
        // Antenna with a round end.
        QPainterPath antenna;
        antenna.moveTo(1.5, -34);
        antenna.quadTo(6, -50, 16, -56);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(antenna);
        dot(p, QPointF(16, -56), 3.6, kInk);
        p.restore();
    }
    const QPainterPath body = roundedRect(QRectF(-5.5, -30, 11, 66), 5.5);
    fillOutlined(p, body, QColor(90, 60, 110), kUnitLine);
    fillOutlined(p, ellipse(QPointF(0, -32), 9, 9), QColor(90, 60, 110), kUnitLine);
    drawFace(p, QPointF(0, -32), 8);
}

// ---- Leaves ----

struct Leaf {
    int shape; // 0 oval, 1 long, 2 oak, 3 maple, 4 sprig, 5 round with a notch (linden),
               // 6 toothed (birch)
    QColor colour;
};

const Leaf kGreenLeaves[] = {
    {0, {90, 190, 60}}, {1, {50, 160, 70}},  {2, {110, 180, 50}}, {3, {70, 170, 60}},
    {4, {80, 190, 80}}, {5, {130, 200, 60}}, {6, {60, 180, 110}},
};
const Leaf kAutumnLeaves[] = {
    {3, {230, 50, 40}},  {3, {250, 150, 30}}, {2, {200, 110, 40}},
    {0, {250, 200, 40}}, {1, {220, 60, 50}},  {3, {250, 210, 50}},
};

// Shapes 0, 1, 2 and 6 share one upright blade built from its base; the others have their own
// geometry. The painter's transform may stay changed on return, which does no harm because
// drawnPicture makes a new painter for each stamp.
void drawLeafShape(QPainter& p, const Leaf& leaf) {
    const QColor vein = mix(leaf.colour, kInk, 0.4);
    // Expects the blade's base at the origin and its tip upwards at -length. With length 100 and t
    // = 0.4, side veins run from (0, -40) to (spread, -53) and (-spread, -53). The clip cuts them
    // at the blade's edge, and the outline is stroked afterwards because the veins run over its
    // inner half.
    auto veins = [&](const QPainterPath& shape, qreal length, qreal spread) {
        p.save();
        p.setClipPath(shape);
        p.setPen(QPen(vein, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, 0), QPointF(0, -length * 0.92));
        for (qreal t : {0.22, 0.4, 0.58, 0.76}) {
            p.drawLine(QPointF(0, -length * t), QPointF(spread, -length * (t + 0.13)));
            p.drawLine(QPointF(0, -length * t), QPointF(-spread, -length * (t + 0.13)));
        }
        p.restore();
        strokeOutline(p, shape, kUnitLine);
    };
    auto stalk = [&](QPointF from, QPointF to) {
        fillOutlined(p, thickLine(from, to, 5), mix(leaf.colour, QColor(120, 80, 40), 0.5),
                     kUnitLine);
    };
    switch (leaf.shape) {
    case 0:
    case 1:
    case 2:
    case 6: {
        // Leans the blade to the right and shifts its base so that it sits across the centre: the
        // base lands at about (-27.5, 39.3) and a point 100 units up the midrib at about (29.8,
        // -42.6).
        p.rotate(35);
        p.translate(0, 48);
        // The stalk is painted before the blade, which then covers the joint.
        stalk(QPointF(0, 14), QPointF(0, 0));
        const qreal width = leaf.shape == 1 ? 18 : 32;
        const int lobes = leaf.shape == 2 ? 4 : leaf.shape == 6 ? 11 : 0;
        const QPainterPath shape = leafPath(100, width, lobes);
        fillOutlined(p, shape, leaf.colour, kUnitLine);
        drawShine(p, shape, leaf.colour);
        veins(shape, 100, width * 0.8);
        break;
    }
    case 3: {
        stalk(QPointF(0, 44), QPointF(0, 8));
        const QPainterPath shape = mapleLeafPath(50);
        fillOutlined(p, shape, leaf.colour, kUnitLine);
        drawShine(p, shape, leaf.colour);
        p.save();
        p.setClipPath(shape);
        p.setPen(QPen(vein, 2.4, Qt::SolidLine, Qt::RoundCap));
        // These veins fan out from one point, so the shared vein helper does not fit. Except for
        // the upright one, the angles come in pairs mirrored about the vertical, such as -28 and
        // -152.
        for (qreal deg : {-90, -28, -152, 28, 152})
            p.drawLine(QPointF(0, 0), QPointF(44 * qCos(qDegreesToRadians(deg)),
                                              44 * qSin(qDegreesToRadians(deg))));
        p.restore();
        strokeOutline(p, shape, kUnitLine);
        break;
    }
    case 4: { // a sprig: leaves in pairs along a curved stem
        QPainterPath stem;
        stem.moveTo(-30, 55);
        stem.quadTo(-10, 0, 20, -55);
        fillOutlined(p, strokeArea(stem, 5), QColor(110, 150, 50), kUnitLine);
        for (qreal t : {0.25, 0.45, 0.65, 0.85}) {
            const QPointF at = stem.pointAtPercent(t);
            // Qt measures path angles counter-clockwise from the right, while the painter turns
            // clockwise. Negating and adding 90 gives 0 for a stem running straight up, and the
            // leaf pairs then open 50 degrees to either side of the stem.
            const qreal along = -stem.angleAtPercent(t) + 90;
            for (int side : {-1, 1})
                drawLeaf(p, at, 30 - t * 8, along + side * 50, leaf.colour, kUnitLine);
        }
        drawLeaf(p, stem.pointAtPercent(1.0), 26, -stem.angleAtPercent(1.0) + 90, leaf.colour,
                 kUnitLine);
        break;
    }
    default: { // a round leaf with a notch at the stalk, like a linden's
        stalk(QPointF(0, 52), QPointF(0, 30));
        QPainterPath shape = heartPath(QPointF(0, 0), 100);
        // Turned upside down, the heart has its tip at the top and its notch at the bottom, where
        // the stalk enters.
        shape = QTransform().rotate(180).map(shape).translated(0, -4);
        fillOutlined(p, shape, leaf.colour, kUnitLine);
        drawShine(p, shape, leaf.colour);
        p.save();
        // The vein helper starts at the origin, so the painter moves down to the notch and the
        // shape is moved up by the same 28 units. The blade stays in place while the veins grow
        // from (0, 28).
        p.translate(0, 28);
        veins(QTransform().translate(0, -28).map(shape).translated(0, 0), 70, 30);
        p.restore();
        strokeOutline(p, shape, kUnitLine);
        break;
    }
    }
}

// A Drawer is a plain function pointer and cannot carry a table with it, so each leaf table has
// its own small drawer.
void drawGreenLeaf(QPainter& p, int variant) {
    drawLeafShape(p, kGreenLeaves[variant]);
}
void drawAutumnLeaf(QPainter& p, int variant) {
    drawLeafShape(p, kAutumnLeaves[variant]);
}

// ---- Berries ----

struct BerryKind {
    QColor colour;
    int shape; // 0 drupelets (raspberry), 1 string of beads (currant), 2 striped big ovals
               // (gooseberry), 3 bunch of small ones (rowan), 4 on a twig with leaves
    qreal size;
};

const BerryKind kBerries[] = {
    {{235, 50, 90}, 0, 1.0},  {{70, 40, 90}, 0, 1.0},   {{230, 30, 40}, 1, 1.0},
    {{60, 40, 80}, 1, 1.1},   {{150, 210, 80}, 2, 1.0}, {{250, 110, 30}, 3, 1.0},
    {{190, 20, 50}, 4, 1.25}, {{255, 160, 20}, 4, 0.9}, {{230, 30, 40}, 3, 1.25},
};

void berry(QPainter& p, QPointF c, qreal r, const QColor& colour) {
    const QPainterPath round = ellipse(c, r, r);
    fillOutlined(p, round, colour, kUnitLine * 0.8);
    dot(p, c + QPointF(-r * 0.35, -r * 0.35), r * 0.25, mix(colour, kWhite, 0.7));
}

void drawBerries(QPainter& p, int variant) {
    const BerryKind& b = kBerries[variant];
    const QColor leafGreen(70, 170, 60);
    const QColor twig(130, 90, 50);
    // Each stamp has its own generator seeded from its variant, so the scatter does not depend on
    // which stamps were drawn before it.
    Rng rng(77 + variant);
    switch (b.shape) {
    case 0: { // a raspberry or a blackberry: a cone of little round drupelets
        drawLeaf(p, QPointF(10, -30), 46, 60, leafGreen, kUnitLine);
        // Wide at the stalk, rounded to the tip.
        QPainterPath cone;
        cone.moveTo(0, -36);
        cone.cubicTo(40, -40, 46, 10, 22, 38);
        cone.cubicTo(10, 52, -10, 52, -22, 38);
        cone.cubicTo(-46, 10, -40, -40, 0, -36);
        // The darker fill shows through the gaps between the drupelets and gives them depth.
        fillOutlined(p, cone, mix(b.colour, kInk, 0.25), kUnitLine);
        p.save();
        p.setClipPath(cone);
        // Odd rows shift by half the 14-unit spacing, so row 1 starts at (-35, -17.5). Radius 8 is
        // more than half the spacing, so neighbours overlap, and each row covers the lower edge of
        // the one above. The grid is wider than the cone and relies on the clip.
        for (int row = 0; row < 7; ++row)
            for (int i = 0; i < 7; ++i)
                berry(p, QPointF(-42 + i * 14 + (row % 2) * 7, -30 + row * 12.5), 8, b.colour);
        p.restore();
        strokeOutline(p, cone, kUnitLine);
        for (int k = 0; k < 5; ++k)
            drawLeaf(p, QPointF(0, -34), 20, -70 + k * 35, QColor(90, 180, 60), kUnitLine * 0.8);
        break;
    }
    case 1: { // currants hanging from a stem
        QPainterPath stem;
        stem.moveTo(-36, -50);
        stem.cubicTo(-10, -44, 10, -10, 20, 40);
        // drawPath also fills with the current brush, which would close and fill this open curve.
        p.setBrush(Qt::NoBrush);
        // The stem is stroked twice: 2.4 units of green over 5 of ink leave a dark edge of 1.3 on
        // each side.
        p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(stem);
        p.setPen(QPen(QColor(120, 150, 50), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(stem);
        drawLeaf(p, QPointF(-36, -50), 44, -60, leafGreen, kUnitLine, 3);
        for (int i = 0; i < 8; ++i) {
            // The eighth berry sits at 0.97 of the stem. The qMin below matters if more are added,
            // since pointAtPercent accepts only 0 to 1.
            const qreal t = 0.2 + i * 0.11;
            const QPointF at = stem.pointAtPercent(qMin(t, 1.0));
            const qreal side = (i % 2 ? 1 : -1) * 12;
            // Berries shrink towards the stem's end: at size 1 the radius falls from 14 to 9.1.
            berry(p, at + QPointF(side, 6), 14 * b.size - i * 0.7, b.colour);
        }
        break;
    }
    case 2: { // gooseberries: big striped ovals
        drawLeaf(p, QPointF(0, -40), 40, -50, leafGreen, kUnitLine, 3);
        for (const QPointF& at : {QPointF(-22, 10), QPointF(24, 18), QPointF(0, -12)}) {
            p.save();
            p.translate(at);
            const QPainterPath round = ellipse(QPointF(0, 0), 26, 30);
            fillOutlined(p, round, b.colour, kUnitLine);
            p.save();
            p.setClipPath(round);
            p.setPen(QPen(mix(b.colour, kWhite, 0.5), 2));
            p.setBrush(Qt::NoBrush);
            // Ellipses of equal height and growing width meet at the top and bottom, so they read
            // as stripes running round the berry.
            for (qreal w : {6.0, 14.0, 22.0})
                p.drawEllipse(QPointF(0, 0), w, 30);
            p.restore();
            strokeOutline(p, round, kUnitLine);
            dot(p, QPointF(-9, -12), 6, mix(b.colour, kWhite, 0.75));
            fillOutlined(p, thickLine(QPointF(0, -30), QPointF(3, -38), 4), twig, kUnitLine * 0.7);
            p.restore();
        }
        break;
    }
    case 3: { // a bunch: rowan or viburnum
        for (int side : {-1, 1})
            drawLeaf(p, QPointF(0, -30), 40, side * 55, leafGreen, kUnitLine, 2);
        QPainterPath twigs;
        std::vector<QPointF> at;
        for (int i = 0; i < 14; ++i) {
            // The square root spreads the berries evenly over the disc; a plain random radius
            // would crowd them in the middle. A draw of 0.25 gives d = 17, half the full radius,
            // so a quarter of the berries falls in the inner quarter of the area.
            const qreal a = rng.range(0, 2 * M_PI), d = 34 * qSqrt(rng.unit());
            at.push_back(QPointF(d * qCos(a), 12 + d * qSin(a) * 0.8));
            twigs.moveTo(0, -34);
            twigs.lineTo(at.back());
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(twig, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(twigs);
        // Painting from top to bottom lets lower berries overlap the ones behind them.
        std::sort(at.begin(), at.end(), [](QPointF a, QPointF c) { return a.y() < c.y(); });
        for (const QPointF& c : at) {
            berry(p, c, 10 * b.size, b.colour);
            dot(p, c + QPointF(0, 6 * b.size), 1.8, kInk);
        }
        break;
    }
    default: { // berries along a twig with small leaves: cranberry, sea buckthorn
        QPainterPath branch;
        branch.moveTo(-34, 50);
        branch.quadTo(-10, 0, 30, -50);
        fillOutlined(p, strokeArea(branch, 6), twig, kUnitLine * 0.8);
        for (qreal t : {0.15, 0.45, 0.75, 0.95}) {
            const qreal along = -branch.angleAtPercent(t) + 90;
            drawLeaf(p, branch.pointAtPercent(t), 26, along + (t < 0.5 ? -60 : 60),
                     b.size > 1 ? leafGreen : QColor(150, 180, 130), kUnitLine * 0.8);
        }
        // The size acts as a switch in this shape and not as a factor: above 1 gives nine round
        // berries with a radius of about 12, otherwise fourteen ovals of about 9. Changing 1.25 to
        // 1.5 in the table would alter nothing here.
        const int count = b.size > 1 ? 9 : 14;
        for (int i = 0; i < count; ++i) {
            // Dividing by the count keeps each position below 0.94, short of the twig's end
            // whatever the count.
            const qreal t = 0.08 + i * 0.86 / count;
            const QPointF at = branch.pointAtPercent(t);
            const qreal side = (i % 2 ? 1 : -1) * (b.size > 1 ? 8 : 9);
            const QPointF off(side + rng.range(-2, 2), rng.range(-3, 3) + 4);
            const qreal r = (b.size > 1 ? 12 : 9) + rng.range(-1, 1);
            if (b.size > 1) {
                berry(p, at + off, r, b.colour);
            } else {
                const QPainterPath oval = ellipse(at + off, r * 0.8, r);
                fillOutlined(p, oval, b.colour, kUnitLine * 0.8);
                dot(p, at + off + QPointF(-2.5, -3.5), 2.4, mix(b.colour, kWhite, 0.7));
            }
        }
        break;
    }
    }
}

// ---- The sets ----

// One stamp: an emoji (`emoji` set) or a drawn picture.
struct Stamp {
    QString emoji;
    // Decides the kind of stamp: null means the emoji text is used, otherwise the text is ignored.
    Drawer draw = nullptr;
    int variant = 0;
};

std::vector<Stamp> drawnRun(Drawer draw, int count) {
    std::vector<Stamp> run;
    for (int i = 0; i < count; ++i)
        run.push_back({{}, draw, i});
    return run;
}

std::vector<Stamp> emojiRun(std::initializer_list<const char*> texts) {
    std::vector<Stamp> run;
    for (const char* text : texts)
        run.push_back({QString::fromUtf8(text)});
    return run;
}

// Takes the first list by value and appends to the copy. Its stamps keep the lower indices, which
// thumb indices and file numbers rely on.
std::vector<Stamp> joined(std::vector<Stamp> a, const std::vector<Stamp>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct StampSet {
    std::vector<Stamp> stamps;
    int thumb; // the stamp that shows the set in the row, 0-based
};

// The position in this list is the set number less one and must agree with the entry of kStampSets
// at the same index. Adding emoji in front of a drawn run also shifts the thumb index: in the
// second set, 4 means the first drawn leaf, right after four emoji.
std::vector<StampSet> stampSets() {
    return {
        {drawnRun(drawSnowflake, 8), 1},
        {joined(emojiRun({"🌿", "🍀", "☘️", "🌱"}), drawnRun(drawGreenLeaf, 7)), 4},
        {emojiRun({"🌼", "🌸", "🌻", "🌺", "🌷", "🌹"}), 0},
        // Set 4 says "сердечко", so it holds the hearts.
        {drawnRun(drawHeart, 9), 0},
        {drawnRun(drawButterfly, 9), 0},
        {joined(emojiRun({"🍁", "🍂"}), drawnRun(drawAutumnLeaf, 6)), 2},
        {emojiRun({"🍎", "🍏", "🍐", "🍊", "🍋", "🍌", "🍉", "🍑", "🥭", "🍍", "🥝"}), 0},
        {joined(emojiRun({"🍓", "🍒", "🍇", "🫐"}), drawnRun(drawBerries, 9)), 0},
    };
}

QImage stampPicture(const Stamp& stamp, QSize box) {
    if (stamp.draw)
        return fitted(drawnPicture(stamp.draw, stamp.variant), box, kMargin);
    // The emoji is fitted with a margin of 4 + 3 = 7 pixels and the edge then takes 3 of them,
    // leaving the same 4 clear pixels as a drawn stamp. Adding the edge after scaling keeps its
    // width equal in every box size.
    const int edge = int(qCeil(kEmojiOutline));
    return outlined(fitted(emojiPicture(stamp.emoji), box, kMargin + edge), kEmojiOutline);
}

// The emoji pictures must come in colour: a missing or black-and-white font would give grey
// outlines of fruit.
void requireColourEmoji() {
    require(QFontDatabase::families().contains(kEmojiFamily),
            QStringLiteral("stamps: the font \"%1\" is missing (fonts-noto-color-emoji)")
                .arg(kEmojiFamily));
    // Having the family installed does not prove that it renders in colour, so a red apple is
    // drawn and its pixels are counted.
    const QImage apple = emojiPicture(QString::fromUtf8("🍎"));
    const QImage pixels = apple.convertToFormat(QImage::Format_ARGB32);
    int red = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            red += qAlpha(line[x]) == 255 && qRed(line[x]) > 2 * qGreen(line[x]) + 40;
    }
    // A pixel counts when it is opaque and its red exceeds twice its green plus 40: (220, 40, 40)
    // passes since 220 > 120, while a grey never can. More than a quarter of the trimmed picture
    // must pass.
    require(red > pixels.width() * pixels.height() / 4,
            QStringLiteral("stamps: \"%1\" does not draw in colour").arg(kEmojiFamily));
}

} // namespace

// Checks the font before drawing anything, then returns each set's stamps in order, followed by
// its thumbnail. Qt's font classes need a QGuiApplication, so one must exist before the call.
Pictures makeStamps() {
    requireColourEmoji();
    Pictures out;
    const std::vector<StampSet> sets = stampSets();
    for (size_t s = 0; s < sets.size(); ++s) {
        const int set = int(s) + 1;
        const QSize box = kStampSets[s].size;
        // The count is compared before the set is drawn, so a list changed here without its
        // kStampSets entry stops the run instead of giving missing or extra files.
        require(
            int(sets[s].stamps.size()) == kStampSets[s].count,
            QStringLiteral("stamps: set %1 has %2 pictures").arg(set).arg(sets[s].stamps.size()));
        for (size_t i = 0; i < sets[s].stamps.size(); ++i) {
            const QImage picture =
                stampPicture(sets[s].stamps[i], box).convertToFormat(QImage::Format_ARGB32);
            out.push_back({stampFile(set, int(i) + 1), picture, {}});
        }
        // The thumbnail: the set's typical picture on white, clear of the row's selection frame.
        QImage thumb(kThumbSide, kThumbSide, QImage::Format_RGB32);
        thumb.fill(Qt::white);
        {
            // The inner block ends the painter before the thumbnail is copied into the result.
            QPainter p(&thumb);
            // The stamp is drawn anew for the smaller box instead of shrinking the finished one,
            // so an emoji keeps its full 3-pixel edge. Together with the stamp's own margin of 4,
            // the picture stays 10 pixels from the thumbnail's border.
            const int inset = 6;
            p.drawImage(inset, inset,
                        stampPicture(sets[s].stamps[size_t(sets[s].thumb)],
                                     QSize(kThumbSide - 2 * inset, kThumbSide - 2 * inset)));
        }
        out.push_back({thumbFile(set), thumb, {}});
    }
    return out;
}

} // namespace artgen
