// The scrolling rule of a row of picture boxes, and what clicking a box chooses.
#include "panel/picture_lists.h"
#include "panel/thumbnail_strip.h"
#include "test_registry.h"

#include <QTest>

class TestThumbnailStrip : public QObject {
    Q_OBJECT
private slots:
    // Clicks of the arrows ("<" back, ">" on) from the filled row, the First they leave and the
    // choice that clicking the third box then makes.
    void scrolling_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("redraws"); // whether the last click redraws the row
        QTest::newRow("textures: filled") << 64 << "" << 0 << false;
        QTest::newRow("textures: one on") << 64 << ">" << 1 << true;
        QTest::newRow("textures: 59 on reach the end") << 64 << QString(59, '>') << 59 << true;
        QTest::newRow("textures: the 60th stays") << 64 << QString(60, '>') << 59 << true;
        QTest::newRow("textures: back at 0 stays") << 64 << "<" << 0 << true;
        QTest::newRow("textures: on, on, back") << 64 << ">><" << 1 << true;
        QTest::newRow("textures: from the end back") << 64 << QString(70, '>') + "<" << 58 << true;
        QTest::newRow("sets: two on") << 8 << ">>" << 2 << true;
        QTest::newRow("sets: the fourth stays at 3") << 8 << ">>>>" << 3 << true;
        QTest::newRow("a list that fits: nothing at all") << 5 << "><" << 0 << false;
    }
    void scrolling() {
        QFETCH(int, total);
        QFETCH(QString, clicks);
        QFETCH(int, first);
        QFETCH(bool, redraws);
        panel::ThumbnailStrip strip;
        strip.First = 7; // whatever it was, filling starts the row at the list's start
        strip.fill(total, 5);
        bool redrawn = false;
        for (QChar c : clicks)
            redrawn = c == '>' ? strip.scrollOn() : strip.scrollBack();
        QCOMPARE(strip.First, first);
        QCOMPARE(redrawn, redraws);
        QCOMPARE(strip.itemInBox(1), first);
        QCOMPARE(strip.choiceOfBox(3), first + 3);
    }

    // The lists behind the rows: 64 textures, eight sets with their counts and sizes.
    void lists() {
        QCOMPARE(panel::TextureCount, 64);
        const int counts[] = {0, 8, 11, 6, 9, 9, 8, 11, 13, 0};
        for (int set = 0; set <= 9; ++set)
            QCOMPARE(panel::stampCount(set), counts[set]);
        QCOMPARE(panel::stampPictureSize(6), QSize(116, 103));
        QCOMPARE(panel::stampPictureSize(7), QSize(150, 150));
        QVERIFY(panel::texturePicture(0).isNull());
        QVERIFY(panel::texturePicture(65).isNull());
        QVERIFY(panel::stampPicture(3, 6).isNull()); // set 3 holds six: 0..5
        QCOMPARE(panel::stampPictures(0).count, 0);
    }
};

RASKRASKA_TEST(TestThumbnailStrip)
#include "test_thumbnail_strip.moc"
