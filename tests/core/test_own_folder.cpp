// Our folders are used only as real folders of the user's: never through a link, never someone
// else's; a folder that others can write into is not a place for the child's files.
#include "core/own_folder.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root can hand a folder to another user; others skip those cases.
bool giveAway(const QString& path) {
    // The user check comes first, so lchown runs only as root. A failed lchown also gives false,
    // and the callers then skip the row instead of testing a folder that is still ours.
    return ::geteuid() == 0 && ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

} // namespace

class TestOwnFolder : public QObject {
    Q_OBJECT
private slots:
    void makeOwnFolder_data() {
        QTest::addColumn<QString>("kind");
        // The expected return value of both calls under test: 0 for success, otherwise an errno
        // code.
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("madeAsFolder"); // a real folder of ours is at the name afterwards
        QTest::newRow("missing") << "missing" << 0 << true;
        QTest::newRow("missing with its parent") << "nested" << 0 << true;
        QTest::newRow("ours") << "folder" << 0 << true;
        QTest::newRow("ours, with a trailing separator") << "slash" << 0 << true;
        QTest::newRow("a link to a folder") << "link" << ELOOP << false;
        QTest::newRow("a link, with a trailing separator") << "link/" << ELOOP << false;
        QTest::newRow("a dangling link") << "dangling" << ELOOP << false;
        QTest::newRow("a file") << "file" << ENOTDIR << false;
        QTest::newRow("someone else's folder") << "theirs" << EACCES << false;
    }
    void makeOwnFolder() {
        QFETCH(QString, kind);
        QFETCH(int, error);
        QFETCH(bool, madeAsFolder);
        QTemporaryDir dir;
        const QString elsewhere = dir.filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QString path = dir.filePath("Мой альбом");
        if (kind == "nested")
            path = dir.filePath("data/raskraska/Мой альбом");
        else if (kind == "folder" || kind == "slash" || kind == "theirs")
            QVERIFY(QDir().mkpath(path));
        else if (kind.startsWith("link"))
            QVERIFY(QFile::link(elsewhere, path));
        else if (kind == "dangling")
            QVERIFY(QFile::link(dir.filePath("nowhere"), path));
        else if (kind == "file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (kind == "theirs" && !giveAway(path))
            QSKIP("only root can give a folder to another user");
        // The system resolves a link when a path ends in a separator, so "link/" names the target
        // folder where "link" names the link itself. Both spellings must be refused, while "slash"
        // must still be accepted for a real folder.
        const QString asked = kind == "slash" || kind == "link/" ? path + "/" : path;
        // Making comes before checking: in the "missing" and "nested" rows the check can expect 0
        // only because the folder has just been made.
        QCOMPARE(core::makeOwnFolder(asked), error);
        QCOMPARE(core::checkOwnFolder(asked), error);
        QFileInfo info(path);
        // isDir() follows links, so a link to a folder passes it and only isSymLink() tells the
        // two apart. The "theirs" row is refused, yet what stands at the name is still a real
        // folder, hence the extra condition.
        QCOMPARE(info.isDir() && !info.isSymLink(), madeAsFolder || kind == "theirs");
        QVERIFY(!QFileInfo::exists(dir.filePath("nowhere"))); // no link was followed to make it
        QVERIFY(QDir(elsewhere).isEmpty());
    }

    void othersCanWrite_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("theirs");
        QTest::addColumn<bool>("othersCan");
        QTest::newRow("0700") << 0700 << false << false;
        QTest::newRow("0755") << 0755 << false << false;
        QTest::newRow("0775: the group writes") << 0775 << false << true;
        QTest::newRow("0777") << 0777 << false << true;
        QTest::newRow("1777: sticky stops no new name") << 01777 << false << true;
        // The same mode as the 0755 row above, but the opposite result: the owner's write bit now
        // belongs to someone else.
        QTest::newRow("0755 of another user") << 0755 << true << true;
    }
    void othersCanWrite() {
        QFETCH(int, mode);
        QFETCH(bool, theirs);
        QTemporaryDir dir;
        const QString folder = dir.filePath("program");
        QVERIFY(QDir().mkpath(folder));
        // Set explicitly, because the umask may strip write bits from a newly made folder, and
        // 0775 could then turn out as 0755.
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);
        // giveAway() is called only for rows that ask for it, so the plain mode rows run without
        // root too.
        if (theirs && !giveAway(folder))
            QSKIP("only root can give a folder to another user");
        QTEST(core::othersCanWrite(folder), "othersCan");
    }
};

RASKRASKA_TEST(TestOwnFolder)
#include "test_own_folder.moc"
