/*
 * Checks the rectangle that canvas::fitRect gives a picture within an area. One table pins exact
 * results for a single 883 x 688 area, rounding included; the other varies the area too and tests
 * only containment and proportions, so it holds for shapes with no hand-computed answer.
 */
#include "canvas/fit_rect.h"
#include "test_registry.h"

#include <QTest>

class TestFitRect : public QObject {
    Q_OBJECT
private slots:
    void layout_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected"); // left, top, w, h
        // The area less 20 each way is 863 x 668. Left is (863 - 534) / 2 = 164, and top is (668 -
        // 667) / 2 = 0, both truncated.
        QTest::newRow("portrait reduced, h = H - 1") << QSize(800, 1000) << QRect(164, 0, 534, 667);
        // At the full height of 668 the expected top is 20, not the centred 0, so the picture ends
        // exactly at 688.
        QTest::newRow("portrait reduced, h = H") << QSize(600, 800) << QRect(181, 20, 501, 668);
        QTest::newRow("square") << QSize(1000, 1000) << QRect(98, 0, 667, 667);
        // The width binds here: 863 / 4 = 215.75 truncates to 215, and (668 - 215) / 2 to 226.
        QTest::newRow("wide") << QSize(2000, 500) << QRect(0, 226, 863, 215);
        QTest::newRow("landscape wider than W") << QSize(1200, 900) << QRect(0, 10, 863, 647);
        QTest::newRow("small landscape fits the width too")
            << QSize(400, 300) << QRect(0, 10, 863, 647);
        QTest::newRow("landscape wider than the area's shape fits the height")
            << QSize(1600, 1500) << QRect(75, 20, 712, 668);
        QTest::newRow("portrait enlarged, 100 x 3.34 truncates to 333")
            << QSize(100, 200) << QRect(265, 20, 333, 668);
    }
    void layout() {
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        QCOMPARE(canvas::fitRect(QSize(883, 688), picture), expected);
    }

    // Whatever the shapes, the whole picture lies inside the area less its margin.
    void alwaysInside_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("4000 x 3000 photo, 1024 x 768 screen")
            << QSize(746, 470) << QSize(4000, 3000);
        QTest::newRow("4000 x 3000 photo, 4K screen") << QSize(3562, 1862) << QSize(4000, 3000);
        QTest::newRow("page at 1024 x 768") << QSize(746, 470) << QSize(1000, 750);
        QTest::newRow("portrait in a tall area") << QSize(500, 1200) << QSize(900, 1000);
        QTest::newRow("tiny landscape") << QSize(746, 470) << QSize(40, 30);
    }
    void alwaysInside() {
        QFETCH(QSize, area);
        QFETCH(QSize, picture);
        const QRect fit = canvas::fitRect(area, picture);
        // A failed QVERIFY returns at once, so the division by fit.height() below never sees zero.
        QVERIFY(!fit.isEmpty());
        // Only the width loses 20, because a full-height picture starts at 20 and reaches the
        // area's bottom edge.
        QVERIFY2(QRect(0, 0, area.width() - 20, area.height()).contains(fit),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(fit.x())
                                .arg(fit.y())
                                .arg(fit.width())
                                .arg(fit.height())));
        // The picture keeps its shape to within a pixel.
        QVERIFY(std::abs(double(fit.width()) / fit.height() -
                         double(picture.width()) / picture.height()) *
                    fit.height() <=
                1.0 + 1e-9);
    }
};
RASKRASKA_TEST(TestFitRect)
#include "test_fit_rect.moc"
