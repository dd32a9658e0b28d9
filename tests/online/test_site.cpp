/*
 * Checks how uploaded pictures get their file names and how the site's address is read, joined to
 * page names and judged reachable. The picture test goes through the shared random source: it
 * fixes the seed, draws a name to occupy on disk, then fixes the same seed again so that the save
 * runs into that name. The seed outlives a single test, so it is cleared after each one. The
 * address tests work on URLs alone and start no server.
 */
#include "core/random_source.h"
#include "online/connection.h"
#include "online/random_file_name.h"
#include "online/site.h"
#include "online/upload_picture.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestSite : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and data row, also when one fails, so a fixed
    // seed can't leak into the next.
    void cleanup() { core::RandomSource::instance().clearFixedSeed(); }

    void randomFileNameHasDistinctCharacters_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("ten") << 10;
        // Ten digits and twice 26 letters make 62, so at this length each allowed character must
        // appear exactly once.
        QTest::newRow("the whole set") << 62;
    }
    void randomFileNameHasDistinctCharacters() {
        QFETCH(int, length);
        core::RandomSource random;
        const QString name = online::RandomFileName(length, random);
        QCOMPARE(name.size(), length);
        QSet<QChar> seen;
        for (QChar c : name) {
            QVERIFY2(c.isDigit() || (c.toLatin1() >= 'a' && c.toLatin1() <= 'z') ||
                         (c.toLatin1() >= 'A' && c.toLatin1() <= 'Z'),
                     qPrintable(name));
            seen.insert(c);
        }
        QCOMPARE(seen.size(), length);
    }

    // Two pictures sent get two files, both kept; a name already taken is never written over.
    void picturesAreKeptUnderFreshNames() {
        QTemporaryDir dir;
        QImage image(20, 15, QImage::Format_RGB32);
        image.fill(Qt::blue);
        auto& random = core::RandomSource::instance();
        random.setFixedSeed(7);
        random.reseedFromClock();
        // Ten characters and ".jpg" have to match the form the save gives its names, or the two
        // could never collide.
        const QString taken = online::RandomFileName(10, random) + ".jpg";
        QFile keep(dir.filePath(taken));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("earlier picture");
        keep.close();

        random.setFixedSeed(7); // the first name drawn is the taken one
        const auto first = online::saveUploadPicture(image, dir.path());
        const auto second = online::saveUploadPicture(image, dir.path());
        QVERIFY(first && second);
        QVERIFY(first->fileName != taken && second->fileName != first->fileName);
        QCOMPARE(QFileInfo(first->path).fileName(), first->fileName);
        // The earlier picture and the two new ones; fewer would mean one was overwritten.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
        QFile earlier(dir.filePath(taken));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier picture"));
        QCOMPARE(QImage(second->path).size(), QSize(20, 15));
    }

    void siteAddressFromSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("site");
        const QString fallback = online::DefaultSiteAddress;
        QTest::newRow("empty") << "" << fallback;
        QTest::newRow("https") << "https://example.net"
                               << "https://example.net";
        QTest::newRow("trailing slash") << "http://127.0.0.1:8080/"
                                        << "http://127.0.0.1:8080";
        // Only the closing slash goes; the path stays, since a site may live below the host's
        // root.
        QTest::newRow("with a path") << "https://example.net/kids/"
                                     << "https://example.net/kids";
        QTest::newRow("another scheme") << "file:///etc" << fallback;
        QTest::newRow("a query") << "https://example.net/?a=1" << fallback;
        QTest::newRow("a user") << "https://me:pw@example.net" << fallback;
        QTest::newRow("no host") << "https://" << fallback;
    }
    void siteAddressFromSetting() {
        QFETCH(QString, setting);
        QFETCH(QString, site);
        QCOMPARE(online::siteFromSetting(setting).toString(), site);
    }

    void pagesHaveNoQuery() {
        const QUrl site("https://example.net/kids");
        // The page is added after "kids"; plain relative URL resolution would replace that last
        // segment and give "/baby.php".
        QCOMPARE(online::sitePage(site, online::page::ChildrensWorks).toString(),
                 QString("https://example.net/kids/baby.php"));
    }

    void anAddressOnThisComputerIsAlwaysReachable() {
        // Nothing is started on these ports here, so the answer must not depend on a listening
        // server.
        for (const char* url : {"http://127.0.0.1:8000", "http://localhost", "http://[::1]:80"})
            QVERIFY2(online::isConnected(QUrl(url)), url);
    }
};

RASKRASKA_TEST(TestSite)
#include "test_site.moc"
