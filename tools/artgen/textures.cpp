/*
 * Paints square tiles that repeat without a seam and returns them as named pictures. Each table
 * row pairs a drawing routine with a ground, a colour list and a variant number; makeTextures
 * walks the table, and drawTexture fills the ground and calls the routine. A routine either
 * handles the repeat itself, through wrapped or by measuring distance across it, or is listed in
 * wholeTile so that drawTexture repeats it. Random values come from a generator seeded by table
 * position, so a texture can be drawn a second time half a tile over and compared with the first.
 * That works only while random values used by a wrapped motif are taken before the body that
 * wrapped runs nine times.
 */
#include "textures.h"

#include "motifs.h"
#include "raster.h"
#include "style.h"

#include <QtMath>
#include <algorithm>
#include <vector>

namespace artgen {

namespace {

// The layouts below spell a side of 150 out in their literals, such as 6 rows of 25 or 5 columns
// of 30, so the side can't change without them.
constexpr int N = kTextureSide;
constexpr qreal kLine = 1.8; // motif outline in the tiles

// Slightly below pure white, so areas in this colour differ from the paper even before
// offPaperWhite runs.
const QColor kWhite(252, 252, 250);
const QColor kPink(255, 110, 180);
const QColor kNavy(40, 52, 120);
const std::vector<QColor> kRainbow{kRed, kOrange, kYellow, kGreen, kSky, kBlue, kPurple};

// Declared ahead because Family takes a Texture while Texture holds a Family.
struct Texture;
using Family = void (*)(QPainter&, const Texture&, Rng&);

// One row of the table. A family reads the colours by position, so their order matters, and some
// index the list directly and need a minimum number of entries.
struct Texture {
    Family draw;
    QColor ground;
    std::vector<QColor> colours;
    // A row that leaves this out gets 0. Families that use it as a width or a repeat, such as
    // gingham and diagonalStripes, need it set: at 0 gingham's loop would not advance.
    int variant = 0; // family-specific: a size, a count or a layout
};

// Cycles through the list, so callers can pass a running counter: with 4 colours, index 5 gives
// colour 1. The list must not be empty, since the remainder would divide by zero, and it must
// outlive the returned reference.
const QColor& pick(const std::vector<QColor>& colours, int i) {
    return colours[size_t(i) % colours.size()];
}

// Draws the motif at its place and one tile away in every direction, so whatever crosses an
// edge comes back in on the opposite side and the tile repeats without a seam.
template <class Draw> void wrapped(QPainter& p, Draw&& draw) {
    // Copies go from top to bottom and, within a row, from left to right, so where copies overlap
    // the later one wins. scales depends on this order.
    for (int dy : {-N, 0, N}) {
        for (int dx : {-N, 0, N}) {
            // Saving per copy keeps the translations from adding up and undoes pen and brush
            // changes made in the body. A pen or brush set before the call is therefore still
            // there for all nine copies.
            p.save();
            p.translate(dx, dy);
            draw();
            p.restore();
        }
    }
}

// Distance between two points when the tile's opposite edges are joined, so points near facing
// edges count as neighbours.
qreal torusDistance(QPointF a, QPointF b) {
    // The remainder is needed because giraffe passes points outside the tile. Without it a gap of
    // more than N would make N - dx negative below.
    qreal dx = std::fmod(qAbs(a.x() - b.x()), qreal(N)),
          dy = std::fmod(qAbs(a.y() - b.y()), qreal(N));
    // The way round the edge may be shorter: x of 5 and 145 in a tile of 150 are 140 apart
    // directly but 10 across the seam.
    dx = qMin(dx, N - dx);
    dy = qMin(dy, N - dy);
    return qSqrt(dx * dx + dy * dy);
}

// Up to `count` points in the tile, no two closer than `spacing` across the repeat.
std::vector<QPointF> scatter(Rng& rng, int count, qreal spacing) {
    std::vector<QPointF> points;
    // The cap on tries ends the loop when the spacing leaves no room, so the result can hold fewer
    // points than asked for. The first candidate is accepted without a test, so a positive count
    // yields at least one point.
    for (int tries = 0; tries < 4000 && int(points.size()) < count; ++tries) {
        const QPointF candidate(rng.range(0, N), rng.range(0, N));
        bool free = true;
        for (const QPointF& q : points)
            free = free && torusDistance(candidate, q) >= spacing;
        if (free)
            points.push_back(candidate);
    }
    return points;
}

// Leaves the painter with no pen and the dot's brush, so a caller that goes on drawing outlines
// must set its pen again.
void dot(QPainter& p, QPointF c, qreal r, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
}

// ---- Fabrics ----

void gingham(QPainter& p, const Texture& t, Rng&) {
    // The bands are translucent, so where a column and a row cross the colour is laid on twice and
    // gives the darker squares of the cloth.
    QColor band = t.colours[0];
    band.setAlpha(130);
    const int w = t.variant;
    // The variant is the band width and the repeat is twice that, which has to divide the tile: 15
    // gives 30 and 25 gives 50, both fitting 150.
    for (int at = 0; at < N; at += 2 * w) {
        p.fillRect(QRectF(at, 0, w, N), band);
        p.fillRect(QRectF(0, at, N, w), band);
    }
    // Fine threads, so it reads as cloth.
    QColor thread = kWhite;
    thread.setAlpha(60);
    // A thread every 5 pixels, starting 2 in, keeps its rhythm over the edge because 5 divides the
    // side.
    for (int at = 2; at < N; at += 5) {
        p.fillRect(QRectF(at, 0, 1, N), thread);
        p.fillRect(QRectF(0, at, N, 1), thread);
    }
}

void polka(QPainter& p, const Texture& t, Rng&) {
    const qreal r = t.variant;
    wrapped(p, [&] {
        for (int row = 0; row < 6; ++row) {
            for (int col = 0; col < 5; ++col) {
                // Odd rows move half a column, 15 pixels. With an even number of rows the stagger
                // also continues from the last row to the first of the next tile.
                const QPointF c(col * 30 + (row % 2) * 15 + 7.5, row * 25 + 12.5);
                // Rows change colour in pairs: rows 0, 1, 4 and 5 take the first colour, rows 2
                // and 3 the second. With a single colour pick returns the same one for both.
                const QColor& colour = pick(t.colours, row / 2 % 2 == 0 ? 0 : 1);
                dot(p, c, r, colour);
                // A small lighter spot up and to the left of the centre makes the dot look round.
                dot(p, c + QPointF(-r * 0.35, -r * 0.35), r * 0.28, mix(colour, kWhite, 0.55));
            }
        }
    });
}

void sailorStripes(QPainter& p, const Texture& t, Rng&) {
    // Six repeats of 25: a wide stripe at 3 to 14 and a thin one at 18 to 21, so no stripe touches
    // the tile's edge.
    for (int y = 0; y < N; y += 25) {
        p.fillRect(QRectF(0, y + 3, N, 11), t.colours[0]);
        p.fillRect(QRectF(0, y + 18, N, 3), t.colours[1]);
    }
}

void verticalStripes(QPainter& p, const Texture& t, Rng&) {
    const int count = int(t.colours.size());
    // The colours run through twice. Five colours make ten columns of 15, each with 10.5 of colour
    // and 4.5 of ground.
    const qreal w = qreal(N) / (2 * count);
    for (int i = 0; i < 2 * count; ++i) {
        p.fillRect(QRectF(i * w, 0, w * 0.7, N), pick(t.colours, i));
        p.fillRect(QRectF(i * w + w * 0.7, 0, w * 0.3, N), t.ground);
    }
    // A dotted stitch between the stripes.
    for (int i = 0; i < 2 * count; ++i)
        for (int y = 0; y < N; y += 10)
            dot(p, QPointF(i * w + w * 0.85, y + 5), 1.4, kWhite);
}

// Stripes along x + y; `variant` is the repeat, a divisor of the tile side.
void diagonalStripes(QPainter& p, const Texture& t, Rng&) {
    const int count = int(t.colours.size());
    // One pass through the colours spans the variant: 50 with four colours gives stripes 12.5
    // wide, measured along x.
    const qreal w = qreal(t.variant) / count;
    p.setPen(Qt::NoPen);
    // x + y runs from 0 to 2 * N over the tile, so the stripes start at -10 and go on past 2 * N
    // to cover both corners.
    for (int k = 0; k * w < 2 * N + 20; ++k) {
        // A stripe holds the points whose x + y lies between c1 and c2. The corners below keep to
        // that sum: (c1 + 10, -10) adds up to c1, and so does (c1 - N - 10, N + 10).
        const qreal c1 = k * w - 10, c2 = c1 + w;
        p.setBrush(pick(t.colours, k));
        p.drawPolygon(QPolygonF(
            {{c1 + 10, -10}, {c2 + 10, -10}, {c2 - N - 10, N + 10}, {c1 - N - 10, N + 10}}));
    }
}

void tartan(QPainter& p, const Texture& t, Rng&) {
    // Position and width are in pixels within one repeat, and colour is an index into the
    // texture's list. The last band ends at 70, inside the repeat of 75, so bands of neighbouring
    // repeats do not overlap.
    struct Band {
        qreal at, width;
        int colour;
        int alpha;
    };
    // One repeat is half the tile.
    const Band bands[] = {
        {0, 22, 0, 150}, {30, 4, 2, 200}, {40, 14, 1, 140}, {58, 3, 2, 220}, {64, 6, 0, 120}};
    for (int half : {0, 75}) {
        for (const Band& b : bands) {
            QColor c = pick(t.colours, b.colour);
            c.setAlpha(b.alpha);
            // The same bands go down and across, and their alpha lets the ground and the crossing
            // bands show through, which makes the mixed squares of the weave.
            p.fillRect(QRectF(half + b.at, 0, b.width, N), c);
            p.fillRect(QRectF(0, half + b.at, N, b.width), c);
        }
    }
}

void chevron(QPainter& p, const Texture& t, Rng&) {
    p.setPen(Qt::NoPen);
    // Height of the zigzag at x: it climbs from 0 to 9 below the base in 15 pixels and falls back
    // in the next 15.
    auto zig = [](qreal x, qreal base) {
        // The 300, ten whole zigs, keeps the argument positive, as fmod of a negative x would give
        // a negative phase. At x = -30 the sum is 270 and the phase 0.
        const qreal phase = std::fmod(x + 300, 30.0) / 30.0; // 0..1 across one zig
        return base + (phase < 0.5 ? phase : 1 - phase) * 2 * 9;
    };
    // Band -1 fills the notches above band 0, whose top edge dips up to 9 pixels into the tile.
    for (int k = -1; k <= 6; ++k) {
        QPolygonF band;
        // Steps of 15 land exactly on the peaks and valleys, so straight segments give sharp
        // corners. The way back along the lower edge closes the band.
        for (int x = -30; x <= N + 30; x += 15)
            band << QPointF(x, zig(x, k * 25));
        for (int x = N + 30; x >= -30; x -= 15)
            band << QPointF(x, zig(x, (k + 1) * 25));
        // Adding 6, a multiple of the three colours, keeps the index from going negative without
        // moving the sequence: band -1 becomes 5 and takes colour 2, just as band 5 does.
        p.setBrush(pick(t.colours, (k + 6) % 3));
        p.drawPolygon(band);
    }
}

// ---- Animal skins ----

// Patches round scattered points with cream channels between them: each pixel weighs its two
// nearest points across the repeat.
void giraffe(QPainter& p, const Texture& t, Rng& rng) {
    // At least one seed comes back, so the nearest index used below refers to an existing shade.
    const std::vector<QPointF> seeds = scatter(rng, 15, 30);
    std::vector<QColor> shades;
    for (size_t i = 0; i < seeds.size(); ++i)
        shades.push_back(mix(t.colours[0], t.colours[1], rng.unit()));
    // Computed per pixel, so it follows the painter's offset by hand.
    const QPointF offset(p.worldTransform().dx(), p.worldTransform().dy());
    // Left unfilled because the loops write every pixel.
    QImage skin(N, N, QImage::Format_RGB32);
    for (int y = 0; y < N; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(skin.scanLine(y));
        for (int x = 0; x < N; ++x) {
            // Samples at the pixel's centre, moved back into the pattern's own coordinates. Drawn
            // half a tile over, these can be negative, which torusDistance copes with.
            const QPointF at = QPointF(x + 0.5, y + 0.5) - offset;
            // Starts beyond any distance in the tile, so the first seed becomes the nearest. When
            // a nearer one turns up, the old nearest moves down to second.
            qreal d1 = 1e9, d2 = 1e9;
            size_t nearest = 0;
            for (size_t i = 0; i < seeds.size(); ++i) {
                const qreal d = torusDistance(at, seeds[i]);
                if (d < d1) {
                    d2 = d1;
                    d1 = d;
                    nearest = i;
                } else if (d < d2) {
                    d2 = d;
                }
            }
            // Where both distances are nearly equal the pixel lies between two patches. A
            // difference up to 5 gives pure ground, 7 or more the full patch, and 6 a half mix,
            // which smooths the border.
            const qreal inside = qBound(0.0, (d2 - d1 - 5.0) / 2.0, 1.0);
            line[x] = mix(t.ground, shades[nearest], inside).rgb();
        }
    }
    p.save();
    // The offset is already in the pixels, so the image has to go in at the origin. With the
    // transform left on, the shift would count twice.
    p.resetTransform();
    p.drawImage(0, 0, skin);
    p.restore();
}

// Wavy stripes across the tile; a pinching stripe (`variant` 1) breaks into tapered strokes,
// as on a tiger, otherwise it runs whole, as on a zebra. Every wave repeats along the tile.
void wavyStripes(QPainter& p, const Texture& t, Rng& rng) {
    const bool tiger = t.variant == 1;
    const int count = tiger ? 9 : 10;
    p.setPen(Qt::NoPen);
    p.setBrush(t.colours[0]);
    for (int k = 0; k < count; ++k) {
        const qreal base = k * qreal(N) / count;
        // Taken once per stripe, outside wrapped, so that the copies share one shape and join at
        // the edges.
        const qreal ph1 = rng.range(0, 2 * M_PI), ph2 = rng.range(0, 2 * M_PI);
        const qreal thick = tiger ? 9 : 7.5;
        QList<QPointF> upper, lower;
        // Runs 6 past both edges so the closed ends of the polygon lie outside the tile.
        for (int s = -6; s <= N + 6; s += 3) {
            const qreal a = 2 * M_PI * s / N;
            // The angle makes one full turn over the tile and is multiplied by whole numbers, so
            // centre and thickness have the same value at s = 0 and s = N.
            const qreal centre = base + 5 * qSin(2 * a + ph1) + 2 * qSin(3 * a + ph2);
            // The tiger's sine is negative for half of each of its three periods. Clamping that to
            // 0 pinches the stripe into separate strokes, and also keeps a negative base out of
            // the fractional power. The zebra's factor stays between 0.4 and 1, so its stripe is 3
            // to 7.5 thick.
            qreal th = tiger ? thick * qPow(qMax(0.0, qSin(3 * a + ph2)), 0.6)
                             : thick * (0.7 + 0.3 * qSin(2 * a + ph2));
            upper << QPointF(s, centre - th / 2);
            // Prepending stores the lower edge from right to left, so joining it to the upper edge
            // gives one outline that does not cross itself at the ends.
            lower.prepend(QPointF(s, centre + th / 2));
        }
        QPolygonF stripe(upper + lower);
        // The matrix swaps x and y. The tile is square, so the stripe still repeats.
        if (tiger)
            stripe = QTransform(0, 1, 1, 0, 0, 0).map(stripe); // run down the tile
        wrapped(p, [&] { p.drawPolygon(stripe); });
    }
}

// Spots of a spotted coat: `variant` 0 dalmatian, 1 cheetah, 2 cow, 3 leopard rosettes.
void spots(QPainter& p, const Texture& t, Rng& rng) {
    // Number of spots, least distance between centres, range of radii and irregularity of the
    // outline, all in pixels except the first and last. The rows are indexed by the variant, so it
    // must be 0 to 3.
    struct Coat {
        int count;
        qreal spacing, rMin, rMax, wobble;
    };
    const Coat coats[] = {
        {24, 22, 4, 8, 0.18}, {48, 15, 2.6, 4.4, 0.12}, {5, 62, 17, 25, 0.38}, {16, 30, 6, 7, 0.2}};
    const Coat& coat = coats[t.variant];
    p.setPen(Qt::NoPen);
    for (const QPointF& c : scatter(rng, coat.count, coat.spacing)) {
        const qreal r = rng.range(coat.rMin, coat.rMax);
        // The outline uses the random generator, so it is built once and the same path is drawn
        // for all the copies.
        const QPainterPath blob = blobPath(c, r, coat.wobble, rng);
        if (t.variant != 3) {
            wrapped(p, [&] {
                p.setBrush(t.colours[0]);
                p.drawPath(blob);
            });
            continue;
        }
        // A rosette: a darker middle ringed by broken dark arcs.
        const qreal turn = rng.range(0, 360);
        wrapped(p, [&] {
            p.setPen(Qt::NoPen);
            p.setBrush(t.colours[1]);
            p.drawPath(blob);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(t.colours[0], 4, Qt::SolidLine, Qt::RoundCap));
            const QRectF ring(c.x() - r - 3, c.y() - r - 3, 2 * r + 6, 2 * r + 6);
            // Qt counts arc angles in sixteenths of a degree. Four arcs of 60 degrees start 90
            // apart, leaving gaps of 30 that the round pen ends narrow.
            for (int i = 0; i < 4; ++i)
                p.drawArc(ring, int((turn + i * 90) * 16), 60 * 16);
            p.setPen(Qt::NoPen);
        });
    }
    // Small dots fill the space between rosettes. They are scattered on their own, so some may
    // land on a rosette.
    if (t.variant == 3) {
        for (const QPointF& c : scatter(rng, 30, 12)) {
            const qreal r = rng.range(1.5, 2.5);
            wrapped(p, [&] { dot(p, c, r, t.colours[0]); });
        }
    }
}

// ---- Little pictures scattered over a ground ----

void flowers(QPainter& p, const Texture& t, Rng& rng) {
    const bool small = t.variant == 1;
    // The flower places are drawn before the leaves although they are painted later. Swapping the
    // two calls would change the layout, because both take from the same random sequence.
    const std::vector<QPointF> at = scatter(rng, small ? 16 : 9, small ? 30 : 44);
    // Green leaves under the flowers fill the gaps.
    for (const QPointF& c : scatter(rng, 10, 26)) {
        const qreal turn = rng.range(0, 360);
        wrapped(p, [&] { drawLeaf(p, c, 14, turn, QColor(70, 170, 70), 1.4); });
    }
    int i = 0;
    for (const QPointF& c : at) {
        const qreal r = small ? rng.range(9, 11) : rng.range(14, 18);
        const int petals = small ? 5 : 6 + rng.below(3);
        const QColor& petal = pick(t.colours, i++);
        // Yellow petals get a brown middle to stand out from the usual yellow one. The match is on
        // the exact colour, so another yellow shade would not trigger it.
        const QColor middle = petal == kYellow ? QColor(200, 110, 40) : QColor(255, 210, 40);
        const qreal turn = rng.range(0, 90);
        wrapped(p, [&] { drawDaisy(p, c, r, petals, petal, middle, kLine, turn); });
    }
}

void ladybirds(QPainter& p, const Texture& t, Rng& rng) {
    // Leaves, optional daisies and ladybirds are scattered separately and may overlap, so the
    // paint order is what keeps the ladybirds on top.
    for (const QPointF& c : scatter(rng, 12, 30)) {
        const qreal turn = rng.range(0, 360);
        const QColor leaf = mix(t.colours[0], QColor(120, 220, 90), rng.unit());
        wrapped(p, [&] { drawLeaf(p, c, 26, turn, leaf, 1.6); });
    }
    if (t.variant == 1) {
        for (const QPointF& c : scatter(rng, 5, 50))
            wrapped(p, [&] { drawDaisy(p, c, 13, 7, kWhite, kYellow, kLine); });
    }
    for (const QPointF& c : scatter(rng, 6, 45)) {
        const qreal turn = rng.range(0, 360);
        wrapped(p, [&] { drawLadybird(p, c, 10, turn, kLine); });
    }
}

void birds(QPainter& p, const Texture& t, Rng& rng) {
    for (const QPointF& c : scatter(rng, 4, 60))
        wrapped(p, [&] { drawCloud(p, c, 42, kLine); });
    int i = 0;
    for (const QPointF& c : scatter(rng, 7, 40)) {
        const QColor& body = pick(t.colours, i++);
        // Decided outside wrapped, so a bird cut by the edge faces the same way on both sides.
        const bool left = rng.below(2) == 0;
        wrapped(p, [&] { drawBird(p, c, 26, body, kLine, left); });
    }
}

void boats(QPainter& p, const Texture& t, Rng& rng) {
    // Rows of waves, each a sine repeating twice across the tile.
    for (int row = 0; row < 6; ++row) {
        QPainterPath wave;
        for (int x = -10; x <= N + 10; x += 3) {
            // The sine makes four whole periods across the tile, which lets it meet itself at the
            // edge. Adding the row as a phase in radians keeps the rows from lining up.
            const qreal y = row * 25 + 22 + 3 * qSin(2 * M_PI * 4 * x / N + row);
            if (x == -10)
                wave.moveTo(x, y);
            else
                wave.lineTo(x, y);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(mix(t.ground, kWhite, 0.55), 2.5, Qt::SolidLine, Qt::RoundCap));
        wrapped(p, [&] { p.drawPath(wave); });
    }
    int i = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 2; ++col) {
            const QPointF c(col * 75 + (row % 2) * 37 + 20 + rng.range(-6, 6), row * 50 + 22);
            const QColor& hull = pick(t.colours, i++);
            // The counter has already moved on, so the sail is three colours past the hull: the
            // first boat has hull 0 and sail 3. A list of three colours would make sail and hull
            // the same.
            const QColor& sail = pick(t.colours, i + 2);
            wrapped(p, [&] { drawBoat(p, c, 36, hull, sail, kLine); });
        }
    }
}

void fish(QPainter& p, const Texture& t, Rng& rng) {
    // Bubbles go first and the fish are painted over them.
    for (const QPointF& c : scatter(rng, 14, 16))
        wrapped(p, [&] {
            p.setPen(QPen(mix(t.ground, kWhite, 0.6), 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 3, 3);
        });
    int i = 0;
    for (const QPointF& c : scatter(rng, 7, 44)) {
        const QColor& body = pick(t.colours, i++);
        const bool left = rng.below(2) == 0;
        wrapped(p, [&] { drawFish(p, c, 34, body, kLine, left); });
    }
}

void stars(QPainter& p, const Texture& t, Rng& rng) {
    for (const QPointF& c : scatter(rng, 30, 12))
        wrapped(p, [&] { dot(p, c, 1.4, mix(t.ground, kWhite, 0.7)); });
    if (t.variant == 1) {
        // A fixed place, unlike the stars, which do not avoid it and may cover part of the moon.
        const QPointF c(40, 50);
        wrapped(p, [&] {
            // A smaller circle moved up and to the right is cut out of the disc, leaving a
            // crescent thickest at the lower left.
            QPainterPath moon = ellipse(c, 18, 18).subtracted(ellipse(c + QPointF(9, -6), 16, 16));
            fillOutlined(p, moon, QColor(255, 236, 120), kLine);
        });
    }
    int i = 0;
    for (const QPointF& c : scatter(rng, t.variant == 1 ? 9 : 11, 34)) {
        const qreal r = rng.range(8, 13);
        const qreal turn = rng.range(0, 72);
        const QColor& colour = pick(t.colours, i);
        // In variant 2 the odd-numbered shapes become hearts, starting with the second. The turn
        // is still drawn for them but has no effect on a heart.
        const bool heart = t.variant == 2 && i % 2 == 1;
        ++i;
        wrapped(p, [&] {
            const QPainterPath shape =
                heart ? heartPath(c, r * 2.1) : starPath(c, r, r * 0.48, -90 + turn);
            fillOutlined(p, shape, colour, kLine);
            drawShine(p, shape, colour);
        });
    }
}

// ---- Sweets ----

void sweets(QPainter& p, const Texture& t, Rng& rng) {
    if (t.variant == 2) { // sprinkles on icing
        int i = 0;
        for (const QPointF& c : scatter(rng, 110, 9)) {
            const QColor& colour = pick(t.colours, i++);
            // Half a turn covers all directions, as a sprinkle looks the same turned by 180
            // degrees.
            const qreal turn = rng.range(0, 180);
            wrapped(p, [&] {
                p.save();
                // Moves the origin to the sprinkle so that it turns about its own middle.
                p.translate(c);
                p.rotate(turn);
                p.setPen(QPen(mix(colour, kInk, 0.35), 0.8));
                p.setBrush(colour);
                p.drawRoundedRect(QRectF(-5, -1.6, 10, 3.2), 1.6, 1.6);
                p.restore();
            });
        }
        return;
    }
    int i = 0;
    const int count = t.variant == 3 ? 5 : 8;
    for (const QPointF& c : scatter(rng, count, t.variant == 3 ? 56 : 40)) {
        const QColor& a = pick(t.colours, i);
        const qreal turn = rng.range(-40, 40);
        // The donut gets a seed rather than the generator itself, so its nine copies come out
        // alike. The number is taken for candies and lollipops too, where it goes unused.
        const std::uint64_t seed = rng.next();
        ++i;
        wrapped(p, [&] {
            if (t.variant == 0)
                drawCandy(p, c, 36, a, kWhite, turn, kLine);
            else if (t.variant == 1)
                drawLollipop(p, c + QPointF(0, -8), 38, a, kWhite, turn, kLine);
            else
                drawDonut(p, c, 44, a, kLine, seed);
        });
    }
}

// ---- Geometric tiles ----

void checker(QPainter& p, const Texture& t, Rng&) {
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 6; ++i) {
            // The index depends on i + j, so squares along a rising diagonal share a colour.
            const QColor& c = pick(t.colours, (i + j) % 6);
            p.fillRect(QRectF(i * 25, j * 25, 25, 25), c);
            if ((i + j) % 2 == 0) {
                p.setRenderHint(QPainter::Antialiasing, true);
                dot(p, QPointF(i * 25 + 12.5, j * 25 + 12.5), 5, mix(c, kWhite, 0.6));
            }
        }
    }
}

void hexagons(QPainter& p, const Texture& t, Rng& rng) {
    const qreal r = 50.0 / 3; // rows 25 apart
    QPolygonF hex;
    for (int k = 0; k < 6; ++k) {
        // Starts at the top corner. Dividing by the cosine of 30 degrees puts the side corners at
        // exactly 15, so the cells are 30 wide and about 33.3 high. Rows 25 apart are three
        // quarters of that height, which is how pointed hexagons interlock.
        const qreal a = qDegreesToRadians(-90 + 60.0 * k);
        hex << QPointF(15 * qCos(a) / qCos(qDegreesToRadians(30)), r * qSin(a));
    }
    QPainterPath cell;
    cell.addPolygon(hex);
    cell.closeSubpath();
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 5; ++col) {
            const QPointF c(col * 30 + (row % 2) * 15, row * 25);
            const QColor colour = t.variant == 1 ? pick(t.colours, rng.below(int(t.colours.size())))
                                                 : mix(t.colours[0], t.colours[1], rng.unit());
            const QPainterPath shape = cell.translated(c);
            // The cell is centred on the origin and is scaled before it is moved, so the inner
            // hexagon stays centred in the outer one.
            const QPainterPath inner =
                QTransform().translate(c.x(), c.y()).scale(0.55, 0.55).map(cell);
            wrapped(p, [&] {
                fillOutlined(p, shape, colour, kLine);
                if (t.variant == 0)
                    p.fillPath(inner, mix(colour, kWhite, 0.35));
            });
        }
    }
}

void triangles(QPainter& p, const Texture& t, Rng& rng) {
    for (int row = 0; row < 6; ++row) {
        for (int k = 0; k < 10; ++k) {
            const qreal x = k * 15, y = row * 25;
            // Triangles are 30 wide but only 15 apart, and alternate up and down to fill the row.
            // Ten in a row and six rows, both even, keep the alternation going across the edges.
            const bool up = (k + row) % 2 == 0;
            const QPainterPath tri = up ? polygon({{x, y + 25}, {x + 15, y}, {x + 30, y + 25}})
                                        : polygon({{x, y}, {x + 30, y}, {x + 15, y + 25}});
            const QColor& colour = pick(t.colours, rng.below(int(t.colours.size())));
            wrapped(p, [&] { fillOutlined(p, tri, colour, 1.4); });
        }
    }
}

void harlequin(QPainter& p, const Texture& t, Rng&) {
    // Diamonds of the first lattice touch at their corners. The second lattice, moved by half a
    // diamond both ways, fills the gaps between them.
    for (int lattice : {0, 1}) {
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 5; ++i) {
                const QPointF c(i * 30 + lattice * 15, j * 50 + lattice * 25);
                const QPainterPath diamond = polygon({{c.x(), c.y() - 25},
                                                      {c.x() + 15, c.y()},
                                                      {c.x(), c.y() + 25},
                                                      {c.x() - 15, c.y()}});
                // Colours 0 and 1 belong to the two lattices; where i and j are both odd, 2 is
                // added. Lattice 1 with i = 3 and j = 1 takes colour 3.
                const QColor& colour = pick(t.colours, lattice + 2 * (j % 2) * (i % 2));
                wrapped(p, [&] {
                    fillOutlined(p, diamond, colour, 1.2);
                    dot(p, c, 2.5, kWhite);
                });
            }
        }
    }
}

void bricks(QPainter& p, const Texture& t, Rng& rng) {
    for (int row = 0; row < 6; ++row) {
        for (int i = 0; i < 3; ++i) {
            // Two pixels are left free on every side, so 4 pixels of ground show as mortar. In odd
            // rows the last brick runs from 127 to 173 and needs its copy to fill the left edge.
            const QRectF brick(i * 50 + (row % 2) * 25 + 2, row * 25 + 2, 46, 21);
            const QColor colour =
                mix(pick(t.colours, rng.below(int(t.colours.size()))), kWhite, rng.range(0, 0.2));
            wrapped(p, [&] {
                const QPainterPath shape = roundedRect(brick, 5);
                fillOutlined(p, shape, colour, 1.4);
                drawShine(p, shape, colour);
            });
        }
    }
}

void mosaic(QPainter& p, const Texture& t, Rng& rng) {
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            // The one family in wholeTile that takes random values, and the reason drawTexture
            // restarts the generator for each copy.
            const QColor& colour = pick(t.colours, rng.below(int(t.colours.size())));
            const QPainterPath tile = roundedRect(QRectF(i * 15 + 1.5, j * 15 + 1.5, 12, 12), 3);
            p.fillPath(tile, colour);
            dot(p, QPointF(i * 15 + 5, j * 15 + 5), 1.6, mix(colour, kWhite, 0.6));
        }
    }
}

void rings(QPainter& p, const Texture& t, Rng&) {
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            const QPointF c(i * 50 + (j % 2) * 25, j * 50);
            wrapped(p, [&] {
                for (int k = 0; k < 4; ++k) {
                    // Radii 24, 18, 12 and 6, largest first so that each smaller disc leaves a
                    // ring of the one before. The outer diameter of 48 fits the 50 between
                    // centres.
                    const qreal r = 24 - k * 6;
                    fillOutlined(p, ellipse(c, r, r), pick(t.colours, k + j), 1.4);
                }
            });
        }
    }
}

// Scales overlapping like roof tiles; each row covers the one above it, across the repeat too.
void scales(QPainter& p, const Texture& t, Rng&) {
    // The whole grid is wrapped at once, not scale by scale. Otherwise the copy of row 0 below the
    // tile would be painted before row 9, which would then cover it and break the overlap at the
    // seam.
    wrapped(p, [&] {
        for (int row = 0; row < 10; ++row) {
            for (int col = -1; col <= 5; ++col) {
                const QPointF c(col * 30 + (row % 2) * 15 + 15, row * 15);
                // The 10 keeps the sum positive for column -1: row 0 gives 8 and so colour 2.
                const QColor& colour = pick(t.colours, (row + 2 * col + 10) % 3);
                const QPainterPath scale = ellipse(c, 15, 15);
                fillOutlined(p, scale, colour, 1.4);
                p.save();
                p.setPen(QPen(mix(colour, kWhite, 0.5), 2, Qt::SolidLine, Qt::RoundCap));
                p.setBrush(Qt::NoBrush);
                // From 200 degrees, 140 onwards, counterclockwise: a light curve along the lower
                // part of the scale.
                p.drawArc(QRectF(c.x() - 9, c.y() - 9, 18, 18), 200 * 16, 140 * 16);
                p.restore();
            }
        }
    });
}

// ---- Kaleidoscope ----

// One round pattern of `n`-fold symmetry, three layers of petals.
void rosette(QPainter& p, QPointF c, qreal r, int n, const std::vector<QColor>& colours,
             qreal turn) {
    // Painted from the largest layer to the smallest. The second layer is turned by half a petal
    // step, so its petals fall between those of the first. At least three colours are needed, as
    // the first three are indexed directly.
    fillOutlined(p, petalsPath(c, r, n, r * 0.5, turn, false), colours[0], 1.4);
    fillOutlined(p, petalsPath(c, r * 0.72, n, r * 0.34, turn + 180.0 / n, true), colours[1], 1.4);
    fillOutlined(p, starPath(c, r * 0.42, r * 0.22, turn, n), colours[2], 1.4);
    fillOutlined(p, ellipse(c, r * 0.14, r * 0.14), pick(colours, 3), 1.2);
}

void kaleidoscope(QPainter& p, const Texture& t, Rng&) {
    const int n = t.variant;
    // The same four colours in other orders, so neighbouring rosettes differ. The texture must
    // supply all four.
    std::vector<QColor> inner{t.colours[1], t.colours[2], t.colours[0], t.colours[3]};
    std::vector<QColor> small{t.colours[2], t.colours[0], t.colours[3], t.colours[1]};
    wrapped(p, [&] {
        // The first rosette is centred on the tile's corner and the next two on its edges, so
        // their parts come together only through the copies. Radii 50 and 56 add up to 106, about
        // the diagonal distance between the two large centres.
        rosette(p, QPointF(0, 0), 50, n, inner, -90);
        rosette(p, QPointF(75, 0), 20, n / 2 + 2, small, -90);
        rosette(p, QPointF(0, 75), 20, n / 2 + 2, small, -90);
        rosette(p, QPointF(75, 75), 56, n, t.colours, -90 + 180.0 / n);
    });
}

// ---- Rainbow ----

void rainbow(QPainter& p, const Texture& t, Rng& rng) {
    const int count = int(kRainbow.size());
    const qreal band = qreal(N) / count;
    if (t.variant == 0) {
        // Half a band down, so the edge of the tile runs through the middle of the violet band
        // rather than along a change of colour.
        p.setPen(Qt::NoPen);
        for (int k = 0; k < count; ++k) {
            // The extra half pixel tucks under the next band so no hairline of ground shows
            // between them. The last band runs from about 139 to 161, and its copy fills the top
            // of the tile.
            const QRectF stripe(-10, k * band + band / 2, N + 20, band + 0.5);
            p.setBrush(kRainbow[size_t(k)]);
            wrapped(p, [&] { p.drawRect(stripe); });
        }
        return;
    }
    if (t.variant == 1) { // waves
        p.setPen(Qt::NoPen);
        // One band more at both ends, because the edges swing 8 pixels up and down and would
        // uncover the ground. The index wraps: -1 takes the last colour and 7 the first.
        for (int k = -1; k <= count; ++k) {
            QPolygonF shape;
            for (int x = -10; x <= N + 10; x += 3)
                shape << QPointF(x, k * band + 8 * qSin(2 * M_PI * 2 * x / N));
            for (int x = N + 10; x >= -10; x -= 3)
                shape << QPointF(x, (k + 1) * band + 8 * qSin(2 * M_PI * 2 * x / N) + 0.5);
            p.setBrush(kRainbow[size_t((k + count) % count)]);
            wrapped(p, [&] { p.drawPolygon(shape); });
        }
        return;
    }
    // Little rainbows with a cloud at each foot.
    for (const QPointF& c : scatter(rng, 3, 70)) {
        wrapped(p, [&] {
            for (int k = 0; k < 6; ++k) {
                // Radii go from 30 down to 10 in steps of 4. The pen of 4.2 is slightly wider than
                // the step, so the arcs leave no gaps.
                const qreal r = 30 - k * 4;
                QPainterPath arc;
                arc.moveTo(c.x() - r, c.y());
                // Starts at the left foot and, with the negative sweep, goes clockwise over the
                // top to the right foot.
                arc.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, -180);
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(kRainbow[size_t(k)], 4.2, Qt::SolidLine, Qt::FlatCap));
                p.drawPath(arc);
            }
            drawCloud(p, c + QPointF(-22, 2), 24, 1.5);
            drawCloud(p, c + QPointF(22, 2), 24, 1.5);
        });
    }
    for (const QPointF& c : scatter(rng, 8, 40))
        wrapped(p, [&] { drawSparkle(p, c, 4, kYellow, 1); });
    (void)t;
}

// The table: one line a texture, in the order of the texture row.
std::vector<Texture> textureTable() {
    const QColor cream(255, 248, 230);
    const QColor mint(160, 236, 200);
    const QColor lilac(200, 170, 250);
    const QColor palePink(255, 214, 232);
    const QColor paleBlue(200, 232, 255);
    const QColor paleGreen(206, 240, 190);
    const QColor paleYellow(255, 246, 190);
    // A row's position sets both its file number and its random seed. Inserting or moving a row
    // renames the textures after it and changes their random layouts; adding at the end leaves the
    // others as they are.
    return {
        // Fabrics
        {gingham, kWhite, {kRed}, 15},
        {gingham, kWhite, {kBlue}, 25},
        {gingham, kWhite, {kGreen}, 15},
        {polka, kRed, {kWhite}, 6},
        {polka, kYellow, {kOrange, kRed}, 8},
        {polka, kSky, {kWhite, kYellow}, 5},
        {sailorStripes, kWhite, {kNavy, kRed}},
        {verticalStripes, kWhite, {kRed, kOrange, kYellow, kGreen, kSky}},
        {diagonalStripes, kWhite, {kPink, kWhite}, 30},
        {tartan, QColor(214, 40, 50), {kNavy, QColor(30, 120, 60), kYellow}},
        {tartan, QColor(40, 140, 80), {kNavy, kBlue, kYellow}},
        {chevron, kWhite, {kPink, kYellow, kSky}},
        {chevron, kWhite, {kGreen, kOrange, kWhite}},
        {diagonalStripes, kWhite, {mint, kWhite, lilac, kWhite}, 50},
        // Animal skins
        {giraffe, QColor(252, 236, 190), {QColor(200, 110, 36), QColor(226, 146, 50)}},
        {wavyStripes, kWhite, {QColor(34, 30, 40)}, 0},
        {spots, QColor(246, 186, 72), {QColor(56, 36, 26), QColor(196, 118, 40)}, 3},
        {spots, kWhite, {QColor(34, 30, 40)}, 2},
        {wavyStripes, QColor(252, 146, 30), {QColor(34, 30, 40)}, 1},
        {spots, kWhite, {QColor(34, 30, 40)}, 0},
        {spots, QColor(250, 200, 90), {QColor(60, 40, 28)}, 1},
        {wavyStripes, palePink, {kPurple}, 0},
        // Flowers
        {flowers, QColor(110, 200, 90), {kWhite, kYellow}, 0},
        {flowers, paleBlue, {kRed, kPink, kYellow, kPurple, kOrange}, 0},
        {flowers, kWhite, {kPink, QColor(255, 160, 200)}, 0},
        {flowers, QColor(70, 140, 240), {kYellow}, 0},
        {flowers, paleGreen, {QColor(90, 160, 255), QColor(150, 190, 255)}, 1},
        {flowers, paleYellow, {kRed, kPurple, kSky, kPink}, 1},
        // Ladybirds
        {ladybirds, QColor(150, 216, 110), {QColor(50, 160, 60)}, 0},
        {ladybirds, paleGreen, {QColor(60, 170, 70)}, 1},
        {ladybirds, paleYellow, {QColor(80, 180, 60)}, 1},
        // Birds and boats
        {birds, QColor(150, 210, 255), {kYellow, kRed, kOrange, kPink}},
        {boats, QColor(60, 150, 230), {kRed, kYellow, kWhite, kOrange}},
        {fish, QColor(40, 110, 200), {kOrange, kYellow, kPink, kGreen, kRed}},
        {birds, paleYellow, {kSky, kBlue, kGreen, kPurple}},
        {boats, QColor(30, 190, 200), {kBlue, kPurple, kRed, kYellow}},
        // Geometric tiles
        {checker, kWhite, {kRed, kOrange, kYellow, kGreen, kSky, kPurple}},
        {hexagons, kWhite, {QColor(255, 190, 30), QColor(255, 224, 80)}, 0},
        {hexagons, kWhite, {kRed, kYellow, kGreen, kSky, kPink, kPurple}, 1},
        {triangles, kWhite, {kPink, kSky, kYellow, mint, lilac}},
        {harlequin, kWhite, {kRed, kYellow, kBlue, kGreen}},
        {bricks, QColor(250, 240, 225), {kRed, kOrange, kYellow, kGreen, kSky}},
        {mosaic, QColor(210, 222, 240), {kSky, kBlue, QColor(30, 190, 200), lilac, mint, kYellow}},
        {rings, kWhite, {kRed, kYellow, kSky, kGreen, kPink}},
        {scales, kWhite, {QColor(80, 200, 220), QColor(150, 110, 240), QColor(255, 130, 200)}},
        {scales, kWhite, {kGreen, QColor(150, 220, 60), QColor(30, 150, 100)}},
        {harlequin, kWhite, {kSky, kWhite, kBlue, kYellow}},
        // Kaleidoscope
        {kaleidoscope, kWhite, {kRed, kYellow, kBlue, kGreen}, 8},
        {kaleidoscope, paleBlue, {kPurple, kPink, kYellow, kSky}, 6},
        {kaleidoscope, paleYellow, {kOrange, kGreen, kRed, kYellow}, 10},
        {kaleidoscope, kNavy, {kSky, kYellow, kPink, kWhite}, 8},
        {kaleidoscope, palePink, {kPink, kSky, kPurple, kYellow}, 12},
        {kaleidoscope, QColor(60, 180, 90), {kYellow, kRed, kWhite, kOrange}, 6},
        // Rainbow
        {rainbow, kWhite, {}, 0},
        {rainbow, kWhite, {}, 1},
        {diagonalStripes, kWhite, kRainbow, 75},
        {rainbow, QColor(170, 220, 255), {}, 2},
        // Stars
        {stars, kNavy, {QColor(255, 220, 60), QColor(255, 245, 150)}, 1},
        {stars, kWhite, {kRed, kOrange, kYellow, kGreen, kSky, kPurple}, 0},
        {stars, palePink, {kPink, kYellow, kRed, kPurple}, 2},
        // Sweets
        {sweets, palePink, {kRed, kGreen, kSky, kYellow, kPurple, kOrange}, 0},
        {sweets, mint, {kPink, kPurple, kRed, kOrange}, 1},
        {sweets, QColor(255, 170, 210), {kYellow, kWhite, kSky, kGreen, kPurple, kOrange}, 2},
        {sweets, paleBlue, {kPink, QColor(120, 70, 40), kWhite, kYellow}, 3},
    };
}

} // namespace

// Families that cover the tile once with a pattern whose repeat divides the tile; they are
// drawn with their copies round the tile like a motif.
bool wholeTile(Family f) {
    // A new family that neither wraps its motifs nor computes the repeat itself belongs in this
    // list. Left out, it would leave bare ground when drawn half a tile over, and the check in
    // makeTextures would report it.
    for (Family whole : {gingham, sailorStripes, verticalStripes, diagonalStripes, tartan, chevron,
                         checker, mosaic})
        if (f == whole)
            return true;
    return false;
}

// The texture drawn with the painter moved by `shift` pixels.
QImage drawTexture(const Texture& t, std::uint64_t seed, QPoint shift) {
    QImage image(N, N, QImage::Format_RGB32);
    // The ground fills the image before the shift is applied, so it needs no copies.
    image.fill(t.ground);
    QPainter p(&image);
    beginPretty(p);
    p.translate(shift);
    if (wholeTile(t.draw)) {
        wrapped(p, [&] {
            // A fresh generator per copy makes the nine copies identical. One shared generator
            // would run on and give each copy other colours.
            Rng rng(seed);
            t.draw(p, t, rng);
        });
    } else {
        // These families deal with the repeat themselves, so one pass is enough.
        Rng rng(seed);
        t.draw(p, t, rng);
    }
    return image;
}

// The tile rolled by (dx, dy) pixels, the part pushed off one side coming back on the other.
QImage rolled(const QImage& image, int dx, int dy) {
    QImage out(image.size(), image.format());
    for (int y = 0; y < N; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(out.scanLine((y + dy) % N));
        // The first N - dx pixels move right and the last dx come round to the start. With dx =
        // 75, pixels 0 to 74 land on 75 to 149 and the rest on 0 to 74. dx must lie between 0 and
        // N, and dy must not be negative.
        std::copy(from, from + N - dx, to + dx);
        std::copy(from + N - dx, from + N, to);
    }
    return out;
}

// The pixels that differ clearly between two drawings of the same tile.
int clearDifferences(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < N; ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // A pixel counts when its most different channel is off by more than 40. Smaller
        // differences, such as those from rounding at smoothed edges, are let through. Both images
        // must be N by N with 32-bit pixels.
        for (int x = 0; x < N; ++x)
            count += std::max({qAbs(qRed(p[x]) - qRed(q[x])), qAbs(qGreen(p[x]) - qGreen(q[x])),
                               qAbs(qBlue(p[x]) - qBlue(q[x]))}) > 40;
    }
    return count;
}

// The page's paper is pure white, and a closed area of it is one the child has not coloured yet.
// A texture's white is one step off it, which no eye tells apart, so a textured area always reads
// as coloured, whatever its ground.
QImage offPaperWhite(QImage image) {
    // Only the exact value with full alpha is replaced, so the image must have 32-bit pixels. The
    // argument is a copy that detaches when written to, which leaves the caller's image unchanged.
    constexpr QRgb paper = 0xFFFFFFFF, offPaper = 0xFFFEFEFE;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::replace(row, row + image.width(), paper, offPaper);
    }
    return image;
}

Pictures makeTextures() {
    const std::vector<Texture> table = textureTable();
    Pictures out;
    for (size_t i = 0; i < table.size(); ++i) {
        const Texture& t = table[i];
        const QImage image = drawTexture(t, 1000 + i, {});
        // A repeating pattern has no edge of its own: drawn half a tile over, it must be the
        // same tile rolled by half. A motif drawn without its copies shows up here at once.
        const int differ =
            clearDifferences(rolled(image, N / 2, N / 2), drawTexture(t, 1000 + i, {N / 2, N / 2}));
        // Even one clearly different pixel fails the requirement. The comparison uses the image as
        // drawn, before its white is altered, and both drawings must have the same seed or their
        // random layouts would not match.
        require(differ == 0, QStringLiteral("tex%1: %2 pixels change when drawn half a tile over; "
                                            "a motif is not repeated round the edges")
                                 .arg(i + 1)
                                 .arg(differ));
        // Numbers start at 1 and are padded to two digits, so the first texture is
        // textures/tex01.png.
        out.push_back({QStringLiteral("textures/tex%1.png").arg(i + 1, 2, 10, QChar('0')),
                       offPaperWhite(image),
                       {}});
    }
    return out;
}

} // namespace artgen
