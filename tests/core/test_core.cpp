#include "core/cp1251.h"
#include "core/random_source.h"
#include "core/vocabulary.h"
#include "test_registry.h"

#include <QTest>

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
        r.reseedFromClock();
        QCOMPARE(r.below(1000000), a);
        r.clearFixedSeed();
    }
};
RASKRASKA_TEST(TestCore)
#include "test_core.moc"
