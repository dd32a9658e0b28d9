#include "core/file_replacer.h"
#include "small_disk.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestFileReplacer : public QObject {
    Q_OBJECT
private slots:
    // A write that does not fit leaves the old file whole and no temporary file behind: a small
    // file (which a buffered writer would hold until the rename) and one larger than the disk.
    void fullDiskKeepsTheOldFile_data() {
        QTest::addColumn<int>("newSize");
        QTest::addColumn<bool>("fillFirst");
        QTest::newRow("60 bytes on a full disk") << 60 << true;
        QTest::newRow("larger than the disk") << 40000 << false;
    }
    void fullDiskKeepsTheOldFile() {
        QFETCH(int, newSize);
        QFETCH(bool, fillFirst);
        SmallDisk disk(16);
        if (!disk.ok())
            QSKIP(SmallDisk::skipReason());
        const QString path = disk.filePath("config.ini");
        QVERIFY(core::FileReplacer::write(path, "old settings"));
        if (fillFirst)
            disk.fill();
        QString reason, detail;
        QVERIFY(!core::FileReplacer::write(path, QByteArray(newSize, 'n'), &reason, &detail));
        QCOMPARE(readAll(path), QByteArray("old settings"));
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                 fillFirst ? QStringList({".filler", "config.ini"}) : QStringList{"config.ini"});
        QCOMPARE(reason, QString("на диске не хватает места"));
        QCOMPARE(detail, QString::fromLocal8Bit(strerror(ENOSPC)));
    }

    // The same writer through its device, as the unpacker streams a page: the failed write is
    // seen by the caller at once, and commit() refuses it too.
    void aFailedStreamedWriteIsNotCommitted() {
        SmallDisk disk(16);
        if (!disk.ok())
            QSKIP(SmallDisk::skipReason());
        core::FileReplacer file(disk.filePath("page.bmp"));
        QVERIFY(file.open());
        const QByteArray block(4096, 'p');
        bool allWritten = true;
        for (int i = 0; i < 5; ++i)
            allWritten = file.device().write(block) == block.size() && allWritten;
        QVERIFY(!allWritten);
        QVERIFY(!file.commit());
        QVERIFY(QDir(disk.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
};
RASKRASKA_TEST(TestFileReplacer)
#include "test_file_replacer.moc"
