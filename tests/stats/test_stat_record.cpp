// The 68-byte record of a run: its exact bytes, the 20-character cut of its texts, and damaged
// records read as far as they can be.
#include "stats/stat_record.h"
#include "test_registry.h"

#include <QTest>

using stats::StatRecord;

namespace {

// A short string by hand: the length byte, the text's bytes, zeros up to 21 bytes.
QByteArray shortString(const QByteArray& hex) {
    QByteArray s = QByteArray::fromHex(hex);
    s.prepend(char(s.size()));
    return s.leftJustified(21, '\0');
}

} // namespace

class TestStatRecord : public QObject {
    Q_OBJECT
private slots:
    void goldenRecord() {
        QByteArray golden = QByteArray::fromHex("d2040000"); // 1234, little-endian
        golden += shortString("31352e31322e32303236");       // "15.12.2026"
        golden += shortString("caf0e0f1edfbe9");             // "Красный"
        // "Зайчик на зеленой лужайке" (25 characters) is kept as its first 20.
        golden += shortString("c7e0e9f7e8ea20ede020e7e5ebe5edeee920ebf3");
        golden += '\0'; // padding
        QCOMPARE(golden.size(), 68);

        const StatRecord record{1234, "15.12.2026", "Красный", "Зайчик на зеленой лужайке"};
        QCOMPARE(stats::encodeRecord(record).toHex(), golden.toHex());
        const StatRecord back = stats::decodeRecord(golden);
        QCOMPARE(back.Clicks, 1234);
        QCOMPARE(back.Date, QString("15.12.2026"));
        QCOMPARE(back.FavouriteColour, QString("Красный"));
        QCOMPARE(back.FavouritePage, QString("Зайчик на зеленой лу"));
    }

    void storedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("20 characters whole") << "Веселые котята игра1"
                                             << "Веселые котята игра1";
        QTest::newRow("25 cut to 20") << "Зайчик на зеленой лужайке"
                                      << "Зайчик на зеленой лу";
        // One '?' for each character the code page lacks, so the count stays right.
        QTest::newRow("outside the code page")
            << QString::fromUtf8("\xF0\x9F\x98\x80 кот \xE4\xB8\xAD.bmp") << "? кот ?.bmp";
        QTest::newRow("cut inside a pair")
            << QString("А").repeated(19) + QString::fromUtf8("\xF0\x9F\x98\x80") + "Б"
            << QString("А").repeated(19) + "?";
    }
    void storedText() {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(stats::shortStringText(text), stored);
        const QByteArray bytes = stats::encodeRecord({0, {}, {}, text});
        QCOMPARE(int(bytes[46]), stored.size());
        QCOMPARE(stats::decodeRecord(bytes).FavouritePage, stored);
    }

    // A damaged file shows what can be shown: lengths over 20 read as 20, bytes that are no
    // printable character as '?', an incomplete tail not at all.
    void damagedRecords() {
        QByteArray record = stats::encodeRecord({-5, "01.02.2025", "Синий", "Кот"});
        record[4] = char(0xFF);                                   // date length 255
        record.replace(25, 4, QByteArray("\x04\x98\x00\x41", 4)); // colour: 0x98, NUL, "A"
        const StatRecord read = stats::decodeRecord(record);
        QCOMPARE(read.Clicks, -5);
        QCOMPARE(read.Date.size(), 20);
        QVERIFY(read.Date.startsWith("01.02.2025"));
        QCOMPARE(read.FavouriteColour, QString("??Aи")); // "Синий" had 'и' at its fourth byte
        QCOMPARE(read.FavouritePage, QString("Кот"));

        QByteArray file = stats::encodeRecord({1, {}, {}, {}}) + record + QByteArray(30, '\xEE');
        const std::vector<StatRecord> records = stats::decodeRecords(file);
        QCOMPARE(records.size(), std::size_t(2));
        QCOMPARE(records[0].Clicks, 1);
        QCOMPARE(records[1], read);
        QVERIFY(stats::decodeRecords(QByteArray(67, '\x7F')).empty());
    }
};
RASKRASKA_TEST(TestStatRecord)
#include "test_stat_record.moc"
