/*
 * Draws the splash and a table of small square pictures, and returns them as a list of file names
 * and images. Each small picture has a function that paints with fixed coordinates on its own
 * square, 48 or 24 units a side. makeExtras walks the table and gives each function a new
 * transparent image and a new painter, so a function may leave the transform, pen or brush
 * changed. The splash is built apart, on an image of its own. Within a picture the order of calls
 * is the layering: later shapes cover the joints of earlier ones.
 */
#include "extras.h"

#include "raster.h"
#include "style.h"

#include <QLinearGradient>
#include <QtMath>

namespace artgen {

namespace {

const QColor kPaperWhite(252, 250, 242);

// ---- Button glyphs, 48 x 48 ----

void drawRotate(QPainter& p) {
    // Round the dial counter-clockwise, the head pointing on along the turn.
    const QRectF dial(10, 10, 28, 28);
    // QPainterPath angles run counter-clockwise from three o'clock, so the arc starts just left of
    // the top and ends at 110 + 235 = 345 degrees, a little below three o'clock. The gap of 125
    // degrees leaves room for the head.
    const qreal startDegrees = 110, sweepDegrees = 235;
    QPainterPath arc;
    arc.arcMoveTo(dial, startDegrees);
    arc.arcTo(dial, startDegrees, sweepDegrees);
    fillOutlined(p, strokeArea(arc, 8, Qt::FlatCap), kOrange, 2.5);
    const qreal end = qDegreesToRadians(startDegrees + sweepDegrees);
    const QPointF at = arc.currentPosition();
    // The direction of travel where the arc ends. Angles count counter-clockwise while y grows
    // downwards, hence the signs: at 345 degrees this is about (0.26, -0.97), nearly straight up.
    // The base of the head lies along out, which is square to it.
    const QPointF along(-qSin(end), -qCos(end));
    const QPointF out(qCos(end), -qSin(end));
    fillOutlined(p, polygon({at + out * 9, at + along * 10, at - out * 9}), kOrange, 2.5);
}

QPainterPath leftArrow() {
    return polygon({{4, 24}, {23, 5}, {23, 16}, {43, 16}, {43, 32}, {23, 32}, {23, 43}});
}

void drawBack(QPainter& p) {
    fillOutlined(p, leftArrow(), kSky, 2.5);
    drawShine(p, leftArrow(), kSky);
}

void drawForward(QPainter& p) {
    // Mirrors x to 48 - x, so the arrow's tip moves from 4 to 44. The translation must come first,
    // or the mirrored arrow would land left of the picture.
    p.translate(48, 0);
    p.scale(-1, 1);
    fillOutlined(p, leftArrow(), kGreen, 2.5);
}

void drawDice(QPainter& p) {
    p.translate(24, 25);
    p.rotate(-12);
    const QRectF face(-17, -17, 34, 34);
    fillOutlined(p, roundedRect(face, 7), kRed, 2.5);
    drawShine(p, face, kRed);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaperWhite);
    for (QPointF pip :
         {QPointF(-8, -8), QPointF(8, -8), QPointF(0, 0), QPointF(-8, 8), QPointF(8, 8)})
        p.drawEllipse(pip, 3.6, 3.6);
}

void drawSponge(QPainter& p) {
    p.save();
    p.translate(20, 30);
    p.rotate(-14);
    const QRectF block(-16, -11, 32, 22);
    fillOutlined(p, roundedRect(block, 5), kYellow, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(kYellow, kOrange, 0.7));
    for (QPointF hole : {QPointF(-8, -4), QPointF(3, -5), QPointF(9, 4), QPointF(-3, 5)})
        p.drawEllipse(hole, 2.6, 2.1);
    // Back to the coordinates of the whole picture: the sparkles are not placed on the tilted
    // block.
    p.restore();
    drawSparkle(p, QPointF(38, 11), 8, kSky, 2);
    drawSparkle(p, QPointF(41, 32), 5, QColor(255, 110, 190), 1.6);
    drawSparkle(p, QPointF(10, 8), 5, kGreen, 1.6);
}

void drawStats(QPainter& p) {
    const QColor colours[] = {kRed, kYellow, kGreen, kBlue};
    const qreal heights[] = {14, 24, 34, 20};
    // The bars stand on y = 42 and grow upwards, so the top is 42 less the height. A step of 9.5
    // with bars 8 wide leaves gaps of 1.5, and the last bar ends at 42.5.
    for (int i = 0; i < 4; ++i)
        fillOutlined(p, roundedRect(QRectF(6 + i * 9.5, 42 - heights[i], 8, heights[i]), 2),
                     colours[i], 2);
    QPainterPath ground;
    ground.moveTo(3, 43);
    ground.lineTo(45, 43);
    strokeOutline(p, ground, 3);
}

void drawBook(QPainter& p) {
    fillOutlined(p, roundedRect(QRectF(3, 13, 42, 29), 4), kPurple, 2.5);
    QPainterPath left;
    left.moveTo(24, 12);
    left.quadTo(14, 6, 5, 10);
    left.lineTo(5, 36);
    left.quadTo(14, 32, 24, 38);
    left.closeSubpath();
    fillOutlined(p, left, kPaperWhite, 2.2);
    // The right page is the left one with x mapped to 48 - x. Both meet at the spine, x = 24, and
    // a change to the left page changes the right one too.
    fillOutlined(p, QTransform(-1, 0, 0, 1, 48, 0).map(left), kPaperWhite, 2.2);
    // A coloured-in picture on each page.
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(14.5, 22), 5, 5);
    p.setBrush(kYellow);
    p.drawPath(starPath(QPointF(33.5, 22), 6.5, 3, -90));
    strokeOutline(p, starPath(QPointF(33.5, 22), 6.5, 3, -90), 1.2);
    strokeOutline(p, ellipse(QPointF(14.5, 22), 5, 5), 1.2);
}

// ---- Catalogue icons, 24 x 24 ----

QPainterPath heart(QPointF centre, qreal size) {
    QPainterPath path;
    // The path runs from the lower tip up the left side to the notch and back down the right. With
    // size 8 and the centre at y = 15.5, s is 4, the tip is at 19.5 and the notch at 13.7.
    const qreal s = size / 2;
    path.moveTo(centre.x(), centre.y() + s);
    path.cubicTo(centre.x() - s * 1.6, centre.y() - s * 0.1, centre.x() - s * 0.7,
                 centre.y() - s * 1.3, centre.x(), centre.y() - s * 0.45);
    path.cubicTo(centre.x() + s * 0.7, centre.y() - s * 1.3, centre.x() + s * 1.6,
                 centre.y() - s * 0.1, centre.x(), centre.y() + s);
    return path;
}

void drawOwnFolder(QPainter& p) {
    fillOutlined(p, polygon({{2, 5}, {9, 5}, {11, 8}, {22, 8}, {22, 21}, {2, 21}}),
                 mix(kYellow, kOrange, 0.5), 1.6);
    fillOutlined(p, roundedRect(QRectF(2, 10, 20, 11), 1.5), kYellow, 1.6);
    fillOutlined(p, heart(QPointF(12, 15.5), 8), kRed, 1.3);
}

void drawPack(QPainter& p) {
    fillOutlined(p, polygon({{5, 4}, {16, 2}, {18, 12}, {7, 14}}), QColor(255, 190, 210), 1.4);
    fillOutlined(p, polygon({{9, 3}, {20, 5}, {18, 14}, {7, 12}}), QColor(190, 230, 255), 1.4);
    // The box goes over the two sheets from y = 10 down and hides their lower ends, so they seem
    // to stick out of it.
    fillOutlined(p, roundedRect(QRectF(2, 10, 20, 12), 1.5), kOrange, 1.6);
    QPainterPath lid;
    lid.moveTo(2, 13.5);
    lid.lineTo(22, 13.5);
    strokeOutline(p, lid, 1.2);
    fillOutlined(p, starPath(QPointF(12, 17.8), 3.6, 1.6, -90), kYellow, 1.0);
}

void drawPage(QPainter& p) {
    fillOutlined(p, polygon({{4, 2}, {15, 2}, {20, 7}, {20, 22}, {4, 22}}), kPaperWhite, 1.6);
    fillOutlined(p, polygon({{15, 2}, {15, 7}, {20, 7}}), QColor(220, 216, 206), 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kSky);
    p.drawEllipse(QPointF(10, 10), 3.5, 3.5);
    // The crayon lying across the corner.
    p.save();
    p.translate(15, 16);
    // From here x runs along the crayon, up to the right: its point at (9, 0) lands near (21.4,
    // 9.6) on the page.
    p.rotate(-45);
    fillOutlined(p, roundedRect(QRectF(-7, -2.6, 11, 5.2), 1), kRed, 1.3);
    fillOutlined(p, polygon({{4, -2.6}, {9, 0}, {4, 2.6}}), QColor(255, 205, 150), 1.3);
    p.restore();
}

// A strip of film with sprocket holes down both sides and a picture in its frame: a sun over a
// green hill, the page a child coloured.
void drawFilm(QPainter& p) {
    p.translate(24, 24);
    p.rotate(-8);
    const QRectF strip(-17, -21, 34, 42);
    fillOutlined(p, roundedRect(strip, 3), QColor(60, 56, 72), 2.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaperWhite);
    // Five rows, 8 apart, from y = -18 to 18.5, inside a strip that spans -21 to 21. The columns
    // at -14.5 and 11 are 3.5 wide, so they mirror each other about the middle.
    for (int i = 0; i < 5; ++i)
        for (qreal x : {-14.5, 11.0})
            p.drawRoundedRect(QRectF(x, -18 + i * 8, 3.5, 4.5), 1, 1);
    const QRectF frame(-9, -13, 18, 26);
    fillOutlined(p, roundedRect(frame, 1.5), QColor(200, 235, 255), 1.4);
    p.save();
    // The hill is 28 wide but the frame only 18. Without the clip it would spill over the sprocket
    // holes.
    p.setClipPath(roundedRect(frame, 1.5));
    fillOutlined(p, ellipse(QPointF(0, 15), 14, 9), kGreen, 1.2);
    fillOutlined(p, ellipse(QPointF(2, -5), 4.5, 4.5), kYellow, 1.2);
    p.restore();
}

void drawPlay(QPainter& p) {
    const QPainterPath triangle = polygon({{12, 6}, {42, 24}, {12, 42}});
    fillOutlined(p, triangle, kGreen, 2.5);
    drawShine(p, triangle, kGreen);
}

void drawPause(QPainter& p) {
    for (qreal x : {9.0, 27.0}) {
        const QRectF bar(x, 7, 12, 34);
        fillOutlined(p, roundedRect(bar, 3), kOrange, 2.5);
        drawShine(p, bar, kOrange);
    }
}

// ---- Pen-size dots, 48 x 48 ----

void drawDot(QPainter& p, qreal diameter) {
    const QRectF box(24 - diameter / 2, 24 - diameter / 2, diameter, diameter);
    fillOutlined(p, ellipse(box.center(), diameter / 2, diameter / 2), kBlue, 2.5);
    // Of the pens in the table, those of 18 and up get a shine; the one of 10 stays plain.
    if (diameter >= 16)
        drawShine(p, box, kBlue);
}

// A row of the table: the file name to return, the side of the square image in pixels, and the
// function that paints it. The coordinates in draw are written for that side, so changing side
// alone does not rescale the picture.
struct SmallPicture {
    const char* file;
    int side;
    void (*draw)(QPainter&);
};

// The order here is the order of the returned list, after the splash. The lambdas capture nothing,
// which lets them convert to the plain function pointer in the row.
const SmallPicture kSmall[] = {
    {"glyph_rotate.png", 48, drawRotate},
    {"glyph_back.png", 48, drawBack},
    {"glyph_forward.png", 48, drawForward},
    {"glyph_random.png", 48, drawDice},
    {"glyph_clear.png", 48, drawSponge},
    {"glyph_stats.png", 48, drawStats},
    {"glyph_folder.png", 48, drawBook},
    {"glyph_film.png", 48, drawFilm},
    {"glyph_play.png", 48, drawPlay},
    {"glyph_pause.png", 48, drawPause},
    {"tree_own.png", 24, drawOwnFolder},
    {"tree_pack.png", 24, drawPack},
    {"tree_page.png", 24, drawPage},
    {"pen_huge.png", 48, [](QPainter& p) { drawDot(p, 44); }},
    {"pen_big.png", 48, [](QPainter& p) { drawDot(p, 35); }},
    {"pen_middle.png", 48, [](QPainter& p) { drawDot(p, 27); }},
    {"pen_small.png", 48, [](QPainter& p) { drawDot(p, 18); }},
    {"pen_tiny.png", 48, [](QPainter& p) { drawDot(p, 10); }},
};

// ---- Splash, 247 x 137: the window writes its text and bar on the card in the middle ----

void drawSun(QPainter& p, QPointF centre, qreal radius) {
    for (int i = 0; i < 10; ++i) {
        p.save();
        p.translate(centre);
        p.rotate(i * 36);
        // Ten rays 36 degrees apart make the full turn. Each starts at 0.9 of the radius, inside
        // the disc, so the disc drawn afterwards hides its base.
        fillOutlined(p, polygon({{radius * 0.9, -4}, {radius * 1.45, 0}, {radius * 0.9, 4}}),
                     kOrange, 1.8);
        p.restore();
    }
    fillOutlined(p, ellipse(centre, radius, radius), kYellow, 2.2);
    drawFace(p, centre + QPointF(0, 1), radius * 0.85);
}

void drawCloud(QPainter& p, QPointF at, qreal size) {
    QPainterPath cloud;
    cloud.addEllipse(at, size, size * 0.7);
    cloud.addEllipse(at + QPointF(-size * 0.9, size * 0.25), size * 0.65, size * 0.5);
    cloud.addEllipse(at + QPointF(size * 0.95, size * 0.25), size * 0.7, size * 0.5);
    // Must be set before simplified(), which merges the puffs by this rule. With the default
    // odd-even rule the overlaps would become holes.
    cloud.setFillRule(Qt::WindingFill);
    fillOutlined(p, cloud.simplified(), QColor(250, 252, 255), 2);
}

// The point given is the middle of the blossom, not the foot; the stem hangs 14 below it and is
// drawn first so that the petals cover its top.
void drawFlower(QPainter& p, QPointF at, const QColor& petals) {
    QPainterPath stem;
    stem.moveTo(at);
    stem.lineTo(at + QPointF(0, 14));
    strokeOutline(p, stem, 2);
    for (int i = 0; i < 5; ++i) {
        const qreal a = qDegreesToRadians(i * 72.0 - 90);
        fillOutlined(p, ellipse(at + QPointF(4.2 * qCos(a), 4.2 * qSin(a)), 3.2, 3.2), petals, 1.3);
    }
    fillOutlined(p, ellipse(at, 2.6, 2.6), kYellow, 1.2);
}

QImage drawSplash() {
    QImage image(247, 137, QImage::Format_RGB32);
    QPainter p(&image);
    beginPretty(p);
    QLinearGradient sky(0, 0, 0, 137);
    sky.setColorAt(0, QColor(112, 200, 255));
    sky.setColorAt(1, QColor(206, 238, 255));
    // An RGB32 image starts with undefined pixels, so the sky has to cover the whole of it before
    // anything else is drawn.
    p.fillRect(image.rect(), sky);

    const QColor bands[] = {kRed, kOrange, kYellow, kGreen, kSky, kPurple};
    for (int i = 0; i < 6; ++i) {
        // Radii go 58, 52, down to 28. The pen is 6.5 wide for a step of 6, so neighbouring bands
        // overlap by 0.5 and no sky shows between them.
        const qreal r = 58 - i * 6;
        p.setPen(QPen(bands[i], 6.5, Qt::SolidLine, Qt::FlatCap));
        // drawArc counts in sixteenths of a degree, so this is the upper half circle.
        p.drawArc(QRectF(190 - r, 62 - r, 2 * r, 2 * r), 0, 180 * 16);
    }
    drawCloud(p, QPointF(96, 17), 12);
    drawCloud(p, QPointF(62, 34), 6);
    drawSun(p, QPointF(27, 22), 14);

    QPainterPath hill;
    hill.moveTo(0, 122);
    hill.quadTo(70, 112, 130, 124);
    hill.quadTo(190, 134, 247, 118);
    hill.lineTo(247, 137);
    hill.lineTo(0, 137);
    hill.closeSubpath();
    fillOutlined(p, hill, kGreen, 2);

    // The card that carries the label, the bar and the second label.
    fillOutlined(p, roundedRect(QRectF(11, 43, 225, 82), 12), QColor(255, 253, 244), 2.5);
    const QColor dots[] = {kRed, kOrange, kYellow, kGreen, kBlue};
    for (int i = 0; i < 5; ++i)
        fillOutlined(p, ellipse(QPointF(134 + i * 20, 56), 6.5, 6.5), dots[i], 1.8);
    drawFlower(p, QPointF(212, 108), QColor(255, 110, 190));

    // The stems of these three run past the lower edge at 137 and are cut off there: the first
    // goes from 124 to 138.
    drawFlower(p, QPointF(18, 124), kRed);
    drawFlower(p, QPointF(240, 128), kPurple);
    drawFlower(p, QPointF(120, 129), kYellow);
    return image;
}

} // namespace

Pictures makeExtras() {
    Pictures out;
    out.push_back({"splash.png", drawSplash(), {}});
    for (const SmallPicture& small : kSmall) {
        QImage image = transparentImage({small.side, small.side});
        {
            // The painter lives in its own block so that it has finished with the image before the
            // image goes into the list.
            QPainter p(&image);
            beginPretty(p);
            small.draw(p);
        }
        out.push_back({QString::fromLatin1(small.file), image, {}});
    }
    // A picture passes while fewer of its pixels than width times height count as colour 0. A
    // drawing function that leaves its transparent image untouched is caught here by its file
    // name.
    for (const Picture& picture : out)
        require(countColour(picture.image, 0) < picture.image.width() * picture.image.height(),
                picture.file + ": nothing drawn");
    return out;
}

} // namespace artgen
