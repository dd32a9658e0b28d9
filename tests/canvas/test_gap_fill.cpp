#include "art.h"
#include "canvas/gap_fill.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>

using canvas::FloodFill;
using canvas::GapFill;
using Style = FloodFill::Style;

namespace {

// A 32 x 16 page: a square outline from (1, 1) to (14, 14) whose right side has a hole of
// `gap` pixels from row 3 down, and open white paper to its right.
QStringList squareWithGap(int gap) {
    QStringList rows;
    for (int y = 0; y < 16; ++y) {
        QString row(32, '.');
        for (int x = 1; x <= 14; ++x)
            if (y == 1 || y == 14 || ((x == 1 || x == 14) && y >= 1 && y <= 14))
                row[x] = '#';
        if (y >= 3 && y < 3 + gap)
            row[14] = '.';
        rows << row;
    }
    return rows;
}

// A 40 x 100 page: the square with a 2-pixel hole, and from its bottom a dead-end corridor three
// pixels wide running 80 pixels down, walled off from the paper around it. The corridor is
// all narrow and belongs to the square's side, however far it runs from the square.
// The square with a 2-pixel hole, and a black dot every 8 pixels across and down: black in
// every 8 x 8 cell of the page, yet rooms wide enough to leak into.
QStringList dottedSquare() {
    QStringList rows = squareWithGap(2);
    for (int y = 6; y < rows.size(); y += 8)
        for (int x = 6; x < rows[y].size(); x += 8)
            rows[y][x] = '#';
    return rows;
}

QStringList squareWithLongCorridor() {
    QStringList rows = squareWithGap(2);
    for (QString& row : rows)
        row += QString(8, '.');
    while (rows.size() < 100)
        rows << QString(40, '.');
    for (int x = 5; x <= 7; ++x)
        rows[14][x] = '.';
    for (int y = 14; y <= 96; ++y)
        rows[y][4] = rows[y][8] = '#';
    for (int x = 4; x <= 8; ++x)
        rows[96][x] = '#';
    return rows;
}

// A line across the page from x = 4 to the right edge: four pixels of paper at the left edge
// join the halves above and below it.
QStringList lineShortOfTheEdge() {
    QStringList rows(18, QString(32, '.'));
    rows[8] = QString(4, '.') + QString(28, '#');
    return rows;
}

// Closed outlines only, with narrow bays and a narrow corridor: nothing to seal.
QStringList closedPage() {
    return {
        "################################", "#..............#...............#",
        "#..............#...............#", "#.#.#.#.#......#...............#",
        "#.#.#.#.#......#...............#", "#.#.#.#.#......#....##########.#",
        "#.#.#.#.#......#....#........#.#", "#..............#....#........#.#",
        "#..............#....#........#.#", "#######.########....#........#.#",
        "#..............#....##########.#", "#..............#...............#",
        "#..............#...............#", "################################",
    };
}

// Two rooms joined by a corridor two pixels high between walls that pass by: closed, no hole.
QStringList waist() {
    return {
        "################################", "#..........#########...........#",
        "#..........#########...........#", "#..........#########...........#",
        "#..............................#", "#..............................#",
        "#..........#########...........#", "#..........#########...........#",
        "#..........#########...........#", "################################",
    };
}

// A room crossed by a row of marks two pixels apart, like a row of windows: many narrow
// passages at once are a drawing's detail, not a broken outline.
QStringList rowOfMarks() {
    QStringList rows;
    for (int y = 0; y < 30; ++y) {
        QString row(64, '.');
        for (int x = 0; x < 64; ++x)
            if (y == 0 || y == 29 || x == 0 || x == 63 || (y == 20 && x % 12 < 10))
                row[x] = '#';
        rows << row;
    }
    return rows;
}

// A 60 x 60 page: a circle of `radius` (20 unless said) about (30, 30), its outline 3 pixels
// thick, with a break of `gap` pixels on its right.
QImage circleWithBreak(int gap, int radius = 20) {
    QImage page(60, 60, QImage::Format_RGB32);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            const double d = std::hypot(x - 30, y - 30);
            const bool line = d >= radius - 1 && d < radius + 2;
            const bool broken = x > 30 && y >= 30 - gap / 2 && y < 30 - gap / 2 + gap;
            page.setPixel(x, y, line && !broken ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    return page;
}

// Two rooms side by side, 30 x 28 each, the wall between them broken by 2 pixels.
QStringList twoRooms() {
    QStringList rows;
    for (int y = 0; y < 30; ++y) {
        QString row(62, '.');
        for (int x = 0; x < 62; ++x)
            if (y == 0 || y == 29 || x == 0 || x == 61 || (x == 30 && (y < 14 || y > 15)))
                row[x] = '#';
        rows << row;
    }
    return rows;
}

// The room crossed by the row of marks, and above the marks a small box whose left side has a
// 2-pixel hole: the marks are detail, the box's hole a hole.
QStringList marksAndABox() {
    QStringList rows = rowOfMarks();
    for (int y = 3; y <= 16; ++y)
        for (int x = 40; x <= 55; ++x)
            if (y == 3 || y == 16 || x == 40 || x == 55)
                rows[y][x] = '#';
    rows[6][40] = rows[7][40] = '.';
    return rows;
}

// One press of the two-way table, and what every pixel of some boxes is right after it.
struct Press {
    QPoint at;
    char paint;
    bool held; // the fill stopped at a hole
    QList<QPair<QRect, char>> then;
};
using Presses = QList<Press>;

QImage checker() {
    QImage p(2, 2, QImage::Format_RGB32);
    p.setPixel(0, 0, testing::artColour('g'));
    p.setPixel(1, 1, testing::artColour('g'));
    p.setPixel(1, 0, testing::artColour('y'));
    p.setPixel(0, 1, testing::artColour('y'));
    return p;
}

} // namespace

Q_DECLARE_METATYPE(Press)

class TestGapFill : public QObject {
    Q_OBJECT
private slots:
    void gapFollowsThePageScale() {
        QCOMPARE(GapFill::gapFor({20, 15}), 3);
        QCOMPARE(GapFill::gapFor({1920, 1040}), 10);
        QCOMPARE(GapFill::gapFor({3840, 2160}), 22);
    }

    // Small holes hold the paint inside; a hole wider than the gap leaks exactly as the plain
    // fill does.
    void hole_data() {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("pattern");
        QTest::addColumn<QRect>("inside"); // must all be painted
        QTest::addColumn<QRect>("beyond"); // must stay as it was; empty: the plain fill's result
        const QRect square(2, 2, 12, 12), right(15, 0, 17, 16);
        QTest::newRow("1 px hole holds")
            << squareWithGap(1) << QPoint(5, 7) << int(Style::Border) << false << square << right;
        QTest::newRow("2 px hole holds")
            << squareWithGap(2) << QPoint(5, 7) << int(Style::Border) << false << square << right;
        QTest::newRow("3 px hole holds")
            << squareWithGap(3) << QPoint(5, 7) << int(Style::Border) << false << square << right;
        QTest::newRow("press beside the outline")
            << squareWithGap(3) << QPoint(13, 4) << int(Style::Border) << false << square << right;
        QTest::newRow("ordinary kind")
            << squareWithGap(2) << QPoint(5, 7) << int(Style::Surface) << false << square << right;
        QTest::newRow("texture") << squareWithGap(2) << QPoint(5, 7) << int(Style::Border) << true
                                 << square << right;
        // From the large side the hole holds too.
        QTest::newRow("from outside the square")
            << squareWithGap(2) << QPoint(25, 8) << int(Style::Border) << false << right << square;
        QTest::newRow("a long corridor on the held side")
            << squareWithLongCorridor() << QPoint(5, 7) << int(Style::Border) << false
            << QRect(5, 14, 3, 82) << QRect(16, 0, 24, 100);
        QTest::newRow("dots all over the page")
            << dottedSquare() << QPoint(5, 9) << int(Style::Border) << false << square << right;
        QTest::newRow("hole at the page edge")
            << lineShortOfTheEdge() << QPoint(10, 3) << int(Style::Border) << false
            << QRect(4, 0, 28, 8) << QRect(4, 9, 28, 9);
        QTest::newRow("10 px hole leaks") << squareWithGap(10) << QPoint(5, 7) << int(Style::Border)
                                          << false << square << QRect();
        QTest::newRow("closed page, wide room")
            << closedPage() << QPoint(5, 11) << int(Style::Border) << false << QRect() << QRect();
        QTest::newRow("closed page, bays and corridor")
            << closedPage() << QPoint(3, 1) << int(Style::Border) << false << QRect() << QRect();
        QTest::newRow("closed page, around the box")
            << closedPage() << QPoint(17, 2) << int(Style::Border) << true << QRect() << QRect();
        QTest::newRow("closed waist between thick walls")
            << waist() << QPoint(4, 4) << int(Style::Border) << false << QRect() << QRect();
        QTest::newRow("a row of marks, not a hole")
            << rowOfMarks() << QPoint(30, 25) << int(Style::Border) << false << QRect() << QRect();
        QTest::newRow("closed page, ordinary kind")
            << closedPage() << QPoint(25, 7) << int(Style::Surface) << false << QRect() << QRect();
    }
    void hole() {
        QFETCH(QStringList, page);
        QFETCH(QPoint, start);
        QFETCH(int, style);
        QFETCH(bool, pattern);
        QFETCH(QRect, inside);
        QFETCH(QRect, beyond);

        const QImage original = testing::fromArt(page);
        const QImage tiles = checker();
        const canvas::FillBrush brush{testing::artColour('r'), pattern ? &tiles : nullptr};
        const QRgb colour = style == int(Style::Surface) ? testing::artColour('.') : qRgb(0, 0, 0);
        QImage plain = original;
        QRect plainChanged;
        FloodFill::fill(plain, start, colour, Style(style), brush, &plainChanged);

        QImage image = original;
        GapFill closer;
        const GapFill::Result result =
            closer.fill(image, start, colour, Style(style), brush, GapFill::gapFor(image.size()));
        QVERIFY(result.painted);

        const QStringList art = testing::toArt(image, "#.rgy");
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x) {
                const QChar was = page[y][x], now = art[y][x];
                if (was == '#')
                    QCOMPARE(now, QChar('#')); // the outline is never touched
                if (inside.contains(x, y) && was == '.')
                    QVERIFY2(now != '.', qPrintable(art.join('\n')));
                if (beyond.contains(x, y))
                    QVERIFY2(now == was, qPrintable(art.join('\n')));
            }
        if (beyond.isEmpty()) {
            // Nothing held: pixel for pixel the plain fill, and no hole to show.
            QCOMPARE(image, plain);
            QCOMPARE(result.changed, plainChanged);
            QVERIFY(result.gaps.empty());
        } else {
            QVERIFY(!result.gaps.empty());
            for (int y = 0; y < original.height(); ++y)
                for (int x = 0; x < original.width(); ++x)
                    if (image.pixel(x, y) != original.pixel(x, y))
                        QVERIFY(result.changed.contains(x, y));
        }
    }

    // A hole holds from both sides, whichever is larger and whatever colour lies beyond: each
    // page is pressed in order, as a child colours it.
    void holdsBothWays_data() {
        QTest::addColumn<QImage>("page");
        QTest::addColumn<Presses>("presses");
        const QRect in(22, 22, 17, 17), out(0, 0, 60, 6), right(54, 0, 6, 60);
        for (int gap = 1; gap <= 4; ++gap) {
            const QImage circle = circleWithBreak(gap);
            QTest::addRow("circle, %d px break, inside then outside", gap)
                << circle
                << Presses{{{30, 30}, 'r', true, {{in, 'r'}, {out, '.'}, {right, '.'}}},
                           {{5, 5}, 'y', true, {{in, 'r'}, {out, 'y'}, {right, 'y'}}}};
            QTest::addRow("circle, %d px break, outside then inside", gap)
                << circle
                << Presses{{{5, 5}, 'y', true, {{in, '.'}, {out, 'y'}, {right, 'y'}}},
                           {{30, 30}, 'r', true, {{in, 'r'}, {out, 'y'}, {right, 'y'}}}};
        }
        // A small circle, less than a room: from the large side it holds all the same.
        const QImage small = circleWithBreak(2, 7);
        const QRect middle(29, 29, 3, 3);
        QTest::newRow("small circle, outside then inside")
            << small
            << Presses{{{5, 5}, 'y', true, {{middle, '.'}, {out, 'y'}, {right, 'y'}}},
                       {{30, 30}, 'r', true, {{middle, 'r'}, {out, 'y'}, {right, 'y'}}}};
        const QImage rooms = testing::fromArt(twoRooms());
        const QRect left(3, 3, 24, 24), rightRoom(34, 3, 24, 24);
        QTest::newRow("two rooms, left then right")
            << rooms
            << Presses{{{10, 10}, 'r', true, {{left, 'r'}, {rightRoom, '.'}}},
                       {{50, 20}, 'g', true, {{left, 'r'}, {rightRoom, 'g'}}}};
        QTest::newRow("two rooms, right then left")
            << rooms
            << Presses{{{50, 20}, 'g', true, {{left, '.'}, {rightRoom, 'g'}}},
                       {{10, 10}, 'r', true, {{left, 'r'}, {rightRoom, 'g'}}}};
        // The marks are detail from both sides: each fill runs through them as the plain one.
        const QImage marks = testing::fromArt(rowOfMarks());
        const QRect above(1, 1, 62, 19), below(1, 21, 62, 8);
        QTest::newRow("a row of marks, from below then above")
            << marks
            << Presses{{{30, 25}, 'r', false, {{above, 'r'}, {below, 'r'}}},
                       {{30, 5}, 'g', false, {{above, 'g'}, {below, 'g'}}}};
        QTest::newRow("a row of marks, from above")
            << marks << Presses{{{30, 5}, 'g', false, {{above, 'g'}, {below, 'g'}}}};
        // Detail and a hole on one page: the paint goes through the marks, the box holds.
        const QImage both = testing::fromArt(marksAndABox());
        const QRect box(43, 6, 10, 8);
        QTest::newRow("marks and a box with a hole, from below")
            << both
            << Presses{
                   {{30, 25}, 'r', true, {{below, 'r'}, {QRect(1, 1, 36, 19), 'r'}, {box, '.'}}},
                   {{47, 10}, 'g', true, {{below, 'r'}, {box, 'g'}}}};
        QTest::newRow("marks and a box with a hole, from the box")
            << both
            << Presses{{{47, 10}, 'g', true, {{box, 'g'}, {below, '.'}}},
                       {{30, 25}, 'r', true, {{below, 'r'}, {box, 'g'}}}};
    }
    void holdsBothWays() {
        QFETCH(QImage, page);
        QFETCH(Presses, presses);
        const QImage original = page;
        GapFill closer;
        for (const Press& press : presses) {
            const GapFill::Result result = closer.fill(
                page, press.at, qRgb(0, 0, 0), Style::Border,
                {testing::artColour(QChar(press.paint)), nullptr}, GapFill::gapFor(page.size()));
            QVERIFY(result.painted);
            const QStringList art = testing::toArt(page, "#.rgy");
            QVERIFY2(result.gaps.empty() != press.held, qPrintable(art.join('\n')));
            for (const auto& [box, expected] : press.then)
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left(); x <= box.right(); ++x)
                        if (original.pixel(x, y) != qRgb(0, 0, 0))
                            QVERIFY2(art[y][x] == QChar(expected),
                                     qPrintable(QString("(%1, %2) after the press at (%3, %4)\n")
                                                    .arg(x)
                                                    .arg(y)
                                                    .arg(press.at.x())
                                                    .arg(press.at.y()) +
                                                art.join('\n')));
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (original.pixel(x, y) == qRgb(0, 0, 0))
                        QCOMPARE(page.pixel(x, y), qRgb(0, 0, 0)); // the outline stays
        }
    }

    // Where nothing leaks, presses in turn give what the plain fill gives, pixel for pixel.
    void leakFreeAsThePlainFillInTurn() {
        QImage page = testing::fromArt(closedPage());
        QImage plain = page;
        GapFill closer;
        const std::pair<QPoint, char> presses[] = {
            {{5, 11}, 'r'}, {{25, 7}, 'g'}, {{3, 1}, 'y'}, {{17, 2}, 'b'}, {{5, 11}, 'g'}};
        for (const auto& [at, paint] : presses) {
            const canvas::FillBrush brush{testing::artColour(QChar(paint)), nullptr};
            FloodFill::fill(plain, at, qRgb(0, 0, 0), Style::Border, brush);
            QVERIFY(closer.fill(page, at, qRgb(0, 0, 0), Style::Border, brush, 3).gaps.empty());
            QCOMPARE(page, plain);
        }
    }

    // The hole shown to the child lies on the hole.
    void holeIsReported() {
        QImage image = testing::fromArt(squareWithGap(3));
        GapFill closer;
        const GapFill::Result result = closer.fill(image, {5, 7}, qRgb(0, 0, 0), Style::Border,
                                                   {testing::artColour('r'), nullptr}, 3);
        QCOMPARE(result.gaps.size(), size_t(1));
        QVERIFY(QRect(13, 2, 3, 5).contains(result.gaps[0]));
    }

    // Across a 3-pixel hole its own pixels lie as many steps from either side: a tie goes to the
    // press's side, so the paint fills the hole and the outline shows no white notch.
    void tieInTheHoleGoesToThePress() {
        QImage image = testing::fromArt(squareWithGap(3));
        GapFill closer;
        const QRgb red = testing::artColour('r');
        closer.fill(image, {5, 7}, qRgb(0, 0, 0), Style::Border, {red, nullptr}, 3);
        for (int y = 3; y <= 5; ++y) {
            QCOMPARE(image.pixel(14, y), red);
            QCOMPARE(image.pixel(15, y), testing::artColour('.'));
        }
    }

    void nothingToPaintAsThePlainFill_data() {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<int>("style");
        QTest::newRow("press on the outline") << QPoint(1, 5) << int(Style::Border);
        QTest::newRow("outside the page") << QPoint(40, 5) << int(Style::Border);
        QTest::newRow("ordinary on black") << QPoint(1, 5) << int(Style::Surface);
    }
    void nothingToPaintAsThePlainFill() {
        QFETCH(QPoint, start);
        QFETCH(int, style);
        const QImage original = testing::fromArt(squareWithGap(2));
        QImage image = original;
        GapFill closer;
        const QRgb colour = style == int(Style::Surface) ? testing::artColour('.') : qRgb(0, 0, 0);
        QVERIFY(
            !closer.fill(image, start, colour, Style(style), {testing::artColour('r'), nullptr}, 3)
                 .painted);
        QCOMPARE(image, original);
    }
};

RASKRASKA_TEST(TestGapFill)
#include "test_gap_fill.moc"
