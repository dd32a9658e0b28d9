#include "canvas/history_ring.h"
#include "canvas/rotate_bitmap.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// State n is a small page filled with red level n, so the page on show names its state.
QImage state(int n) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(n, 40, 50));
    return image;
}

// A page of random colours, so no two tiles or rows look alike.
QImage noise(QSize size, QRandomGenerator& random) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xFF000000u | random.bounded(0x1000000);
    }
    return image;
}

// One edit of the page: "dot" one pixel, "rect" a small block, "swap" two rows of a tile
// traded (the same pixels in other places), "turn" a quarter turn (a new size), "noise" all.
void edit(QImage& page, const QString& kind, QRandomGenerator& random) {
    const int x = random.bounded(page.width()), y = random.bounded(page.height());
    if (kind == "dot") {
        page.setPixel(x, y, page.pixel(x, y) ^ 0x000001u);
    } else if (kind == "rect") {
        for (int r = y; r < std::min(page.height(), y + 9); ++r) {
            auto* row = reinterpret_cast<quint32*>(page.scanLine(r));
            std::fill(row + x, row + std::min(page.width(), x + 11), 0xFF00FF00u);
        }
    } else if (kind == "swap") {
        const int a = y & ~1, b = a + 1; // two rows of one tile
        std::swap_ranges(page.scanLine(a), page.scanLine(a) + page.bytesPerLine(),
                         page.scanLine(b));
    } else if (kind == "turn") {
        canvas::RotateBitmap(page, qRgb(255, 255, 255), 90);
    } else if (kind == "noise") {
        page = noise(page.size(), random);
    }
}

} // namespace

class TestHistoryRing : public QObject {
    Q_OBJECT
private slots:
    // Scripts: "L100" loads page 100 without a reset, "X" resets (the page on show becomes the
    // first state, as Random and Clear do), "S" is a stroke that paints the next state 1, 2, 3...
    // and records it, "B" is "Назад", "F" is "Вперед"; "S*21" repeats.
    void script_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("back");
        QTest::newRow("back after a reset and a stroke shows the page as loaded")
            << "L100 X S B" << 100 << 0;
        QTest::newRow("a second back does nothing") << "L100 X S B B" << 100 << 0;
        QTest::newRow("back after a catalogue load shows the page as loaded")
            << "L100 X S S L101 S B" << 101 << 3;
        QTest::newRow("one more back shows the page before as it was left")
            << "L100 X S S L101 S B B" << 2 << 2;
        QTest::newRow("20 strokes: back reaches the page as loaded")
            << "L100 X S*20 B*20" << 100 << 0;
        QTest::newRow("21 strokes: back stops at the oldest state held")
            << "L100 X S*21 B*25" << 1 << 0;
        QTest::newRow("25 strokes: 20 backs reach stroke 5") << "L100 X S*25 B*20" << 5 << 0;
        QTest::newRow("forward after wrapping re-shows the newest")
            << "X S*25 B*20 F*20" << 25 << 20;
        QTest::newRow("forward re-shows what back left") << "L100 X S S S B B F" << 2 << 2;
        QTest::newRow("forward stops at the newest") << "L100 X S S S B B F F F" << 3 << 3;
        QTest::newRow("forward on a fresh history does nothing") << "L100 X F" << 100 << 0;
        QTest::newRow("a new step after back drops the states ahead")
            << "L100 X S S S B B S F" << 4 << 2;
        QTest::newRow("a load after back drops them too") << "L100 X S S B L101 F" << 101 << 2;
        QTest::newRow("the first state of an empty history") << "L100 B" << 100 << 0;
    }
    void script() {
        QFETCH(QString, script);
        QFETCH(int, shown);
        QFETCH(int, back);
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
                    ring.RecordLoadedPage(page);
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
        QCOMPARE(qRed(page.pixel(0, 0)), shown);
        QCOMPARE(page, state(shown)); // whole page, every pixel
        QCOMPARE(ring.statesBack(), back);
        QCOMPARE(ring.slotImage(ring.position()), page); // the position names the state on show
        QVERIFY(ring.statesBack() + 1 + ring.statesAhead() <= canvas::HistoryRing::SlotCount);
    }

    // Each state comes back pixel for pixel, walking back to the oldest held and forward again,
    // whatever the edits shared with the state before. "!" edits the page without recording.
    void restoresExactStates_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("edits");
        QTest::addColumn<int>("budgetStates"); // the byte budget in raw pages; 0: the default
        QTest::addColumn<int>("back");
        QTest::newRow("one pixel a state, tiles cut by the edges")
            << QSize(130, 70) << "dot*25" << 0 << 20;
        QTest::newRow("rows traded inside a tile") << QSize(64, 64) << "swap*6" << 0 << 6;
        QTest::newRow("turns change the size")
            << QSize(100, 60) << "rect turn rect turn dot" << 0 << 5;
        QTest::newRow("a turn after the last state is undone too")
            << QSize(100, 60) << "rect rect !turn" << 0 << 2;
        QTest::newRow("whole pages") << QSize(90, 90) << "noise*4" << 0 << 4;
        QTest::newRow("past the byte budget the oldest states go")
            << QSize(200, 200) << "noise*10" << 7 << 2;
    }
    void restoresExactStates() {
        QFETCH(QSize, size);
        QFETCH(QString, edits);
        QFETCH(int, budgetStates);
        QFETCH(int, back);
        const qsizetype raw = qsizetype(size.width()) * size.height() * 4;
        canvas::HistoryRing ring(budgetStates ? budgetStates * raw / 2
                                              : canvas::HistoryRing::DefaultByteBudget);
        QRandomGenerator random(7);
        QImage page = noise(size, random);
        std::vector<QImage> states{page};
        ring.RecordLoadedPage(page);
        for (const QString& token : edits.split(' ')) {
            const int times = token.contains('*') ? token.section('*', 1).toInt() : 1;
            const bool record = !token.startsWith('!');
            for (int i = 0; i < times; ++i) {
                edit(page, token.section('*', 0, 0).remove('!'), random);
                if (record) {
                    ring.RecordStep(page, page.size());
                    states.push_back(page.copy());
                }
            }
        }
        QCOMPARE(ring.statesBack(), back);
        if (budgetStates)
            QVERIFY(ring.memoryUsed() <= ring.byteBudget());
        // A state is shown over the page where they overlap; the page keeps its size.
        auto shown = [&](const QImage& state) {
            QImage expected = page.copy();
            for (int y = 0; y < std::min(state.height(), expected.height()); ++y)
                std::memcpy(expected.scanLine(y), state.constScanLine(y),
                            size_t(std::min(state.width(), expected.width())) * 4);
            return expected;
        };
        const int newest = int(states.size()) - 1;
        for (int i = 1; i <= back; ++i) {
            const QImage expected = shown(states[size_t(newest - i)]);
            QVERIFY(ring.StepBack(page));
            QVERIFY2(page == expected, qPrintable(QString::number(i)));
        }
        QVERIFY(!ring.StepBack(page));
        for (int i = back - 1; i >= 0; --i) {
            const QImage expected = shown(states[size_t(newest - i)]);
            QVERIFY(ring.StepForward(page));
            QVERIFY2(page == expected, qPrintable(QString::number(i)));
        }
        QVERIFY(!ring.StepForward(page));
    }

    // A state put in the place of the one on show: the position stays, the states behind stay,
    // the states ahead go as a new state drops them; with nothing held it is the first state.
    void replaceTheStateOnShow() {
        canvas::HistoryRing ring;
        ring.ReplaceStep(state(9));
        QCOMPARE(ring.slotImage(ring.position()), state(9));
        QImage page = state(9);
        for (int n = 1; n <= 3; ++n)
            ring.RecordStep(state(n), state(n).size());
        QVERIFY(ring.StepBack(page));
        const int position = ring.position();
        ring.ReplaceStep(state(7));
        QCOMPARE(ring.position(), position);
        QCOMPARE(ring.slotImage(position), state(7));
        QCOMPARE(ring.statesAhead(), 0);
        QCOMPARE(ring.statesBack(), 2);
        QVERIFY(!ring.StepForward(page));
        QVERIFY(ring.StepBack(page));
        QCOMPARE(page, state(1));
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
        QCOMPARE(ring.slotSize(0), QSize(4, 4)); // an empty history fills its first slot
        const QImage slot = ring.slotImage(0);
        QCOMPARE(slot.copy(0, 0, 4, 3), page.copy(0, 0, 4, 3));
        QCOMPARE(slot.pixel(2, 3), qRgb(255, 255, 255));

        QImage shown(5, 3, QImage::Format_RGB32);
        shown.fill(Qt::black);
        ring.RecordStep(shown, shown.size());
        QVERIFY(ring.StepBack(shown));
        QCOMPARE(shown.copy(0, 0, 4, 3), page.copy(0, 0, 4, 3));
        QCOMPARE(shown.pixel(4, 0), qRgb(0, 0, 0));
    }

    // A state's tile hashes are the page's own, tile by tile, however the state was recorded
    // (read whole, or only inside the rectangle the caller named): two states differ exactly
    // where their hashes do, whatever the edit.
    void tileHashesTellWhatChanged_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hinted");
        for (const char* kind : {"dot", "rect", "swap"})
            for (bool hinted : {false, true})
                QTest::newRow(qPrintable(QString("%1%2").arg(kind, hinted ? ", hinted" : "")))
                    << kind << hinted;
    }
    void tileHashesTellWhatChanged() {
        QFETCH(QString, kind);
        QFETCH(bool, hinted);
        QRandomGenerator random(7);
        const QSize size(200, 130); // edge tiles narrower and lower than 64
        QImage page = noise(size, random);
        canvas::HistoryRing ring;
        ring.RecordStep(page, size);
        const std::vector<quint64> before = ring.tileHashes(0);
        QCOMPARE(before, canvas::HistoryRing::tileHashes(page));
        QCOMPARE(before.size(), size_t(4 * 3));
        for (int round = 0; round < 20; ++round) {
            const QImage old = page;
            edit(page, kind, random);
            QRect changed;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    if (page.pixel(x, y) != old.pixel(x, y))
                        changed |= QRect(x, y, 1, 1);
            const std::vector<quint64> previous = ring.tileHashes(ring.position());
            ring.RecordStep(page, size, hinted ? &changed : nullptr);
            const std::vector<quint64> now = ring.tileHashes(ring.position());
            QCOMPARE(now, canvas::HistoryRing::tileHashes(page));
            for (int t = 0; t < int(now.size()); ++t) {
                const QRect tile(t % 4 * 64, t / 4 * 64, 64, 64);
                const bool differs = old.copy(tile) != page.copy(tile);
                QCOMPARE(now[size_t(t)] != previous[size_t(t)], differs);
            }
        }
        ring.ResetHistory();
        QVERIFY(ring.tileHashes(0).empty());
    }
};
RASKRASKA_TEST(TestHistoryRing)
#include "test_history_ring.moc"
