#include "art.h"
#include "canvas/page.h"
#include "canvas/rotate_bitmap.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <numbers>

namespace {

// The general rotation word for word: turned corners rounded half to even, their bounding box,
// every new pixel mapped back by -angle with the same rounding, nearest source pixel or white.
QImage plainTurn(const QImage& src, double angle) {
    const int W = src.width(), H = src.height();
    // Y grows downwards, so a positive angle turns clockwise on screen; b undoes a.
    const double a = angle * std::numbers::pi / 180.0, b = -angle * std::numbers::pi / 180.0;
    // With the default rounding mode 2.5 becomes 2, where std::round would give 3; such ties move
    // whole pixels.
    auto round = [](double v) { return std::nearbyint(v); };
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    // These are outer edges, W and H rather than W - 1 and H - 1, so an unturned 4 x 3 source
    // keeps its size. At 45 degrees x runs from -2 to 3 and y from 0 to 5, giving 5 x 5.
    for (const QPoint c : {QPoint(0, 0), QPoint(W, 0), QPoint(W, H), QPoint(0, H)}) {
        const double x = round(c.x() * std::cos(a) - c.y() * std::sin(a));
        const double y = round(c.x() * std::sin(a) + c.y() * std::cos(a));
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    QImage out(int(maxX - minX), int(maxY - minY), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const double u = x + minX, v = y + minY;
            const double sx = round(u * std::cos(b) - v * std::sin(b));
            const double sy = round(u * std::sin(b) + v * std::cos(b));
            // The range is tested before the cast to int, which would truncate. A coordinate of
            // -0.5 rounds to -0, passes the test and reads pixel 0.
            row[x] = sx >= 0 && sx < W && sy >= 0 && sy < H
                         ? reinterpret_cast<const quint32*>(src.constScanLine(int(sy)))[int(sx)]
                         : 0xFFFFFFFFu;
        }
    }
    return out;
}

// Every pixel a colour at random.
QImage randomPage(QSize size, quint32 seed) {
    QImage page(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(page.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xFF000000u | random.bounded(0x1000000);
    }
    return page;
}

} // namespace

class TestRotateBitmap : public QObject {
    Q_OBJECT
private slots:
    void rotate_data() {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QStringList>("expected");
        // Source "abcd" / "efgh" / "ijmn", background white ('.').
        QTest::newRow("0") << 0.0 << QStringList{"abcd", "efgh", "ijmn"};
        QTest::newRow("720") << 720.0 << QStringList{"abcd", "efgh", "ijmn"};
        QTest::newRow("90 clockwise") << 90.0 << QStringList{"iea", "jfb", "mgc", "nhd"};
        QTest::newRow("270 counter-clockwise") << 270.0 << QStringList{"dhn", "cgm", "bfj", "aei"};
        QTest::newRow("180 exact") << 180.0 << QStringList{"nmji", "hgfe", "dcba"};
        // The general rotation: corners rounded, inverse mapping, nearest pixel.
        QTest::newRow("45") << 45.0 << QStringList{"..a..", ".efb.", ".jfgd", "..mh.", "....."};
        QTest::newRow("30") << 30.0 << QStringList{".ab.", "eebc", "ijgh", "..mn", "...."};
        // The box starts at (-4, -3), which maps back to (4, 3), just past the source. The first
        // row and column therefore turn white, and the source's top row and left column are lost.
        QTest::newRow("-180 is one pixel off") << -180.0 << QStringList{"....", ".nmj", ".hgf"};
        QTest::newRow("-90 through the general rotation")
            << -90.0 << QStringList{"...", "dhn", "cgm", "bfj"};
    }
    void rotate() {
        QFETCH(double, angle);
        QFETCH(QStringList, expected);
        QImage image = testing::fromArt({"abcd", "efgh", "ijmn"});
        canvas::RotateBitmap(image, qRgb(255, 255, 255), angle);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(testing::toArt(image, ".abcdefghijmn"), expected);
    }

    // Pages large enough for the tiles and the skipped corners, at angles all round: every pixel
    // as the definition gives it.
    void matchesTheDefinition_data() {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QSize>("size");
        for (const double angle : {45.0, 30.0, 1.0, 89.5, 91.0, 135.0, 200.25, 271.0, 359.0, -45.0,
                                   -90.0, -180.0, 450.0, 0.001})
            for (const QSize size : {QSize(150, 97), QSize(31, 200), QSize(400, 60)})
                QTest::addRow("%g %dx%d", angle, size.width(), size.height()) << angle << size;
    }
    void matchesTheDefinition() {
        QFETCH(double, angle);
        QFETCH(QSize, size);
        QImage page = randomPage(size, 3);
        const QImage expected = plainTurn(page, angle);
        canvas::RotateBitmap(page, qRgb(255, 255, 255), angle);
        QCOMPARE(page.size(), expected.size());
        QVERIFY(page == expected);
    }

    // The quarter turns go tile by tile and four by four: sizes that end in every part of a
    // tile and of a block of four, rows that are and are not a multiple of four pixels.
    void quarterTurnsMatchTheDefinition_data() {
        QTest::addColumn<int>("angle");
        QTest::addColumn<QSize>("size");
        for (const int angle : {90, 270})
            for (const QSize size : {QSize(517, 263), QSize(260, 388), QSize(130, 257), QSize(5, 7),
                                     QSize(1, 9), QSize(300, 1)})
                QTest::addRow("%d %dx%d", angle, size.width(), size.height()) << angle << size;
    }
    void quarterTurnsMatchTheDefinition() {
        QFETCH(int, angle);
        QFETCH(QSize, size);
        QImage page = randomPage(size, 5);
        const int W = size.width(), H = size.height();
        QImage expected(H, W, QImage::Format_RGB32);
        for (int y = 0; y < W; ++y)
            for (int x = 0; x < H; ++x)
                expected.setPixel(
                    x, y, angle == 90 ? page.pixel(y, H - 1 - x) : page.pixel(W - 1 - y, x));
        canvas::RotateBitmap(page, qRgb(255, 255, 255), angle);
        QVERIFY(page == expected);
    }

    void emptyStaysEmpty() {
        QImage image;
        canvas::RotateBitmap(image, qRgb(255, 255, 255), 45);
        QVERIFY(image.isNull());
    }

    // The page button turns by an exact half turn: two presses give the page back, every pixel.
    void rotateButtonTwiceGivesThePageBack() {
        canvas::Page page;
        // No symmetry in the marks, so a mirrored page cannot pass for a turned one.
        page.setPageBitmap(testing::fromArt({"#..r.", ".gb..", "y...k"}));
        const QImage before = page.PageBitmap();
        page.RotatePage();
        QCOMPARE(testing::toArt(page.PageBitmap(), "#.rgbyk"),
                 (QStringList{"k...y", "..bg.", ".r..#"}));
        page.RotatePage();
        QCOMPARE(page.PageBitmap(), before);
    }
};
RASKRASKA_TEST(TestRotateBitmap)
#include "test_rotate_bitmap.moc"
