/*
 * Checks how core::readRegularFile answers for different things found at a path. Each row names a
 * kind of object, a byte cap and the expected status; the test builds that object in a fresh
 * temporary folder, reads it once, and compares both status and bytes.
 */
#include "core/regular_file.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using core::FileBytes;

class TestRegularFile : public QObject {
    Q_OBJECT
private slots:
    // Only a regular file, and only up to the cap; a pipe with no writer must not block.
    void readsOnlyCappedRegularFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<int>("status");
        QTest::newRow("file under the cap") << "file" << qint64(10) << int(FileBytes::Ok);
        // The cap is inclusive: the file holds 5 bytes, so a cap of 5 passes and 4 is too large.
        QTest::newRow("file at the cap") << "file" << qint64(5) << int(FileBytes::Ok);
        QTest::newRow("file over the cap") << "file" << qint64(4) << int(FileBytes::TooLarge);
        // An empty file is a success with no bytes, so only the status tells it from a failure.
        QTest::newRow("empty file") << "empty" << qint64(4) << int(FileBytes::Ok);
        QTest::newRow("symlink to a file") << "link" << qint64(10) << int(FileBytes::Ok);
        QTest::newRow("folder") << "folder" << qint64(10) << int(FileBytes::NotRegular);
        QTest::newRow("pipe") << "pipe" << qint64(10) << int(FileBytes::NotRegular);
        // /dev/zero never reaches an end, so it has to be refused by its type.
        QTest::newRow("device") << "device" << qint64(10) << int(FileBytes::NotRegular);
        QTest::newRow("missing") << "missing" << qint64(10) << int(FileBytes::Missing);
    }
    void readsOnlyCappedRegularFiles() {
        QFETCH(QString, kind);
        QFETCH(qint64, cap);
        QFETCH(int, status);
        QTemporaryDir dir;
        // Written for every kind, though only "file", "empty" and "link" lead to it.
        const QString file = dir.filePath("a.jpg");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kind == "empty" ? "" : "12345");
        f.close();
        // The link, folder or pipe is made under this name. For "missing" no branch below creates
        // it, so the path stays absent.
        QString path = dir.filePath("b.jpg");
        if (kind == "file" || kind == "empty")
            path = file;
        else if (kind == "link")
            QVERIFY(QFile::link(file, path));
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "device")
            path = "/dev/zero";

        const FileBytes read = core::readRegularFile(path, cap);
        QCOMPARE(int(read.status), status);
        // Any other status must come with no bytes at all, so a file over the cap doesn't hand
        // back its first part.
        if (status == FileBytes::Ok)
            QCOMPARE(read.bytes, kind == "empty" ? QByteArray() : QByteArray("12345"));
        else
            QVERIFY(read.bytes.isEmpty());
    }
};
RASKRASKA_TEST(TestRegularFile)
#include "test_regular_file.moc"
