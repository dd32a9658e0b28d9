#include "art.h"
#include "canvas/effects.h"
#include "core/random_source.h"
#include "test_registry.h"

#include <QSet>
#include <QTest>
#include <climits>
#include <map>

namespace {

enum Effect { Waves, Mosaic, Invert, Snow };

void apply(Effect effect, QImage& page) {
    switch (effect) {
    case Waves:
        canvas::WaveEffect(page, 3, 10, qRgb(255, 255, 255), true);
        break;
    case Mosaic:
        canvas::MosaicEffect(page, 8, 8);
        break;
    case Invert:
        canvas::InvertEffect(page);
        break;
    case Snow:
        canvas::SnowEffect(page, 5, 5, qRgb(255, 255, 255));
        break;
    }
}

QImage grey(const QList<QList<int>>& rows) {
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(rows[y][x], rows[y][x], rows[y][x]);
    }
    return image;
}

QList<QList<int>> greyOf(const QImage& image) {
    QList<QList<int>> rows;
    for (int y = 0; y < image.height(); ++y) {
        QList<int> row;
        for (int x = 0; x < image.width(); ++x)
            row << qRed(image.pixel(x, y));
        rows << row;
    }
    return rows;
}

// Every pixel a colour of its own that tells where it came from: red x, green y.
QImage coordinates(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x, y, 200));
    return image;
}

// Varied colours with no pattern that lines up with the cells.
QImage varied(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgb((x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, x * y * 7 % 256));
    return image;
}

// The mosaic as defined, cell by cell in column order, through pixel(): the effect itself visits
// the cells in another order that must give the same page.
QImage mosaicByDefinition(QImage page, int cw, int ch) {
    const int W = page.width(), H = page.height();
    for (int i = 0; i <= (W - 1) / cw; ++i) {
        for (int j = 0; j <= (H - 1) / ch; ++j) {
            const int x1 = cw * i, x2 = qMin(cw * (i + 1), W - 1);
            const int y1 = ch * j, y2 = qMin(ch * (j + 1), H - 1);
            int r = 0, g = 0, b = 0, n = 0;
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x, ++n) {
                    r += qRed(page.pixel(x, y));
                    g += qGreen(page.pixel(x, y));
                    b += qBlue(page.pixel(x, y));
                }
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x)
                    page.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    }
    return page;
}

} // namespace

class TestEffects : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { core::RandomSource::instance().clearFixedSeed(); }

    void emptyPageStaysEmpty_data() {
        QTest::addColumn<int>("effect");
        QTest::newRow("waves") << int(Waves);
        QTest::newRow("mosaic") << int(Mosaic);
        QTest::newRow("invert") << int(Invert);
        QTest::newRow("snow") << int(Snow);
    }
    void emptyPageStaysEmpty() {
        QFETCH(int, effect);
        QImage page;
        apply(Effect(effect), page);
        QVERIFY(page.isNull());
        QImage none(0, 0, QImage::Format_RGB32);
        apply(Effect(effect), none);
        QCOMPARE(none.size(), QSize(0, 0));
    }

    void invertTwiceGivesThePageBack_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB32") << int(QImage::Format_RGB32);
        QTest::newRow("24-bit page is converted") << int(QImage::Format_RGB888);
        QTest::newRow("ARGB32 page is converted") << int(QImage::Format_ARGB32);
    }
    void invertTwiceGivesThePageBack() {
        QFETCH(int, format);
        const QImage original = varied(20, 15);
        QImage page = original.convertToFormat(QImage::Format(format));
        canvas::InvertEffect(page);
        QCOMPARE(page.format(), QImage::Format_RGB32);
        QCOMPARE(page.pixel(3, 2), qRgb(255 - 133, 255 - 15, 255 - 42));
        canvas::InvertEffect(page);
        QCOMPARE(page, original);
    }

    void mosaicAveragesTakeInTheNextColumn() {
        // 17 x 2 black, with column 8 (the first of the second cell) and column 16 coloured.
        QImage page(17, 2, QImage::Format_RGB32);
        page.fill(qRgb(0, 0, 0));
        for (int y = 0; y < 2; ++y) {
            page.setPixel(8, y, qRgb(180, 90, 36));
            page.setPixel(16, y, qRgb(255, 255, 255));
        }
        canvas::MosaicEffect(page, 8, 8);
        // The first cell is columns 0..8: 2 of its 18 pixels are coloured, 360/18 = 20 ...
        for (int x = 0; x < 8; ++x)
            QCOMPARE(page.pixel(x, 1), qRgb(20, 10, 4));
        // ... and the second, columns 8..16, reads column 8 as the first cell left it:
        // (2*20 + 2*255) / 18 = 30.6, (2*10 + 510) / 18 = 29.4, (2*4 + 510) / 18 = 28.8, truncated.
        for (int x = 8; x < 17; ++x)
            QCOMPARE(page.pixel(x, 0), qRgb(30, 29, 28));
    }

    // Cells go column by column, top to bottom, and read what the cells before them painted.
    void mosaicOrderOfCells() {
        QImage page = grey({{0, 10, 20, 30, 40},
                            {50, 60, 70, 80, 90},
                            {100, 110, 120, 130, 140},
                            {150, 160, 170, 180, 190},
                            {200, 210, 220, 230, 240}});
        canvas::MosaicEffect(page, 2, 2);
        // Cell (0,0) = 60. Cell (0,1) reads its row 2 as 60: (3*60 + 480 + 630) / 9 = 143.
        // Cell (1,0) reads column 2 as 60, 60, 143: (263 + 510) / 9 = 85.
        const QList<QList<int>> expected = {{60, 60, 85, 85, 107},
                                            {60, 60, 85, 85, 107},
                                            {143, 143, 153, 153, 137},
                                            {143, 143, 153, 153, 137},
                                            {143, 143, 153, 153, 137}};
        QCOMPARE(greyOf(page), expected);
    }

    void mosaicBlocks_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("cell");
        QTest::addColumn<QList<int>>("columns"); // first column of each visible block
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("width 8k+1: a last block of one column")
            << QSize(17, 17) << QSize(8, 8) << QList<int>{0, 8, 16} << QList<int>{0, 8, 16};
        QTest::newRow("width 8k") << QSize(16, 12) << QSize(8, 8) << QList<int>{0, 8}
                                  << QList<int>{0, 8};
        QTest::newRow("3 x 2 cells")
            << QSize(10, 7) << QSize(3, 2) << QList<int>{0, 3, 6, 9} << QList<int>{0, 2, 4, 6};
    }
    void mosaicBlocks() {
        QFETCH(QSize, size);
        QFETCH(QSize, cell);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, rows);
        QImage page = varied(size.width(), size.height());
        canvas::MosaicEffect(page, quint16(cell.width()), quint16(cell.height()));
        auto start = [](int v, const QList<int>& starts) {
            int s = 0;
            for (int first : starts)
                if (first <= v)
                    s = first;
            return s;
        };
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(page.pixel(x, y), page.pixel(start(x, columns), start(y, rows)));
        // Side by side, blocks differ, the one-column block at the right edge included.
        for (int i = 1; i < columns.size(); ++i) {
            bool differs = false;
            for (int y = 0; y < size.height(); ++y)
                differs = differs || page.pixel(columns[i] - 1, y) != page.pixel(columns[i], y);
            QVERIFY2(differs, qPrintable(QString("column %1").arg(columns[i])));
        }
        // A last block of one row reads only what the cells above it painted in its row.
        if ((size.height() - 1) % cell.height() == 0)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(page.pixel(x, size.height() - 1), page.pixel(x, size.height() - 2));
    }

    void mosaicMatchesItsDefinition_data() {
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("cellHeight");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("white");
        const QSize wide(301, 41); // wider than a row of 256 pixels
        QTest::newRow("8 x 8") << 8 << 8 << wide << false;
        QTest::newRow("1 x 2") << 1 << 2 << wide << false;
        QTest::newRow("3 x 5") << 3 << 5 << wide << false;
        QTest::newRow("100 x 7") << 100 << 7 << wide << false;
        QTest::newRow("larger than the page") << 400 << 50 << wide << false;
        QTest::newRow("one column") << 8 << 8 << QSize(1, 30) << false;
        QTest::newRow("one row") << 8 << 8 << QSize(30, 1) << false;
        // Columns are summed 257 rows at a time in 16 bits: white fills them to the brim.
        QTest::newRow("taller than 257 rows") << 5 << 300 << QSize(23, 600) << false;
        QTest::newRow("taller than 257 rows, white") << 5 << 300 << QSize(23, 600) << true;
    }
    void mosaicMatchesItsDefinition() {
        QFETCH(int, cellWidth);
        QFETCH(int, cellHeight);
        QFETCH(QSize, size);
        QFETCH(bool, white);
        QImage original = varied(size.width(), size.height());
        if (white)
            original.fill(qRgb(255, 255, 255));
        QImage page = original;
        canvas::MosaicEffect(page, quint16(cellWidth), quint16(cellHeight));
        QCOMPARE(page, mosaicByDefinition(original, cellWidth, cellHeight));
    }

    void mosaicWithoutCellsChangesNothing_data() {
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<int>("cellHeight");
        QTest::newRow("0 x 8") << 0 << 8;
        QTest::newRow("8 x 0") << 8 << 0;
        QTest::newRow("0 x 0") << 0 << 0;
        QTest::newRow("1 x 1") << 1 << 1;
    }
    void mosaicWithoutCellsChangesNothing() {
        QFETCH(int, cellWidth);
        QFETCH(int, cellHeight);
        const QImage original = varied(20, 15);
        QImage page = original;
        canvas::MosaicEffect(page, quint16(cellWidth), quint16(cellHeight));
        QCOMPARE(page, original);
    }

    void waves_data() {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("amplitude");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("expected");
        const QStringList rows{"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff"};
        // Frequency 10 on columns 0..3: sin 0, 10, 20, 30 degrees, and sin 30 is exactly 0.5 here.
        // Amplitude 5: 0, 0.87, 1.71, 2.5 round (half to even) to 0, 1, 2, 2. Moved past the
        // bottom, e and f of column 1 both land on row 5 and f, the later one, stays.
        QTest::newRow("vertical 5") << true << 5 << 10 << rows
                                    << QStringList{"a...", "ba..", "cbaa", "dcbb", "edcc", "ffff"};
        // Upwards: row 0 of column 2 receives a, b and c, and c comes last.
        QTest::newRow("vertical -5") << true << -5 << 10 << rows
                                     << QStringList{"abcc", "bcdd", "cdee", "deff", "ef..", "f..."};
        QTest::newRow("amplitude 1: 0.5 rounds to 0") << true << 1 << 10 << rows << rows;
        QTest::newRow("amplitude 0, vertical") << true << 0 << 45 << rows << rows;
        QTest::newRow("amplitude 0, horizontal") << false << 0 << 45 << rows << rows;
        QTest::newRow("huge amplitude piles onto the bottom row")
            << true << INT_MAX << 10 << rows
            << QStringList{"a...", "b...", "c...", "d...", "e...", "ffff"};
        QTest::newRow("huge negative amplitude piles onto the top row")
            << true << INT_MIN << 10 << rows
            << QStringList{"afff", "b...", "c...", "d...", "e...", "f..."};
        const QStringList columns{"abcdef", "abcdef", "abcdef", "abcdef"};
        QTest::newRow("horizontal 5")
            << false << 5 << 10 << columns << QStringList{"abcdef", ".abcdf", "..abcf", "..abcf"};
    }
    void waves() {
        QFETCH(bool, vertical);
        QFETCH(int, amplitude);
        QFETCH(int, frequency);
        QFETCH(QStringList, page);
        QFETCH(QStringList, expected);
        QImage image = testing::fromArt(page);
        canvas::WaveEffect(image, amplitude, frequency, qRgb(255, 255, 255), vertical);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(testing::toArt(image, ".abcdef"), expected);
    }

    void snowWithReachOne_data() {
        QTest::addColumn<int>("reachX");
        QTest::addColumn<int>("reachY");
        QTest::newRow("1, 1") << 1 << 1;
        QTest::newRow("0, 0 behaves like 1") << 0 << 0;
        QTest::newRow("-3, 1 behaves like 1") << -3 << 1;
    }
    void snowWithReachOne() {
        QFETCH(int, reachX);
        QFETCH(int, reachY);
        QImage page = testing::fromArt({"abcdef", "bcdefa", "cdefab", "defabc"});
        canvas::SnowEffect(page, reachX, reachY, qRgb(255, 255, 0));
        QCOMPARE(testing::toArt(page, "yabcdef"),
                 (QStringList{"abcdey", "bcdefy", "cdefay", "yyyyyy"}));
    }

    // Every pixel either keeps the background or holds a pixel from within reach; the last
    // column and row only ever receive pixels from inside, never from each other. A pixel of the
    // last column is only ever (x, y) of an exchange, so it shows the vertical jitter as drawn,
    // and the last row the horizontal one: all of the reach, on both sides.
    void snowWithinReach_data() {
        QTest::addColumn<int>("reachX");
        QTest::addColumn<int>("reachY");
        QTest::addColumn<quint64>("seed");
        QTest::newRow("5, 5") << 5 << 5 << quint64(1);
        QTest::newRow("5, 5 again") << 5 << 5 << quint64(2024);
        QTest::newRow("3, 8") << 3 << 8 << quint64(7);
        QTest::newRow("2, 129: two draws a pixel") << 2 << 129 << quint64(3);
        QTest::newRow("129, 2: two draws a pixel") << 129 << 2 << quint64(4);
    }
    void snowWithinReach() {
        QFETCH(int, reachX);
        QFETCH(int, reachY);
        QFETCH(quint64, seed);
        constexpr int W = 200, H = 200;
        const QRgb background = qRgb(1, 2, 3);
        core::RandomSource::instance().setFixedSeed(seed);
        QImage page = coordinates(W, H);
        canvas::SnowEffect(page, reachX, reachY, background);
        QSet<int> dxSeen, dySeen, lastRowDx, lastColumnDy;
        int insideBackground = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const QRgb p = page.pixel(x, y);
                if (p == background) {
                    insideBackground += x < W - 1 && y < H - 1;
                    continue;
                }
                const int dx = qRed(p) - x, dy = qGreen(p) - y;
                QVERIFY2(
                    qAbs(dx) < reachX && qAbs(dy) < reachY,
                    qPrintable(QString("(%1,%2) moved by (%3,%4)").arg(x).arg(y).arg(dx).arg(dy)));
                dxSeen << dx;
                dySeen << dy;
                if (x == W - 1) {
                    QVERIFY(dx < 0 && y + dy < H - 1);
                    lastColumnDy << dy;
                }
                if (y == H - 1) {
                    QVERIFY(dy < 0 && x + dx < W - 1);
                    lastRowDx << dx;
                }
            }
        }
        QCOMPARE(dxSeen.size(), 2 * reachX - 1);
        QCOMPARE(dySeen.size(), 2 * reachY - 1);
        if (reachX <= 8)
            QCOMPARE(lastRowDx.size(), 2 * reachX - 1);
        if (reachY <= 8)
            QCOMPARE(lastColumnDy.size(), 2 * reachY - 1);
        QVERIFY(insideBackground > 0); // the snow
        // Exchanges, not one-way copies: about half of the moved pixels end up in pairs that
        // hold each other's colour (copying one way only leaves 2 % or fewer).
        int swapped = 0, moved = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QRgb p = page.pixel(x, y);
                if (p == background || p == qRgb(x, y, 200))
                    continue;
                ++moved;
                swapped += page.pixel(qRed(p), qGreen(p)) == qRgb(x, y, 200);
            }
        QVERIFY2(swapped > moved / 3, qPrintable(QString("%1 of %2").arg(swapped).arg(moved)));
    }

    // Reaches beyond the page: almost every partner falls outside, and none may be read from
    // outside or from the last column or row.
    void snowWithHugeReach() {
        constexpr int W = 40, H = 30;
        const QRgb background = qRgb(1, 2, 3);
        core::RandomSource::instance().setFixedSeed(5);
        QImage page = coordinates(W, H);
        canvas::SnowEffect(page, INT_MAX, INT_MAX, background);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (page.pixel(x, y) != background && (x == W - 1 || y == H - 1))
                    QVERIFY(qRed(page.pixel(x, y)) < W - 1 && qGreen(page.pixel(x, y)) < H - 1);
    }

    void jitter_data() {
        QTest::addColumn<int>("v");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("reach 5") << 10 << 5 << 6 << 14;
        QTest::newRow("reach 2") << -3 << 2 << -4 << -2;
        QTest::newRow("reach 1: the value itself") << 7 << 1 << 7 << 7;
        QTest::newRow("reach 0 behaves like 1") << 7 << 0 << 7 << 7;
        QTest::newRow("negative reach behaves like 1") << 0 << -4 << 0 << 0;
    }
    void jitter() {
        QFETCH(int, v);
        QFETCH(int, n);
        QFETCH(int, low);
        QFETCH(int, high);
        core::RandomSource::instance().setFixedSeed(99);
        constexpr int Draws = 20000;
        std::map<qint64, int> count;
        for (int i = 0; i < Draws; ++i)
            ++count[canvas::Jitter(v, n)];
        QCOMPARE(count.begin()->first, qint64(low));
        QCOMPARE(count.rbegin()->first, qint64(high));
        QCOMPARE(int(count.size()), high - low + 1);
        if (high == low)
            return;
        // v has two ways to come up (plus 0 and minus 0), every other value one.
        const double other = double(Draws - count[v]) / (high - low);
        QVERIFY2(count[v] > 1.8 * other && count[v] < 2.2 * other,
                 qPrintable(QString("%1 against %2").arg(count[v]).arg(other)));
        for (const auto& [value, times] : count)
            if (value != v)
                QVERIFY(times > 0.9 * other && times < 1.1 * other);
    }
};
RASKRASKA_TEST(TestEffects)
#include "test_effects.moc"
