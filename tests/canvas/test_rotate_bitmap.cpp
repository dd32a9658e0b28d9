#include "art.h"
#include "canvas/page.h"
#include "canvas/rotate_bitmap.h"
#include "test_registry.h"

#include <QTest>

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

    void emptyStaysEmpty() {
        QImage image;
        canvas::RotateBitmap(image, qRgb(255, 255, 255), 45);
        QVERIFY(image.isNull());
    }

    // The page button turns by an exact half turn: two presses give the page back, every pixel.
    void rotateButtonTwiceGivesThePageBack() {
        canvas::Page page;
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
