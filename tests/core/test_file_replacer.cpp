#include "core/file_replacer.h"
#include "small_disk.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets a file's (or a link's) times to seconds ago.
void age(const QString& path, int seconds) {
    const timespec then{::time(nullptr) - seconds, 0};
    const timespec times[2] = {then, then};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW),
             0);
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

    // The file it replaces lends its permissions; a new file, or a link in the way, gets the
    // usual ones.
    void keepsTheModeOfTheFileItReplaces_data() {
        QTest::addColumn<QString>("before"); // "none", "link" or an octal mode
        QTest::addColumn<int>("after");      // -1: the usual 0666 less the umask
        QTest::newRow("0600 stays 0600") << "600" << 0600;
        QTest::newRow("0640 stays 0640") << "640" << 0640;
        QTest::newRow("0664 stays 0664") << "664" << 0664;
        QTest::newRow("0400 becomes no wider") << "400" << 0400;
        QTest::newRow("a new file") << "none" << -1;
        QTest::newRow("a link to a 0600 file lends nothing") << "link" << -1;
    }
    void keepsTheModeOfTheFileItReplaces() {
        QFETCH(QString, before);
        QFETCH(int, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        const mode_t mask = ::umask(022);
        const auto restore = qScopeGuard([mask] { ::umask(mask); });
        if (before == "link") {
            writeFile(dir.filePath("target"), "target");
            QCOMPARE(::chmod(QFile::encodeName(dir.filePath("target")).constData(), 0600), 0);
            QVERIFY(QFile::link(dir.filePath("target"), path));
        } else if (before != "none") {
            writeFile(path, "old");
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(before.toInt(nullptr, 8))),
                     0);
        }
        QVERIFY(core::FileReplacer::write(path, "new"));
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(modeOf(path), after < 0 ? 0644 : after);
    }

    // What a killed run leaves: "." + the final name + "." + six letters or digits. Only ours,
    // only old ones, only plain files of ours, never through a link.
    void removesOnlyOurOldTemporaryFiles() {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QDir d(dir.path());
        struct Entry {
            const char* name;
            int ageSeconds;
            bool goes;
        };
        const Entry entries[] = {
            {".page-0123456789abcdef0123.png.aB3xYz", 120, true},
            {".config.ini.Q1w2E3", 3600, true},
            {".page-0123456789abcdef0123.png.Rt5Yu6", 10, false}, // a running copy's
            {".config.ini.Q1w2E", 3600, false},                   // five characters
            {".config.ini.Q1w2E3x", 3600, false},                 // seven
            {".config.ini.Q1-2E3", 3600, false},
            {".stat.dat.Q1w2E3", 3600, false}, // not a name we replace here
            {"config.ini", 3600, false},
            {".bashrc", 3600, false},
        };
        for (const Entry& e : entries) {
            writeFile(d.filePath(e.name), "x");
            age(d.filePath(e.name), e.ageSeconds);
        }
        // A link with our name (to a file elsewhere) and a folder with our name stay, and what
        // the link points to is untouched.
        writeFile(elsewhere.filePath("precious"), "keep");
        QVERIFY(QFile::link(elsewhere.filePath("precious"), d.filePath(".config.ini.Lk0000")));
        age(d.filePath(".config.ini.Lk0000"), 3600);
        QVERIFY(d.mkdir(".config.ini.Dr0000"));
        age(d.filePath(".config.ini.Dr0000"), 3600);

        QCOMPARE(core::FileReplacer::removeLeftovers(dir.path(), {"config.ini", "page-*.png"}), 2);
        for (const Entry& e : entries)
            QVERIFY2(QFileInfo::exists(d.filePath(e.name)) != e.goes, e.name);
        QVERIFY(QFileInfo(d.filePath(".config.ini.Lk0000")).isSymLink());
        QVERIFY(QFileInfo(d.filePath(".config.ini.Dr0000")).isDir());
        QCOMPARE(readAll(elsewhere.filePath("precious")), QByteArray("keep"));
    }

    // A folder that is a link is not entered at all; another user's file is left alone.
    void doesNotEnterALinkNorTouchOthersFiles() {
        QTemporaryDir dir;
        const QString real = dir.filePath("real");
        QVERIFY(QDir().mkpath(real));
        const QString name = ".config.ini.aB3xYz";
        writeFile(real + "/" + name, "x");
        age(real + "/" + name, 3600);
        QVERIFY(QFile::link(real, dir.filePath("link")));
        QCOMPARE(core::FileReplacer::removeLeftovers(dir.filePath("link"), {"config.ini"}), 0);
        QCOMPARE(core::FileReplacer::removeLeftovers(dir.filePath("link/"), {"config.ini"}), 0);
        QVERIFY(QFileInfo::exists(real + "/" + name));
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QCOMPARE(::lchown(QFile::encodeName(real + "/" + name).constData(), 65534, 65534), 0);
        QCOMPARE(core::FileReplacer::removeLeftovers(real, {"config.ini"}), 0);
        QVERIFY(QFileInfo::exists(real + "/" + name));
    }
};
RASKRASKA_TEST(TestFileReplacer)
#include "test_file_replacer.moc"
