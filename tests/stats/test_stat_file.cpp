// "stat.dat" on a real disk: the first record, appends after the last whole record, places that
// refuse the record (read-only, a folder, a link, a full disk) without harm to earlier records.
#include "core/regular_file.h"
#include "stats/stat_file.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using stats::StatFile;
using stats::StatRecord;

namespace {

// A pipe must not block the test: only a regular file is read.
QByteArray readAll(const QString& path) {
    return core::readRegularFile(path, 1 << 20).bytes;
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray records(int count) {
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += stats::encodeRecord({i, "01.01.2026", "Красный", "Кот"});
    return bytes;
}

// A file or folder that refuses writes for the life of the object. Root ignores permission
// bits, so it is made immutable instead.
struct Locked {
    QString path;
    bool ok = false;
    explicit Locked(QString p)
        : path(std::move(p)) {
        if (geteuid() == 0)
            ok = QProcess::execute("chattr", {"+i", path}) == 0;
        else
            ok = ::chmod(QFile::encodeName(path).constData(), 0555) == 0;
    }
    ~Locked() {
        if (geteuid() == 0)
            QProcess::execute("chattr", {"-i", path});
        else
            ::chmod(QFile::encodeName(path).constData(), 0755);
    }
};

// A small file system of its own that the test can fill: tmpfs, mounted by root.
struct SmallDisk {
    QTemporaryDir dir;
    bool mounted = false;
    SmallDisk() {
        mounted =
            geteuid() == 0 && QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k,mode=0755",
                                                          "tmpfs", dir.path()}) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            QProcess::execute("umount", {dir.path()});
    }
    // Fills every free block.
    void fill() const {
        QFile filler(dir.filePath("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    void release() const { QFile::remove(dir.filePath("filler")); }
};

} // namespace

class TestStatFile : public QObject {
    Q_OBJECT
private slots:
    void firstRunCreatesTheFile() {
        QTemporaryDir dir;
        const StatFile file(dir.filePath("stat.dat"));
        QCOMPARE(int(file.load().status), int(StatFile::Loaded::Missing));
        const StatRecord record{7, "15.12.2026", "Белый", "Кот"};
        QVERIFY(file.append(record));
        QCOMPARE(QFileInfo(file.path()).size(), 68);
        const StatFile::Loaded loaded = file.load();
        QCOMPARE(int(loaded.status), int(StatFile::Loaded::Ok));
        QCOMPARE(loaded.records.size(), std::size_t(1));
        QCOMPARE(loaded.records[0], record);
    }

    // The new record starts at the last whole record: an incomplete tail left by a crash is
    // written over, the whole records before it are not touched.
    void appendsAfterTheLastWholeRecord_data() {
        QTest::addColumn<int>("tail");
        QTest::newRow("no tail") << 0;
        QTest::newRow("tail of 1") << 1;
        QTest::newRow("tail of 30") << 30;
        QTest::newRow("tail of 67") << 67;
    }
    void appendsAfterTheLastWholeRecord() {
        QFETCH(int, tail);
        QTemporaryDir dir;
        const StatFile file(dir.filePath("stat.dat"));
        const QByteArray earlier = records(2);
        writeAll(file.path(), earlier + QByteArray(tail, '\xEE'));
        QCOMPARE(file.load().records.size(), std::size_t(2));
        QVERIFY(file.append({3, "02.01.2026", {}, {}}));
        const QByteArray now = readAll(file.path());
        QCOMPARE(now.size(), 3 * 68);
        QVERIFY(now.startsWith(earlier));
        QCOMPARE(stats::decodeRecord(now.sliced(2 * 68)).Clicks, 3);
    }

    // Every place that refuses the record says why, and leaves what is there as it was.
    void refusedPlaces_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("read-only folder") << "read-only folder";
        QTest::newRow("read-only file") << "read-only file";
        QTest::newRow("a folder of that name") << "folder";
        QTest::newRow("a link to another file") << "link";
        QTest::newRow("a pipe") << "pipe";
    }
    void refusedPlaces() {
        QFETCH(QString, place);
        QTemporaryDir dir;
        const QString path = dir.filePath("stat.dat");
        const QString other = dir.filePath("other.dat");
        writeAll(other, records(1));
        std::unique_ptr<Locked> locked;
        if (place == "read-only folder") {
            locked = std::make_unique<Locked>(dir.path());
        } else if (place == "read-only file") {
            writeAll(path, records(2));
            locked = std::make_unique<Locked>(path);
        } else if (place == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (place == "link") {
            QVERIFY(QFile::link(other, path));
        } else if (place == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        if (locked && !locked->ok)
            QSKIP("this machine cannot make a file or folder read-only");
        const QByteArray before = readAll(path);

        QString reason;
        QVERIFY(!StatFile(path).append({9, "03.01.2026", {}, {}}, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(readAll(path), before);
        QCOMPARE(readAll(other), records(1));
        if (place == "read-only folder")
            QVERIFY(!QFileInfo::exists(path));
        if (place == "folder" || place == "pipe")
            QCOMPARE(int(StatFile(path).load().status), int(StatFile::Loaded::CannotOpen));
    }

    // Another copy of the program writing at the same moment would find the same end: the
    // append waits for it, and gives up (telling why) rather than write over its record.
    void anotherWriterIsWaitedFor() {
        QTemporaryDir dir;
        const StatFile file(dir.filePath("stat.dat"));
        writeAll(file.path(), records(1));
        const int other = ::open(QFile::encodeName(file.path()).constData(), O_RDWR);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX), 0);
        QString reason;
        QVERIFY(!file.append({2, {}, {}, {}}, &reason));
        QCOMPARE(reason, QString("файл занят другой копией программы"));
        ::close(other);
        QVERIFY(file.append({2, {}, {}, {}}));
        QCOMPARE(file.load().records.size(), std::size_t(2));
    }

    // The disk fills in the middle of the record: the part that was written is cut off again,
    // the earlier records stay, and the next run with room appends normally.
    void fullDisk() {
        SmallDisk disk;
        if (!disk.mounted)
            QSKIP("a small tmpfs cannot be mounted here (needs root and mount rights)");
        const StatFile file(disk.dir.filePath("stat.dat"));
        // 60 records end 16 bytes short of a 4096-byte block: the next one needs a new block.
        const QByteArray earlier = records(60);
        writeAll(file.path(), earlier);
        disk.fill();

        QString reason;
        QVERIFY(!file.append({61, "04.01.2026", {}, {}}, &reason));
        QCOMPARE(reason, QString("на диске нет места"));
        QCOMPARE(readAll(file.path()), earlier);

        disk.release();
        QVERIFY(file.append({61, "04.01.2026", {}, {}}));
        const StatFile::Loaded loaded = file.load();
        QCOMPARE(loaded.records.size(), std::size_t(61));
        QCOMPARE(loaded.records.back().Clicks, 61);
    }
};
RASKRASKA_TEST(TestStatFile)
#include "test_stat_file.moc"
