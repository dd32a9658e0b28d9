#include "art.h"
#include "canvas/flood_fill.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QTest>
#include <cstring>
#include <vector>

using canvas::FloodFill;
using Style = FloodFill::Style;

namespace {

// A busy page: "lattice" black at every odd (x, y); "dither P" P % of the pixels black;
// "colours" three colours at random, no black; "spiral" a square spiral of one-pixel walls;
// "combs" a comb of walls from the top and one from the bottom, interleaved; "bars" walls down
// two sets of columns, 97 and 89 apart, each open on a few rows, so long runs end at every place
// in a word of 64 and a walk comes back into what it painted through the openings.
QImage busyPage(const QString& kind, QSize size, QRandomGenerator& random) {
    QImage page(size, QImage::Format_RGB32);
    const quint32 black = 0xFF000000u, white = 0xFFFFFFFFu;
    const quint32 colours[] = {white, 0xFFFF0000u, 0xFF00FF00u};
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(page.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (kind == "lattice")
                row[x] = (x % 2 && y % 2) ? black : white;
            else if (kind.startsWith("dither"))
                row[x] = int(random.bounded(100)) < kind.section(' ', 1).toInt() ? black : white;
            else if (kind == "colours")
                row[x] = colours[random.bounded(3)];
            else if (kind == "bars")
                row[x] = (x % 97 == 5 || x % 89 == 11) && y % 23 != x % 23 ? black : white;
            else if (kind == "combs")
                row[x] = (x % 4 == 1 && y < h - 2) || (x % 4 == 3 && y > 1) ? black : white;
            else if (kind == "spiral") {
                // Ring k of walls lies 2k from the edge, each ring opened at one corner.
                const int k = std::min({x, y, w - 1 - x, h - 1 - y});
                row[x] = k % 2 == 1 && !(x == k + 1 && y == k) ? black : white;
            }
        }
    }
    return page;
}

// The plain flood: one pixel at a time from a queue, nothing clever. Returns the painted bounds.
QRect plainFill(QImage& page, QPoint start, QRgb colour, Style style, QRgb paint,
                const QImage* pattern) {
    const int w = page.width(), h = page.height();
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    auto at = [&](int x, int y) -> quint32& {
        return reinterpret_cast<quint32*>(page.scanLine(y))[x];
    };
    const quint32 c = quint32(colour) | 0xFF000000u;
    auto inside = [&](quint32 p) { return style == Style::Surface ? p == c : p != c; };
    if (!inside(at(start.x(), start.y())))
        return {};
    std::vector<QPoint> queue{start};
    seen[size_t(start.y()) * size_t(w) + size_t(start.x())] = 1;
    for (size_t i = 0; i < queue.size(); ++i) {
        const QPoint p = queue[i];
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint n = p + d;
            if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h)
                continue;
            char& s = seen[size_t(n.y()) * size_t(w) + size_t(n.x())];
            if (!s && inside(at(n.x(), n.y()))) {
                s = 1;
                queue.push_back(n);
            }
        }
    }
    QRect bounds;
    for (const QPoint p : queue) {
        at(p.x(), p.y()) = pattern ? reinterpret_cast<const quint32*>(pattern->constScanLine(
                                         p.y() % pattern->height()))[p.x() % pattern->width()]
                                   : quint32(paint) | 0xFF000000u;
        bounds |= QRect(p, QSize(1, 1));
    }
    return bounds;
}

} // namespace

class TestFloodFill : public QObject {
    Q_OBJECT
private slots:
    void fill_data() {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<int>("style");
        QTest::addColumn<QChar>("colour"); // the region colour (surface) or border (border)
        QTest::addColumn<QChar>("paint");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("painted");

        const QStringList ring = {"........", ".####...", ".#..#...",
                                  ".#..#...", ".####...", "........"};
        QTest::newRow("surface inside an outline")
            << ring << QPoint(2, 2) << int(Style::Surface) << QChar('.') << QChar('r')
            << QStringList{"........", ".####...", ".#rr#...", ".#rr#...", ".####...", "........"}
            << true;
        QTest::newRow("surface outside reaches around the outline")
            << ring << QPoint(7, 0) << int(Style::Surface) << QChar('.') << QChar('r')
            << QStringList{"rrrrrrrr", "r####rrr", "r#..#rrr", "r#..#rrr", "r####rrr", "rrrrrrrr"}
            << true;
        // 4-connected: a diagonal gap in the outline does not let paint through.
        QTest::newRow("no leak through a diagonal gap")
            << QStringList{"..#..", ".#...", "#....", "....."} << QPoint(0, 0)
            << int(Style::Surface) << QChar('.') << QChar('r')
            << QStringList{"rr#..", "r#...", "#....", "....."} << true;
        // Concave shape: the walk has to come back up on both sides.
        QTest::newRow("surface U shape")
            << QStringList{".#.#.", ".#.#.", ".....", "#####"} << QPoint(0, 0)
            << int(Style::Surface) << QChar('.') << QChar('b')
            << QStringList{"b#b#b", "b#b#b", "bbbbb", "#####"} << true;
        QTest::newRow("surface stops at another colour")
            << QStringList{"..g..", "..g..", "....."} << QPoint(0, 0) << int(Style::Surface)
            << QChar('.') << QChar('r') << QStringList{"rrgrr", "rrgrr", "rrrrr"} << true;
        QTest::newRow("surface start on another colour: nothing")
            << QStringList{"..g..", "....."} << QPoint(2, 0) << int(Style::Surface) << QChar('.')
            << QChar('r') << QStringList{"..g..", "....."} << false;
        QTest::newRow("surface in the area's own colour: no change")
            << ring << QPoint(2, 2) << int(Style::Surface) << QChar('.') << QChar('.') << ring
            << false;
        QTest::newRow("border over several colours")
            << QStringList{"#######", "#.rg.b#", "#yy.k.#", "#######", "..r...."} << QPoint(1, 1)
            << int(Style::Border) << QChar('#') << QChar('g')
            << QStringList{"#######", "#ggggg#", "#ggggg#", "#######", "..r...."} << true;
        QTest::newRow("border painted with its own region colours")
            << QStringList{"#####", "#.r.#", "#####"} << QPoint(1, 1) << int(Style::Border)
            << QChar('#') << QChar('.') << QStringList{"#####", "#...#", "#####"} << true;
        QTest::newRow("border start on the border: nothing")
            << QStringList{"###", "#.#", "###"} << QPoint(0, 0) << int(Style::Border) << QChar('#')
            << QChar('r') << QStringList{"###", "#.#", "###"} << false;
        QTest::newRow("outside the page: nothing")
            << QStringList{"...", "..."} << QPoint(3, 1) << int(Style::Surface) << QChar('.')
            << QChar('r') << QStringList{"...", "..."} << false;
        QTest::newRow("negative point: nothing")
            << QStringList{"...", "..."} << QPoint(-1, 0) << int(Style::Border) << QChar('#')
            << QChar('r') << QStringList{"...", "..."} << false;
    }
    void fill() {
        QFETCH(QStringList, page);
        QFETCH(QPoint, start);
        QFETCH(int, style);
        QFETCH(QChar, colour);
        QFETCH(QChar, paint);
        QFETCH(QStringList, expected);
        QFETCH(bool, painted);

        QImage image = testing::fromArt(page);
        const bool result = FloodFill::fill(image, start, testing::artColour(colour), Style(style),
                                            {testing::artColour(paint), nullptr});
        QCOMPARE(testing::toArt(image, "#.rgbyk"), expected);
        QCOMPARE(result, painted);
        // The fill's visited marks must not survive: every pixel stays opaque.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 255);
    }

    // A pattern is tiled from the page's origin, not from the start point, in both styles.
    void patternTiledFromOrigin_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("border") << int(Style::Border);
        QTest::newRow("surface") << int(Style::Surface);
    }
    void patternTiledFromOrigin() {
        QFETCH(int, style);
        const QImage pattern = testing::fromArt({"rgb", ".rr"}); // holds the area's colour too
        QImage image = testing::fromArt({"#######", "#.....#", "#.....#", "#######"});
        const QRgb colour = Style(style) == Style::Border ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        QVERIFY(FloodFill::fill(image, {4, 2}, colour, Style(style), {qRgb(0, 0, 0), &pattern}));
        QCOMPARE(testing::toArt(image, "#.rgb"),
                 (QStringList{"#######", "#rr.rr#", "#gbrgb#", "#######"}));
    }

    // Fragmented areas, where runs are a pixel or a few long: exactly the plain flood's pixels
    // and bounds, from several starts, in both styles, plain and with a pattern. On the large
    // pages the scan-line walk hands over to the bitmask flood part of the way through.
    void matchesThePlainFlood_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        for (const char* kind : {"lattice", "dither 35", "dither 50", "colours", "spiral", "combs"})
            for (const QSize size : {QSize(61, 47), QSize(130, 90), QSize(643, 389)})
                QTest::addRow("%s %dx%d", kind, size.width(), size.height())
                    << QString(kind) << size;
        // More single-pixel runs than a marking walk keeps: it makes whole stretches of rows
        // opaque again instead.
        QTest::addRow("lattice 1101x241") << QStringLiteral("lattice") << QSize(1101, 241);
        // Runs of hundreds of pixels, tested and painted 64 at a time: their ends, and the marks
        // of a marking walk, fall anywhere in a word.
        for (const char* kind : {"dither 1", "dither 4", "bars"})
            for (const QSize size : {QSize(701, 97), QSize(1537, 40)})
                QTest::addRow("%s %dx%d", kind, size.width(), size.height())
                    << QString(kind) << size;
    }
    void matchesThePlainFlood() {
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QRandomGenerator random(11);
        const QImage original = busyPage(kind, size, random);
        const QImage pattern = busyPage("colours", QSize(5, 3), random);
        for (int i = 0; i < 12; ++i) {
            const QPoint start(random.bounded(size.width()), random.bounded(size.height()));
            const Style style = i % 2 ? Style::Border : Style::Surface;
            const QRgb colour = style == Style::Border ? qRgb(0, 0, 0) : original.pixel(start);
            const QImage* brush = i % 3 == 2 ? &pattern : nullptr;
            QImage ours = original.copy(), plain = original.copy();
            QRect painted;
            const bool result =
                FloodFill::fill(ours, start, colour, style, {qRgb(0, 0, 255), brush}, &painted);
            const QRect expected = plainFill(plain, start, colour, style, qRgb(0, 0, 255), brush);
            const QString where = QStringLiteral("start %1,%2 style %3")
                                      .arg(start.x())
                                      .arg(start.y())
                                      .arg(int(style));
            QVERIFY2(ours == plain, qPrintable(where));
            // QImage's == does not look at an RGB32 pixel's alpha, the fill's visited mark: no
            // mark may survive either.
            for (int y = 0; y < size.height(); ++y)
                QVERIFY2(std::memcmp(ours.constScanLine(y), plain.constScanLine(y),
                                     size_t(size.width()) * 4) == 0,
                         qPrintable(where + QStringLiteral(" row %1").arg(y)));
            QCOMPARE(result, !expected.isEmpty());
            if (result)
                QCOMPARE(painted, expected);
        }
    }

    // A large open area and a comb of one-pixel teeth: the explicit stack keeps the walk bounded
    // and every tooth is reached.
    void combOfTeeth() {
        const int w = 401, h = 300;
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int x = 1; x < w; x += 2)
            for (int y = 0; y < h - 1; ++y)
                reinterpret_cast<quint32*>(image.scanLine(y))[x] = 0xFF000000u;
        QVERIFY(FloodFill::fill(image, {0, 0}, qRgb(255, 255, 255), Style::Surface,
                                {qRgb(255, 0, 0), nullptr}));
        int red = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                red += image.pixel(x, y) == qRgb(255, 0, 0);
        QCOMPARE(red, 201 * (h - 1) + w);
    }
};
RASKRASKA_TEST(TestFloodFill)
#include "test_flood_fill.moc"
