#include "art.h"
#include "canvas/flood_fill.h"
#include "test_registry.h"

#include <QTest>

using canvas::FloodFill;
using Style = FloodFill::Style;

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
