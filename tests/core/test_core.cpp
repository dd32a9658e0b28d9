/*
 * Checks the text encoding, colour and random number helpers by feeding them fixed values and
 * comparing the results. The random tests share the generator that instance() returns, so they pin
 * a seed before drawing and clear it when done. Pinning the same seed again restarts the sequence,
 * which lets two runs be compared.
 */
#include "core/cp1251.h"
#include "core/random_source.h"
#include "core/vocabulary.h"
#include "test_registry.h"

#include <QTest>
#include <algorithm>
#include <vector>

class TestCore : public QObject {
    Q_OBJECT
private slots:
    void cp1251RoundTrip() {
        const QString text = QStringLiteral("Настройки Ёё №");
        const QByteArray bytes = core::toCp1251(text);
        QCOMPARE(bytes.size(), text.size());      // one byte a character
        QCOMPARE(quint8(bytes[0]), quint8(0xCD)); // "Н"
        QCOMPARE(core::fromCp1251(bytes), text);
    }
    void colourLayout() {
        // 0x00BBGGRR: blue is the high byte, as the statistics store it
        QCOMPARE(core::toQRgb(0xFF0000), qRgb(0, 0, 255));
        QCOMPARE(core::fromQRgb(qRgb(255, 128, 0)), core::TColor(0x0080FF));
    }
    void fixedSeedSurvivesClockReseed() {
        auto& r = core::RandomSource::instance();
        r.setFixedSeed(7);
        const int a = r.below(1000000);
        r.setFixedSeed(7);
        // The reseed sits between pinning the seed and drawing: had the clock replaced the pinned
        // seed, the next draw would almost surely differ from a.
        r.reseedFromClock();
        QCOMPARE(r.below(1000000), a);
        r.clearFixedSeed();
    }

    void fillBelow_data() {
        QTest::addColumn<quint32>("bound");
        QTest::newRow("1: all zeros") << 1u;
        QTest::newRow("2") << 2u;
        QTest::newRow("13: eight values a draw") << 13u;
        QTest::newRow("17: four values a draw") << 17u;
        QTest::newRow("1000") << 1000u;
        QTest::newRow("1025: two values a draw") << 1025u;
        QTest::newRow("2^31 + 1: rejects almost half the draws") << 0x80000001u;
        QTest::newRow("2^32 - 2") << 0xFFFFFFFEu;
    }
    void fillBelow() {
        QFETCH(quint32, bound);
        auto& r = core::RandomSource::instance();
        r.setFixedSeed(11);
        std::vector<std::uint32_t> values(30001); // odd: the last draw is not used up
        r.fillBelow(values, bound);
        r.setFixedSeed(11);
        std::vector<std::uint32_t> again(values.size());
        r.fillBelow(again, bound);
        // Cleared ahead of the checks, because a failing QVERIFY returns at once and would leave
        // the seed pinned.
        r.clearFixedSeed();
        QVERIFY(values == again);
        // Each value (or each tenth of a large range) comes up about equally often.
        const std::uint64_t buckets = bound <= 32 ? bound : 10;
        std::vector<int> count(buckets);
        for (std::uint32_t v : values) {
            QVERIFY(v < bound);
            // The check above keeps the index below buckets: with bound 1000 and 10 buckets, 999
            // gives 9990 / 1000 = 9. The product needs 64 bits, since ten times a value near 2^32
            // overflows 32.
            ++count[std::uint64_t(v) * buckets / bound];
        }
        const double expected = double(values.size()) / buckets;
        for (int c : count)
            QVERIFY2(c > 0.9 * expected && c < 1.1 * expected,
                     qPrintable(QString("%1 against %2").arg(c).arg(expected)));
    }
};
RASKRASKA_TEST(TestCore)
#include "test_core.moc"
