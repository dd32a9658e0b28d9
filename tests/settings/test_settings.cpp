/*
 * Checks that a settings file reads as the values it holds, or as the defaults where it cannot be
 * used, and that writing it back gives a fixed layout in Windows-1251. Tests put raw bytes in
 * place as config.ini, read them through SettingsFile, then often write and inspect the bytes on
 * disk, so reader and writer are not only checked against each other. Files live in a temporary
 * folder or on a small disk made by the test itself, so tests share no state and may run in any
 * order. Cases that need a locked folder, an unreadable file or a full disk are skipped where the
 * machine cannot provide them.
 */
#include "core/cp1251.h"
#include "read_only_folder.h"
#include "settings/settings_file.h"
#include "small_disk.h"
#include "test_registry.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Replaces whatever the file held, since WriteOnly truncates, and closes it on return, so a reader
// opened next sees all the bytes. A failed QVERIFY here marks the test as failed but leaves only
// this helper: the caller runs on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void writeCp1251(const QString& path, const QString& text) {
    writeBytes(path, core::toCp1251(text));
}

} // namespace

// Qt Test runs the private slots. A slot ending in _data fills a table, and the slot of the same
// name without the ending runs once per row, so the column names and types must match in both.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    // The rows together pin the defaults: baby tab on, mouse guard off, full screen on, sound off
    // on.
    void read_data() {
        QTest::addColumn<QString>("content"); // empty: no file at all
        QTest::addColumn<bool>("babyTab");
        QTest::addColumn<bool>("mouseGuard");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("soundOff");
        const QString all = "[Настройки]\nИнтерфейс=%1\nМышка=%2\nЭкран=%3\nЗвук=%4\n";
        QTest::newRow("no file") << QString() << true << false << true << true;
        // One blank rather than an empty string, because read() takes an empty string to mean that
        // no file is made.
        QTest::newRow("empty file") << QString(" ") << true << false << true << true;
        QTest::newRow("all valid")
            << all.arg("Детский", "1", "0", "0") << false << true << false << false;
        QTest::newRow("other tab value")
            << all.arg("Взрослый", "0", "1", "1") << false << false << true << true;
        // The value is compared with its case: "малыш" gives false although "Малыш" gives true. A
        // value that is present but unknown therefore differs from a missing key, which gives the
        // default, true.
        QTest::newRow("tab value is exact")
            << all.arg("малыш", "0", "1", "1") << false << false << true << true;
        QTest::newRow("non-zero is true")
            << all.arg("Малыш", "7", "-2", "1") << true << true << true << true;
        // "да" and "x1" are not numbers, so the mouse guard falls back to false and full screen to
        // true, while the sound's 0 on the next line still counts.
        QTest::newRow("damaged values fall back one by one")
            << all.arg("Малыш", "да", "x1", "0") << true << false << true << false;
        QTest::newRow("interface missing")
            << QString("[Настройки]\nМышка=1\n") << true << true << true << true;
        QTest::newRow("mouse missing")
            << QString("[Настройки]\nЭкран=0\nЗвук=0\n") << true << false << false << false;
        // A key with nothing after its equals sign counts as missing; the row below does the same
        // with no equals sign at all.
        QTest::newRow("screen missing")
            << QString("[Настройки]\nЭкран=\n") << true << false << true << true;
        QTest::newRow("sound missing")
            << QString("[Настройки]\nЗвук\n") << true << false << true << true;
        QTest::newRow("keys of another section are not ours")
            << QString("[Другое]\nИнтерфейс=Детский\nЗвук=0\n") << true << false << true << true;
        QTest::newRow("windows line ends")
            << QString("[Настройки]\r\nЗвук=0\r\n") << true << false << true << false;
    }
    void read() {
        QFETCH(QString, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        if (!content.isEmpty())
            writeCp1251(path, content);
        const settings::SettingsReadResult r = settings::SettingsFile(path).read();
        // A missing file is not a failure: the "no file" row must pass here as well.
        QVERIFY(!r.failed);
        QTEST(r.settings.babyTab, "babyTab");
        QTEST(r.settings.mouseGuard, "mouseGuard");
        QTEST(r.settings.fullScreen, "fullScreen");
        QTEST(r.settings.soundOff, "soundOff");
    }

    // What cannot be read reads as the defaults: a folder in the file's place, a file without
    // read permission, a file too large to be ours. Only a file of the parent's is theirs to be
    // told about (and kept aside): a folder, a pipe or a link in its place is nobody's file.
    void unreadableFileReadsAsTheDefaults_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("told");
        QTest::newRow("folder") << "folder"
                                << "";
        QTest::newRow("no permission") << "unreadable"
                                       << "его нельзя прочитать";
        QTest::newRow("huge") << "huge"
                              << "он больше 16 КБ";
        QTest::newRow("pipe with no writer") << "pipe"
                                             << "";
        // Reading the device to its end would never finish, so a reader that follows the link
        // without a limit hangs the test instead of failing it.
        QTest::newRow("link to an endless device") << "zero"
                                                   << "";
    }
    void unreadableFileReadsAsTheDefaults() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "pipe") {
            // A plain blocking open of a pipe for reading waits until a writer comes, and none
            // does here. The reader has to turn the pipe down without waiting.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            // Both values are the opposite of their defaults, so a reader that used even the start
            // of a refused file would be noticed below. The 70000 blanks take the huge file past
            // the 16 KB its message names; the unreadable one gets none.
            writeCp1251(path, "[Настройки]\nЗвук=0\nЭкран=0\n" +
                                  QString(kind == "huge" ? 70000 : 0, ' '));
            if (kind == "unreadable") {
                if (geteuid() == 0)
                    QSKIP("root reads every file");
                // Only the owner's write bit is left. The temporary folder can still be cleaned
                // up, as removing a file depends on the folder's permissions and not on the
                // file's.
                QFile::setPermissions(path, QFile::WriteOwner);
            }
        }
        const settings::SettingsReadResult r = settings::SettingsFile(path).read();
        QVERIFY(!r.failed);
        QVERIFY(r.settings.babyTab && !r.settings.mouseGuard);
        QVERIFY(r.settings.fullScreen && r.settings.soundOff);
        QTEST(r.unreadable, "told");
    }

    // A file a text editor saved in UTF-8 (with Windows' or Unix' line ends, with or without a
    // byte order mark) or in UTF-16 reads as written; the file is written back in Windows-1251,
    // its lines in their order as ever.
    void readsUnicodeAsWritten_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Every value differs from its default, so a file decoded wrongly cannot pass by falling
        // back. The address has Cyrillic letters to show that values are decoded too, not only the
        // names of keys.
        const QString text = "[Настройки]\r\nИнтерфейс=Детский\r\nМышка=1\r\nЭкран=0\r\nЗвук=0\r\n"
                             "SiteAddress=http://сайт.example:8080\r\nCheckVersion=0\r\n";
        QString lf = text;
        lf.remove('\r');
        QTest::newRow("UTF-8, CRLF") << text.toUtf8();
        QTest::newRow("UTF-8, LF") << lf.toUtf8();
        QTest::newRow("UTF-8 with its mark") << "\xEF\xBB\xBF" + text.toUtf8();
        // The encoder puts the byte order mark before its first output. Its call yields a lazy
        // result, so the row wraps it in a QByteArray to encode it and to match the column's type.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        QTest::newRow("UTF-16 with its mark") << QByteArray(utf16(lf));
        // These bytes are not valid UTF-8: "Н" is 0xCD, which would need a continuation byte after
        // it, and "а" is 0xE0.
        QTest::newRow("Windows-1251, LF") << core::toCp1251(lf);
    }
    void readsUnicodeAsWritten() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        writeBytes(path, bytes);
        const settings::SettingsReadResult r = settings::SettingsFile(path).read();
        QVERIFY(!r.failed);
        QCOMPARE(r.unreadable, QString());
        const settings::Values& v = r.settings;
        QVERIFY(!v.babyTab && v.mouseGuard && !v.fullScreen && !v.soundOff && !v.checkVersion);
        QCOMPARE(v.siteAddress, QString("http://сайт.example:8080"));
        // The values go back unchanged, so whichever encoding and line ends the row came with, the
        // same Windows-1251 bytes with CRLF are expected.
        QVERIFY(settings::SettingsFile(path).write(v));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        // Only the section line and its four keys are sure to stand at the start. Other keys come
        // between them and the address, hence the looser contains() below.
        QVERIFY(written.startsWith(core::toCp1251(
            "[Настройки]\r\nИнтерфейс=Детский\r\nМышка=1\r\nЭкран=0\r\nЗвук=0\r\n")));
        QVERIFY(written.contains(core::toCp1251("SiteAddress=http://сайт.example:8080\r\n")));
        QVERIFY(written.contains("CheckVersion=0\r\n"));
    }

    // A file that is no settings file of ours (garbage, a text without the section, a section of
    // another name) is told and can be kept aside, under the first free name: its bytes whole,
    // the settings' own name free to be written again. Nothing to read is no such file.
    void whatCannotBeReadIsToldAndKeptAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("told");
        const QString noSection = "в нём нет раздела [Настройки]";
        QByteArray garbage;
        // 251 is prime and does not divide 7919, so the bytes run through all values from 0 to 250
        // before repeating: 0, 138, 25 and so on. Zero bytes and line ends are among them, and
        // each run gets the same garbage.
        for (int i = 0; i < 3000; ++i)
            garbage += char((i * 7919) % 251);
        QTest::newRow("garbage") << garbage << noSection;
        QTest::newRow("keys without the section") << QByteArray("Звук=0\n") << noSection;
        // One letter away from the real section name, so a near match must not be accepted.
        QTest::newRow("another section") << core::toCp1251("[Настройка]\nЗвук=0\n") << noSection;
        QTest::newRow("nothing") << QByteArray() << "";
        // The key stands behind a semicolon and is a comment. It must not count as a key outside
        // the section, which would be told as in the rows above.
        QTest::newRow("blanks and comments") << QByteArray("\r\n ; Звук=0\n\n") << "";
        // The section's name is found whatever its case, unlike the tab's value, and a section
        // without keys is still a settings file.
        QTest::newRow("the section, empty") << core::toCp1251("[настройки]\n") << "";
    }
    void whatCannotBeReadIsToldAndKeptAside() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        const auto put = [&](const QByteArray& b) { writeBytes(path, b); };
        put(bytes);
        const settings::SettingsFile file(path);
        const settings::SettingsReadResult r = file.read();
        QCOMPARE(r.unreadable, told);
        QVERIFY(!r.failed && r.settings.fullScreen && r.settings.soundOff); // the defaults
        // Rows with nothing to tell end here; the rest is about files worth keeping aside.
        if (told.isEmpty())
            return;
        // The file is moved, not copied: the new path is returned and the old name is free, which
        // lets put() below create a second file there.
        QCOMPARE(file.keepAside(), dir.filePath("config.ini.bad"));
        QVERIFY(!QFileInfo::exists(path));
        const auto bytesOf = [](const QString& p) {
            QFile f(p);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(bytesOf(dir.filePath("config.ini.bad")), bytes);
        // The first name is taken now, so the next one tried is ".bad2"; there is no ".bad1".
        put("second");
        QCOMPARE(file.keepAside(), dir.filePath("config.ini.bad2"));
        QCOMPARE(bytesOf(dir.filePath("config.ini.bad")), bytes); // the first one stays
        QCOMPARE(bytesOf(dir.filePath("config.ini.bad2")), QByteArray("second"));

        // A folder that takes no new names: it stays where it is, and says why.
        put(bytes);
        // The file has to be put back before this, as the locked folder would refuse it. Being
        // declared after dir, the lock is destroyed first, and the temporary folder can then be
        // removed.
        ReadOnlyFolder locked(dir.path());
        if (!locked.ok())
            QSKIP("this machine cannot make a folder read-only");
        QString reason;
        // Failure is an empty path with the reason filled in. The file must still be under its own
        // name with its bytes whole.
        QCOMPARE(file.keepAside(&reason), QString());
        QVERIFY(!reason.isEmpty());
        QCOMPARE(bytesOf(path), bytes);
    }

    void writesExactlyFiveLinesInCp1251() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        // Another section and an unknown key, to show that a write starts the file afresh and does
        // not merge into what was there.
        writeCp1251(path, "[Мое]\nключ=1\n[Настройки]\nЛишний=5\n");
        settings::Values s;
        s.babyTab = false;
        s.mouseGuard = true;
        s.fullScreen = false;
        s.soundOff = true;
        QVERIFY(settings::SettingsFile(path).write(s));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QByteArray five =
            core::toCp1251("[Настройки]\r\nИнтерфейс=Детский\r\nМышка=1\r\nЭкран=0\r\nЗвук=1\r\n");
        QCOMPARE(bytes.left(five.size()), five); // the program's own keys follow
        QVERIFY(!bytes.contains(core::toCp1251("Лишний")));
        // Index 1 is the letter after the bracket. In UTF-8 it would be 0xD0, the first of two
        // bytes.
        QCOMPARE(quint8(bytes[1]), quint8(0xCD)); // "Н" in Windows-1251, one byte
        const settings::Values back = settings::SettingsFile(path).read().settings;
        QVERIFY(!back.babyTab && back.mouseGuard && !back.fullScreen && back.soundOff);
    }

    // The web site's keys, kept in their own lines after the five and the parent's choices.
    void siteKeysFollowTheFiveLines() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        writeCp1251(path, "[Настройки]\nSiteAddress=http://127.0.0.1:8080\nUploadNotice=1\n");
        settings::Values s = settings::SettingsFile(path).read().settings;
        QCOMPARE(s.siteAddress, QString("http://127.0.0.1:8080"));
        QVERIFY(s.downloadAddress.isEmpty() && s.uploadNoticeShown);
        // If the line break were written as it is, the tail would become a line of its own and
        // change the sound setting. The break is dropped and the two parts are joined, as lines[9]
        // shows.
        s.downloadAddress = "https://example.net/new.deb\r\nЗвук=0"; // one line, whatever comes
        QVERIFY(settings::SettingsFile(path).write(s));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Splitting at the line feed leaves the carriage return on each line, and the final line
        // feed gives an empty sixteenth piece. Indexes 0 to 4 are the section and its four keys, 5
        // to 7 the picture, album and gap keys, and the site's keys start at 8.
        QCOMPARE(lines.size(), 16); // fifteen lines and the empty rest
        QCOMPARE(lines[8], QByteArray("SiteAddress=http://127.0.0.1:8080\r"));
        QCOMPARE(lines[9], QByteArray("DownloadAddress=https://example.net/new.deb" +
                                      core::toCp1251("Звук=0") + "\r"));
        QCOMPARE(lines[10], QByteArray("UploadNotice=1\r"));
        // This key and CheckVersion were not in the file that was read, so they are written with
        // their default, 1. Empty texts keep their lines too, as the last two show.
        QCOMPARE(lines[11], QByteArray("KeepOutlines=1\r"));
        QCOMPARE(lines[12], QByteArray("CheckVersion=1\r"));
        QCOMPARE(lines[13], QByteArray("VersionChecked=\r"));
        QCOMPARE(lines[14], QByteArray("VersionSite=\r"));
        s.versionChecked = "2026-03-01T10:00:00Z";
        QVERIFY(settings::SettingsFile(path).write(s));
        QCOMPARE(settings::SettingsFile(path).read().settings.versionChecked, s.versionChecked);
    }

    // The pictures in the catalogue and the album: on unless a parent switched them off.
    void keepsThePictureAndAlbumKeysAfterTheFiveLines() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        settings::Values s;
        s.thumbnails = false;
        QVERIFY(settings::SettingsFile(path).write(s));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.mid(5, 3),
                 QList<QByteArray>({"Thumbnails=0\r", "Album=1\r", "CloseGaps=1\r"}));
        const settings::Values back = settings::SettingsFile(path).read().settings;
        QVERIFY(!back.thumbnails && back.album);
        // This replaces the file written above, so Thumbnails=0 is gone and the missing key reads
        // as on again.
        writeCp1251(path, "[Настройки]\nAlbum=0\n");
        const settings::Values old = settings::SettingsFile(path).read().settings;
        QVERIFY(old.thumbnails && !old.album);
    }

    // The gap-closing fill, the kept outlines and the new-version check are on unless the file
    // says 0, and each survives a write.
    void closeGaps_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("closeGaps");
        // Three keys by four rows. The key is part of the row's name to keep the twelve names
        // distinct.
        for (const QString key : {"CloseGaps", "KeepOutlines", "CheckVersion"}) {
            QTest::addRow("%s: no key", qPrintable(key))
                << key << QString("[Настройки]\nЗвук=0\n") << true;
            QTest::addRow("%s: off", qPrintable(key))
                << key << QString("[Настройки]\n%1=0\n").arg(key) << false;
            QTest::addRow("%s: on", qPrintable(key))
                << key << QString("[Настройки]\n%1=1\n").arg(key.toLower()) << true;
            QTest::addRow("%s: damaged", qPrintable(key))
                << key << QString("[Настройки]\n%1=нет\n").arg(key) << true;
        }
    }
    void closeGaps() {
        QFETCH(QString, key);
        QFETCH(QString, content);
        QFETCH(bool, closeGaps);
        // A pointer to a member lets one body test all three flags. CheckVersion is the
        // fallthrough, so a fourth key in the table needs a branch of its own here.
        bool settings::Values::*flag = key == "CloseGaps"      ? &settings::Values::closeGaps
                                       : key == "KeepOutlines" ? &settings::Values::keepOutlines
                                                               : &settings::Values::checkVersion;
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        writeCp1251(path, content);
        settings::Values s = settings::SettingsFile(path).read().settings;
        QCOMPARE(s.*flag, closeGaps);
        // The flip makes the written value differ from the one read: the "off" rows write a 1, the
        // others a 0, and the "no key" rows gain a line they did not have.
        s.*flag = !(s.*flag);
        QVERIFY(settings::SettingsFile(path).write(s));
        QCOMPARE(settings::SettingsFile(path).read().settings.*flag, !closeGaps);
    }

    // A link in the file's place is replaced by the file, never written through.
    void writeReplacesALinkInsteadOfWritingThroughIt() {
        QTemporaryDir dir;
        const QString target = dir.filePath("precious.txt");
        writeCp1251(target, "keep me");
        const QString path = dir.filePath("config.ini");
        QVERIFY(QFile::link(target, path));
        QVERIFY(settings::SettingsFile(path).write(settings::Values{}));
        QVERIFY(!QFileInfo(path).isSymLink());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
        QVERIFY(settings::SettingsFile(path).read().settings.soundOff);
        // The target and the new settings file, nothing else. Hidden files are counted so that a
        // temporary file left behind by the write would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A full disk: the old settings stay whole (a buffered writer left an empty file here).
    void fullDiskKeepsTheOldFile() {
        SmallDisk disk(16);
        if (!disk.ok())
            QSKIP(SmallDisk::skipReason());
        const QString path = disk.filePath("config.ini");
        const QString old = "[Настройки]\nЗвук=0\n";
        writeCp1251(path, old);
        // The old file has to be written before this, while there is still room for it.
        disk.fill();
        QVERIFY(!settings::SettingsFile(path).write(settings::Values{}));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), core::toCp1251(old));
    }

    // A locked folder refuses new names but still lets an existing file be rewritten in place. The
    // expected failure therefore also shows that a write goes through a new file in the folder
    // instead of touching the old one.
    void failedWriteKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        const QString old = "[Настройки]\nЗвук=0\n";
        writeCp1251(path, old);
        {
            // The inner braces end the lock before the checks below and before the temporary
            // folder is cleaned up.
            ReadOnlyFolder locked(dir.path());
            if (!locked.ok())
                QSKIP("this machine cannot make a folder read-only");
            QVERIFY(!settings::SettingsFile(path).write(settings::Values{}));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), core::toCp1251(old));
    }
};
RASKRASKA_TEST(TestSettings)
#include "test_settings.moc"
