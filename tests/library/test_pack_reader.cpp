#include "core/error.h"
#include "library/pack_check.h"
#include "library/pack_reader.h"
#include "library/pack_writer.h"
#include "library/page_encoder.h"
#include "pack_fixture.h"
#include "test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace fixture;

// One line per record as the reader saw it: name, bytes copied, and "cut" for a truncated one.
using Records = QStringList;

class TestPackReader : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void writer_round_trip();
    void writer_refuses_names();
    void verify_warns_about_outlines();
    void record_limit_data();
    void record_limit();
};

void TestPackReader::reads_data() {
    QTest::addColumn<QByteArray>("pack");
    QTest::addColumn<Records>("expected");
    QTest::addColumn<QByteArray>("lastData");

    const QByteArray page(5000, 'p'); // more than one copy buffer
    QTest::newRow("empty pack") << QByteArray() << Records{} << QByteArray();
    QTest::newRow("record with no data")
        << record("Пусто.bmp", {}) << Records{"Пусто.bmp 0"} << QByteArray();
    QTest::newRow("two records") << record("Кот.bmp", "abc") + record("Пёс.bmp", page)
                                 << Records{"Кот.bmp 3", "Пёс.bmp 5000"} << page;
    QTest::newRow("cut inside the data")
        << record("Кот.bmp", "abc") + record("Пёс.bmp", page).left(2 + 7 + 4 + 100)
        << Records{"Кот.bmp 3", "Пёс.bmp 100 cut"} << page.left(100);
    QTest::newRow("cut inside the name")
        << le16(10) + QByteArray("abc") << Records{"abc 0 cut"} << QByteArray();
    QTest::newRow("cut inside the data length")
        << record("a.bmp", "x") + le16(1) + "b" + QByteArray(2, '\x01')
        << Records{"a.bmp 1", "b 0 cut"} << QByteArray();
    QTest::newRow("one byte left") << record("a.bmp", "x") + QByteArray(1, '\0')
                                   << Records{"a.bmp 1", " 0 cut"} << QByteArray();
    QTest::newRow("huge declared data length") << le16(5) + "a.bmp" + le32(0xFFFFFFFFu) + "tail"
                                               << Records{"a.bmp 4 cut"} << QByteArray("tail");
    QTest::newRow("huge declared name length")
        << le16(0xFFFF) + QByteArray(20, 'n') << Records{QString(20, 'n') + " 0 cut"}
        << QByteArray();
}

void TestPackReader::reads() {
    QFETCH(QByteArray, pack);
    QFETCH(Records, expected);
    QFETCH(QByteArray, lastData);

    QTemporaryDir dir;
    const QString path = dir.filePath("t.pak");
    write(path, pack);
    library::PackReader reader(path);
    QVERIFY(reader.open());

    Records seen;
    QByteArray data, last;
    library::PackRecord record;
    for (int guard = 0; guard < 100; ++guard) {
        data.clear();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        if (!reader.next(record, &buffer))
            break;
        QCOMPARE(record.dataLength, data.size());
        last = data;
        seen << record.name + ' ' + QString::number(data.size()) + (record.truncated ? " cut" : "");
    }
    QCOMPARE(seen, expected);
    if (!expected.isEmpty())
        QCOMPARE(last, lastData);

    // Skipping the data walks the same records.
    library::PackReader skipper(path);
    QVERIFY(skipper.open());
    int count = 0;
    while (skipper.nextHeader(record) && count < 100)
        ++count;
    QCOMPARE(count, expected.size());
}

void TestPackReader::writer_round_trip() {
    QTemporaryDir dir;
    const QString path = dir.filePath("w.pak");
    const std::vector<library::PackEntry> entries = {
        {"Кот.bmp", "cat"}, {"Ёжик в тумане.bmp", QByteArray(9000, 'z')}, {"Пусто.bmp", {}}};
    library::PackWriter::writeFile(path, entries);
    QCOMPARE(read(path), record("Кот.bmp", "cat") +
                             record("Ёжик в тумане.bmp", QByteArray(9000, 'z')) +
                             record("Пусто.bmp", {}));
}

void TestPackReader::writer_refuses_names() {
    QTemporaryDir dir;
    const QString path = dir.filePath("w.pak");
    write(path, "old pack");
    // A name Windows-1251 cannot hold, and one too long for its 16-bit length.
    for (const QString& name : {QString("猫.bmp"), QString(70000, 'a')}) {
        QVERIFY_THROWS_EXCEPTION(
            core::Error, library::PackWriter::writeFile(path, {{"ok.bmp", "x"}, {name, "y"}}));
        QCOMPARE(read(path), QByteArray("old pack")); // the old pack stays whole
    }
}

// verify warns (and only warns) about a page whose outline is not pure black: dark pixels the
// page loader maps to another colour than black, where a fill runs out. Pages made by
// PageEncoder never draw the warning; a damaged record is a problem, not a warning.
void TestPackReader::verify_warns_about_outlines() {
    auto page = [](QRgb outline) {
        QImage image(20, 15, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y : {3, 11})
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + 2, 16, outline);
        return image;
    };
    auto bmp = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return bytes;
    };
    const QRgb pencil = qRgb(0x70, 0x70, 0x70);
    QTemporaryDir dir;
    const QString path = dir.filePath("w.pak");
    write(path, record("Чёрный.bmp", bmp(page(qRgb(0, 0, 0)))) +
                    record("Почти чёрный.bmp", bmp(page(qRgb(40, 40, 40)))) + // loads as black
                    record("Карандаш.bmp", bmp(page(pencil))) +
                    record("Готовый.bmp", library::PageEncoder::encode(
                                              library::PageEncoder::prepare(page(pencil)))) +
                    record("Сломан.bmp", "not a picture"));
    const library::PackCheckReport report = library::PackCheck::check(path);
    QCOMPARE(report.records, 5);
    QCOMPARE(report.warnings.size(), 1);
    QCOMPARE(report.warnings[0].record, 3);
    QVERIFY(report.warnings[0].text.contains("32")); // the two 16-pixel lines
    QCOMPARE(report.problems.size(), 1);
    QCOMPARE(report.problems[0].record, 5);
}

// A pack of more pages than the limit is refused whole, from a file and from memory, with the
// cut-off and lying lengths counted as the reader walks them.
void TestPackReader::record_limit_data() {
    QTest::addColumn<QByteArray>("pack");
    QTest::addColumn<bool>("opens");
    const int limit = library::PackReader::MaxRecords;
    QByteArray empties;
    for (int i = 0; i < limit; ++i)
        empties += le16(0) + le32(0);
    QTest::newRow("the limit of empty pages") << empties << true;
    QTest::newRow("one page more") << empties + le16(0) + le32(0) << false;
    QTest::newRow("one page more, cut off in its length") << empties + le16(0) + "\1" << false;
    QTest::newRow("one byte more") << empties + QByteArray(1, '\0') << false;
    QTest::newRow("the limit and a length reaching past the end")
        << empties.chopped(4) + le32(0xFFFFFFFFu) << true;
    // Sixty zero bytes inside a name would be ten pages if the name were not skipped.
    QTest::newRow("a name of zero bytes hides no page")
        << empties.chopped(6) + le16(60) + QByteArray(60, '\0') + le32(0) << true;
}

void TestPackReader::record_limit() {
    QFETCH(QByteArray, pack);
    QFETCH(bool, opens);
    QTemporaryDir dir;
    const QString path = dir.filePath("Много.pak");
    write(path, pack);
    library::PackReader file(path);
    QCOMPARE(file.open(), opens);
    QBuffer memory(&pack);
    QVERIFY(memory.open(QIODevice::ReadOnly));
    library::PackReader inMemory(&memory);
    QCOMPARE(inMemory.open(), opens);
    if (!opens) {
        QCOMPARE(file.errorString(), QString("в нём больше 10\u00a0000 страниц"));
        QCOMPARE(inMemory.errorString(), file.errorString());
        return;
    }
    // What opens reads from its first record, as many as were counted.
    library::PackRecord record;
    int records = 0;
    while (file.nextHeader(record))
        ++records;
    QCOMPARE(records, library::PackReader::MaxRecords);
}

RASKRASKA_TEST(TestPackReader)
#include "test_pack_reader.moc"
