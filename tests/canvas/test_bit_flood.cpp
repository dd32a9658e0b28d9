#include "art.h"
#include "canvas/bit_flood.h"
#include "test_registry.h"

#include <QTest>

using canvas::BitFlood;

namespace {

QString run(int n, QChar c) {
    return QString(n, c);
}

// The page with its flooded pixels drawn as 'r'.
QStringList flooded(const QStringList& art, const BitFlood& flood) {
    QStringList rows = art;
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            if (flood.flooded(y, x / 64) >> (x % 64) & 1)
                rows[y][x] = 'r';
    return rows;
}

} // namespace

class TestBitFlood : public QObject {
    Q_OBJECT
private slots:
    // Runs longer than a word, walls on a word's first and last pixel, a way round through
    // another row, a seed range wider than the region, a marked pixel (alpha 0) that a border
    // flood must not cross; 'x' in the page is '.' with alpha 0.
    void floodsTheRegion_data() {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<int>("test");
        QTest::addColumn<QPoint>("seedRow"); // y, and x0 = x1 = the point's x
        QTest::addColumn<QStringList>("expected");
        const int equal = int(BitFlood::Test::Equal), border = int(BitFlood::Test::OpaqueNotEqual);
        QTest::newRow("a long run seeded at its right end")
            << QStringList{run(150, '.')} << equal << QPoint(149, 0) << QStringList{run(150, 'r')};
        QTest::newRow("a long run seeded at its left end")
            << QStringList{run(150, '.')} << equal << QPoint(0, 0) << QStringList{run(150, 'r')};
        QTest::newRow("a wall on a word's first pixel")
            << QStringList{run(64, '.') + "#" + run(65, '.')} << equal << QPoint(100, 0)
            << QStringList{run(64, '.') + "#" + run(65, 'r')};
        QTest::newRow("a wall on a word's last pixel")
            << QStringList{run(63, '.') + "#" + run(66, '.')} << equal << QPoint(10, 0)
            << QStringList{run(63, 'r') + "#" + run(66, '.')};
        QTest::newRow("round through the row below")
            << QStringList{run(65, '.') + "#" + run(74, '.'), run(140, '.'),
                           run(3, '#') + run(137, 'g')}
            << equal << QPoint(139, 0)
            << QStringList{run(65, 'r') + "#" + run(74, 'r'), run(140, 'r'),
                           run(3, '#') + run(137, 'g')};
        QTest::newRow("up a corridor and down the next")
            << QStringList{".#...", ".#.#.", ".#.#.", "...#."} << equal << QPoint(4, 3)
            << QStringList{"r#rrr", "r#r#r", "r#r#r", "rrr#r"};
        QTest::newRow("a border flood stops at marks")
            << QStringList{"..x..", "g.x.g", "##x##"} << border << QPoint(0, 0)
            << QStringList{"rrx..", "rrx.g", "##x##"};
        QTest::newRow("a border flood crosses colours")
            << QStringList{".gb#.", "yk..#"} << border << QPoint(0, 1)
            << QStringList{"rrr#.", "rrrr#"};
    }
    void floodsTheRegion() {
        QFETCH(QStringList, page);
        QFETCH(int, test);
        QFETCH(QPoint, seedRow);
        QFETCH(QStringList, expected);
        QStringList plain = page;
        for (QString& row : plain)
            row.replace('x', '.');
        QImage image = testing::fromArt(plain);
        for (int y = 0; y < page.size(); ++y) {
            auto* px = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < page[y].size(); ++x)
                if (page[y][x] == 'x')
                    px[x] &= 0x00FFFFFFu;
        }
        const quint32 value =
            test == int(BitFlood::Test::Equal) ? image.pixel(seedRow) : 0xFF000000u;
        BitFlood flood(image, BitFlood::Test(test), value);
        flood.seedRow(seedRow.y(), seedRow.x(), seedRow.x());
        flood.run();
        QCOMPARE(flooded(page, flood), expected);
    }

    // A seed range takes only the region's pixels in it, each region it touches whole.
    void seedsOnlyTheRegion() {
        const QStringList page{"..#..#..", "..#..#..", "#####..."};
        const QImage image = testing::fromArt(page);
        BitFlood flood(image, BitFlood::Test::Equal, 0xFFFFFFFFu);
        flood.seedRow(1, 1, 2);   // the first room, and a wall
        flood.seedRow(0, -5, -1); // off the page
        flood.seedRow(5, 0, 7);   // below it
        flood.run();
        QCOMPARE(flooded(page, flood), (QStringList{"rr#..#..", "rr#..#..", "#####..."}));
    }

    // A flood started again in the same memory sees only the new page: the last page's words
    // lie where the new page's empty frame is, and the walk must not go round through them from
    // one room to another.
    void startsAgainInTheSameMemory() {
        BitFlood flood;
        const QImage wide = testing::fromArt(QStringList(14, run(191, '.') + "#"));
        flood.start(wide, BitFlood::Test::Equal, 0xFFFFFFFFu);
        flood.seedRow(3, 191, 191); // on the wall: every word is read, nothing flooded
        flood.run();

        const QStringList page{run(128, '.'), run(10, '.') + run(118, '#'),
                               run(10, '.') + "#" + run(117, '.')};
        const QImage narrow = testing::fromArt(page);
        flood.start(narrow, BitFlood::Test::Equal, 0xFFFFFFFFu);
        flood.seedRow(0, 0, 0);
        flood.run();
        QCOMPARE(flooded(page, flood), (QStringList{run(128, 'r'), run(10, 'r') + run(118, '#'),
                                                    run(10, 'r') + "#" + run(117, '.')}));
    }
};
RASKRASKA_TEST(TestBitFlood)
#include "test_bit_flood.moc"
