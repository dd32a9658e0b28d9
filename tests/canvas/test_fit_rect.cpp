#include "canvas/fit_rect.h"
#include "test_registry.h"

#include <QTest>

class TestFitRect : public QObject {
    Q_OBJECT
private slots:
    void layout_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected"); // left, top, w, h
        QTest::newRow("portrait reduced, h = H - 1") << QSize(800, 1000) << QRect(164, 0, 534, 667);
        QTest::newRow("portrait reduced, h = H") << QSize(600, 800) << QRect(181, 20, 501, 668);
        QTest::newRow("square") << QSize(1000, 1000) << QRect(98, 0, 667, 667);
        QTest::newRow("wide") << QSize(2000, 500) << QRect(0, 226, 863, 215);
        QTest::newRow("landscape wider than W") << QSize(1200, 900) << QRect(0, 10, 863, 647);
        QTest::newRow("small landscape cut at the sides")
            << QSize(400, 300) << QRect(-13, 20, 890, 668);
        QTest::newRow("portrait enlarged, 100 x 3.34 truncates to 333")
            << QSize(100, 200) << QRect(265, 20, 333, 668);
    }
    void layout() {
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        QCOMPARE(canvas::fitRect(QSize(883, 688), picture), expected);
    }
};
RASKRASKA_TEST(TestFitRect)
#include "test_fit_rect.moc"
