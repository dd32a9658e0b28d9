#include "canvas/history_ring.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// State n is a small page filled with red level n, so the page on show names its state.
QImage state(int n) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(n, 40, 50));
    return image;
}

} // namespace

class TestHistoryRing : public QObject {
    Q_OBJECT
private slots:
    // Scripts: "L100" loads page 100 (recorded at the position), "X" resets, "S" is a stroke that
    // paints the next state 1, 2, 3... and records it, "B" is "Назад", "F" is "Вперед";
    // "S*21" repeats.
    void script_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("shown");
        QTest::newRow("back into the empty slot 0 changes nothing") << "L100 X S B" << 0 << 1;
        QTest::newRow("a second back does nothing") << "L100 X S B B" << 0 << 1;
        QTest::newRow("back after a catalogue load shows the page as loaded")
            << "L100 X S S L101 S B" << 2 << 101;
        QTest::newRow("further back shows the page before") << "L100 X S S L101 S B B" << 1 << 1;
        QTest::newRow("21 strokes wrap to slot 0") << "X S*21" << 0 << 21;
        QTest::newRow("back at slot 0 does not wrap") << "X S*21 B" << 0 << 21;
        QTest::newRow("forward from slot 0 shows the stroke 20 before") << "X S*21 B F" << 1 << 1;
        QTest::newRow("a stroke after two backs overwrites only the next slot")
            << "X S S S S B B S F" << 4 << 4;
        QTest::newRow("forward at 20 does nothing") << "X S*20 F" << 20 << 20;
        QTest::newRow("forward into an empty slot does nothing") << "X S S B F F" << 2 << 2;
    }
    void script() {
        QFETCH(QString, script);
        QFETCH(int, position);
        QFETCH(int, shown);
        canvas::HistoryRing ring;
        QImage page = state(0);
        int strokes = 0;
        for (const QString& token : script.split(' ')) {
            const int times = token.contains('*') ? token.section('*', 1).toInt() : 1;
            for (int i = 0; i < times; ++i) {
                switch (token[0].unicode()) {
                case 'L':
                    page = state(token.mid(1).toInt());
                    ring.RecordLoadedPage(page);
                    break;
                case 'X':
                    ring.ResetHistory();
                    break;
                case 'S':
                    page = state(++strokes);
                    ring.RecordStep(page, page.size());
                    break;
                case 'B':
                    ring.StepBack(page);
                    break;
                case 'F':
                    ring.StepForward(page);
                    break;
                }
            }
        }
        QCOMPARE(ring.position(), position);
        QCOMPARE(qRed(page.pixel(0, 0)), shown);
        QCOMPARE(page, state(shown)); // whole page, every pixel
    }

    // A slot keeps the drawing area's size: page pixels outside it are dropped, area pixels
    // outside the page come back white; showing it writes only where the page is.
    void recordsTheDrawingArea() {
        QImage page(5, 3, QImage::Format_RGB32);
        auto* bits = reinterpret_cast<quint32*>(page.bits());
        for (int i = 0; i < 15; ++i)
            bits[i] = 0xFF000000u | QRandomGenerator::global()->bounded(0x1000000);
        canvas::HistoryRing ring;
        ring.RecordStep(page, QSize(4, 4));
        QCOMPARE(ring.slotSize(1), QSize(4, 4));
        const QImage slot = ring.slotImage(1);
        QCOMPARE(slot.copy(0, 0, 4, 3), page.copy(0, 0, 4, 3));
        QCOMPARE(slot.pixel(2, 3), qRgb(255, 255, 255));

        QImage shown(5, 3, QImage::Format_RGB32);
        shown.fill(Qt::black);
        ring.RecordStep(shown, shown.size());
        QVERIFY(ring.StepBack(shown));
        QCOMPARE(shown.copy(0, 0, 4, 3), page.copy(0, 0, 4, 3));
        QCOMPARE(shown.pixel(4, 0), qRgb(0, 0, 0));
    }
};
RASKRASKA_TEST(TestHistoryRing)
#include "test_history_ring.moc"
