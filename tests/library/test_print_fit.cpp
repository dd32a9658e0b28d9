// Where the page goes on the sheet: as large as the printable area allows, its shape kept,
// centred, turned a quarter when its orientation is not the sheet's.
#include "library/print_fit.h"
#include "test_registry.h"

#include <QTest>

// One test body runs all the rows of the table. The expected target is the footprint after any
// turn, so a turned 400 x 300 page is listed as taller than it is wide.
class TestPrintFit : public QObject {
    Q_OBJECT
private slots:
    void fitsTheSheet_data() {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QRectF>("printable");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<QRectF>("target");
        // The two offsets differ and are not zero, so a target that ignores the printable area's
        // corner, or swaps x and y, fails.
        const QRectF portrait(50, 60, 1000, 1400), landscape(60, 50, 1400, 1000);
        // Turned, the page is 300 x 400. The scale is the smaller of 1000 / 300 = 3.33 and 1400 /
        // 400 = 3.5, which gives 1000 x 1333.33; the 66.67 left over in height is halved above and
        // below.
        QTest::newRow("landscape page, portrait sheet: turned, as wide as the sheet")
            << QSizeF(400, 300) << portrait << true << QRectF(50, 60 + 33.3333, 1000, 1333.3333);
        QTest::newRow("portrait page, portrait sheet: as wide as the sheet")
            << QSizeF(300, 400) << portrait << false << QRectF(50, 60 + 33.3333, 1000, 1333.3333);
        // Here the height is the limit: 1400 / 800 = 1.75 against 1000 / 200 = 5. The width
        // becomes 350, and half of the spare 650 is 325.
        QTest::newRow("a tall page: as high as the sheet")
            << QSizeF(200, 800) << portrait << false << QRectF(50 + 325, 60, 350, 1400);
        QTest::newRow("landscape page, landscape sheet")
            << QSizeF(400, 300) << landscape << false << QRectF(60 + 33.3333, 50, 1333.3333, 1000);
        QTest::newRow("portrait page, landscape sheet: turned")
            << QSizeF(300, 400) << landscape << true << QRectF(60 + 33.3333, 50, 1333.3333, 1000);
        QTest::newRow("a page far larger than the sheet shrinks")
            << QSizeF(8000, 6000) << portrait << true << QRectF(50, 60 + 33.3333, 1000, 1333.3333);
        QTest::newRow("a square page is never turned")
            << QSizeF(500, 500) << portrait << false << QRectF(50, 260, 1000, 1000);
        QTest::newRow("a square sheet turns nothing")
            << QSizeF(400, 200) << QRectF(0, 0, 800, 800) << false << QRectF(0, 200, 800, 400);
        // A default QSizeF is -1 x -1, not zero, so negative sides must give the null target too.
        QTest::newRow("no page") << QSizeF() << portrait << false << QRectF();
        QTest::newRow("no printable area") << QSizeF(400, 300) << QRectF() << false << QRectF();
    }
    void fitsTheSheet() {
        QFETCH(QSizeF, page);
        QFETCH(QRectF, printable);
        QFETCH(QRectF, target);
        const library::SheetFit fit = library::fitOnSheet(page, printable);
        QTEST(fit.turned, "turned");
        // The table rounds thirds to four decimals, an error of about 0.00003 that an ordinary
        // floating-point QCOMPARE would reject.
        const auto near = [](qreal a, qreal b) { return std::abs(a - b) < 0.01; };
        QVERIFY2(near(fit.target.x(), target.x()) && near(fit.target.y(), target.y()) &&
                     near(fit.target.width(), target.width()) &&
                     near(fit.target.height(), target.height()),
                 qPrintable(QString("%1,%2 %3 x %4")
                                .arg(fit.target.x())
                                .arg(fit.target.y())
                                .arg(fit.target.width())
                                .arg(fit.target.height())));
    }
};

RASKRASKA_TEST(TestPrintFit)
#include "test_print_fit.moc"
