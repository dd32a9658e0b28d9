#include "core/file_replacer.h"
#include "small_disk.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

int modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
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

    // A replaced file keeps its permissions; a new file gets the usual ones less the umask; a
    // link at the name is replaced, and neither the file it points to nor that file's mode is
    // touched.
    void keepsTheModeOfTheFileItReplaces() {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        const mode_t mask = ::umask(022);
        QVERIFY(core::FileReplacer::write(path, "first"));
        QCOMPARE(modeOf(path), 0644);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        QVERIFY(core::FileReplacer::write(path, "second"));
        QCOMPARE(modeOf(path), 0600);

        const QString outside = dir.filePath("outside");
        QVERIFY(core::FileReplacer::write(outside, "not ours"));
        QVERIFY(::chmod(QFile::encodeName(outside).constData(), 0400) == 0);
        const QString link = dir.filePath("link");
        QVERIFY(QFile::link(outside, link));
        QVERIFY(core::FileReplacer::write(link, "ours"));
        ::umask(mask);
        QVERIFY(!QFileInfo(link).isSymLink());
        QCOMPARE(readAll(link), QByteArray("ours"));
        QCOMPARE(modeOf(link), 0644);
        QCOMPARE(readAll(outside), QByteArray("not ours"));
        QCOMPARE(modeOf(outside), 0400);
    }
};
RASKRASKA_TEST(TestFileReplacer)
#include "test_file_replacer.moc"
