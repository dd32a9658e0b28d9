// The album of coloured pages without a window: keeping, listing newest first, the limit, the
// same page replacing its copy, damaged and foreign files, a full disk; and its place in the
// catalogue, after everything else.
#include "core/random_source.h"
#include "library/album.h"
#include "library/catalogue.h"
#include "library/random_page.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>

namespace {

// A 20 x 15 page with one coloured block whose place tells pages apart.
QImage page(int n, QSize size = {20, 15}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    for (int y = 2; y < 6; ++y)
        for (int x = n % 16; x < n % 16 + 3; ++x)
            image.setPixel(x, y, qRgb(255, 128, 0)); // orange: not one of the 16 page colours
    return image;
}

QStringList keys(const QList<library::AlbumEntry>& entries) {
    QStringList k;
    for (const auto& e : entries)
        k << e.key;
    return k;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestAlbum : public QObject {
    Q_OBJECT
private slots:
    void keepsNewestFirstAndTheSamePageReplacesItsCopy() {
        QTemporaryDir dir;
        const library::Album album(dir.filePath("album"));
        QVERIFY(album.list().isEmpty()); // no folder yet
        QVERIFY(album.keep(page(1), "pak:Звери.pak/Кот", "Кот", 1000));
        QVERIFY(album.keep(page(2), "own:фото.bmp", "фото.bmp", 2000));
        QCOMPARE(keys(album.list()), QStringList({"own:фото.bmp", "pak:Звери.pak/Кот"}));

        // The cat again, coloured on: one file still, now the newest, holding the new colouring,
        // even with a clock that went back.
        QVERIFY(album.keep(page(7), "pak:Звери.pak/Кот", "Кот", 1500));
        const QList<library::AlbumEntry> entries = album.list();
        QCOMPARE(keys(entries), QStringList({"pak:Звери.pak/Кот", "own:фото.bmp"}));
        QCOMPARE(entries[0].caption, QString("Кот"));
        QCOMPARE(QDir(album.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(library::Album::open(QDir(album.folder()).filePath(entries[0].file), {20, 15}),
                 page(7));
    }

    void opensAtTheDrawingAreasSize() {
        QTemporaryDir dir;
        const library::Album album(dir.path());
        QVERIFY(album.keep(page(3), "k", "k"));
        const QString file = dir.filePath(library::Album::fileNameFor("k"));
        const QImage larger = library::Album::open(file, {30, 20});
        QCOMPARE(larger.size(), QSize(30, 20));
        QCOMPARE(larger.copy(0, 0, 20, 15), page(3));
        QCOMPARE(larger.pixel(25, 18), qRgb(255, 255, 255));
        const QImage smaller = library::Album::open(file, {10, 10});
        QCOMPARE(smaller.size(), QSize(10, 10));
        QCOMPARE(smaller.pixel(2, 1), qRgb(255, 128, 0));   // sampled, not blended
        QCOMPARE(smaller.pixel(9, 9), qRgb(255, 255, 255)); // below the reduced page
    }

    void keepsAtMostTheLimitTheOldestGoFirst() {
        QTemporaryDir dir;
        const library::Album album(dir.path());
        for (int i = 0; i < library::Album::Limit + 1; ++i)
            QVERIFY(album.keep(page(i), QString("own:%1.png").arg(i), "p", 1000 + i));
        const QList<library::AlbumEntry> entries = album.list();
        QCOMPARE(entries.size(), library::Album::Limit);
        QCOMPARE(entries.front().key, QString("own:60.png"));
        QCOMPARE(entries.back().key, QString("own:1.png")); // 0 went
        // Keeping a page already there does not push another one out.
        QVERIFY(album.keep(page(5), "own:1.png", "p", 5000));
        QCOMPARE(album.list().size(), library::Album::Limit);
        QCOMPARE(album.list().back().key, QString("own:2.png"));
    }

    void filesThatAreNotAlbumPagesAreSkipped() {
        QTemporaryDir dir;
        const library::Album album(dir.path());
        QVERIFY(album.keep(page(1), "good", "good", 10));
        const QImage plain = page(2);
        QVERIFY(plain.save(dir.filePath(library::Album::fileNameFor("nokey")), "PNG")); // no key
        writeFile(dir.filePath(library::Album::fileNameFor("junk")), "not a picture at all");
        QVERIFY(album.keep(page(3), "moved", "moved", 20));
        QVERIFY(QFile::rename(dir.filePath(library::Album::fileNameFor("moved")),
                              dir.filePath("page-0123.png"))); // its key names another file
        QVERIFY(QFile::link(dir.filePath(library::Album::fileNameFor("good")),
                            dir.filePath(library::Album::fileNameFor("link"))));
        QCOMPARE(keys(album.list()), QStringList({"good"}));
        // A file that starts right and breaks off does not open.
        QVERIFY(album.keep(page(4), "cut", "cut", 30));
        const QString cut = dir.filePath(library::Album::fileNameFor("cut"));
        QFile f(cut);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 2));
        f.close();
        QVERIFY(library::Album::open(cut, {20, 15}).isNull());
    }

    // On a full disk keeping fails, the page's older copy stays whole, and no stray file remains.
    void aFullDiskKeepsTheOlderCopy() {
        QTemporaryDir dir;
        const QString mountPoint = dir.filePath("small");
        QVERIFY(QDir().mkpath(mountPoint));
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=256k") !=
            0)
            QSKIP("cannot mount a small tmpfs here (needs root): the full-disk case is not run");
        const auto unmount =
            qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });

        const library::Album album(mountPoint + "/album");
        QVERIFY(album.keep(page(1), "cat", "cat", 10));
        QVERIFY(album.keep(page(2), "dog", "dog", 20));
        // Fill what is left.
        {
            QFile filler(mountPoint + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        // A noisy page does not pack: tens of kilobytes that cannot be written now.
        QImage noisy(200, 150, QImage::Format_RGB32);
        core::RandomSource::instance().setFixedSeed(7);
        for (int y = 0; y < noisy.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(noisy.scanLine(y));
            for (int x = 0; x < noisy.width(); ++x)
                line[x] = 0xFF000000u | quint32(core::RandomSource::instance().below(0x1000000));
        }
        core::RandomSource::instance().clearFixedSeed();
        QVERIFY(!album.keep(noisy, "cat", "cat", 30));
        QVERIFY(!album.keep(noisy, "bird", "bird", 40));
        QCOMPARE(keys(album.list()), QStringList({"dog", "cat"}));
        QCOMPARE(library::Album::open(album.folder() + "/" + library::Album::fileNameFor("cat"),
                                      {20, 15}),
                 page(1));
        QCOMPARE(QDir(album.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // The album comes after "Мои раскраски": the catalogue's indexes before it do not move, own
    // pictures added later go in before it, and the random page never draws from it.
    void theCatalogueKeepsItsIndexes() {
        library::Catalogue c;
        const int p0 = c.addPack("Звери.pak (3)");
        for (int i = 0; i < 3; ++i)
            c.addPage(p0, QString("a%1").arg(i));
        const int p1 = c.addPack("Дом.pak (2)");
        for (int i = 0; i < 2; ++i)
            c.addPage(p1, QString("b%1").arg(i));
        c.addOwnPagesNode();
        c.addOwnPicture("x.png");
        c.addOwnPicture("y.png");
        QCOMPARE(c.addAlbumNode(), 10);
        c.setAlbumPages(
            {{"a1", 2, -1, library::Album::fileNameFor("pak:Звери.pak/a1"), "pak:Звери.pak/a1"},
             {"y.png", 2, -1, library::Album::fileNameFor("own:y.png"), "own:y.png"}});
        const QStringList expected = {
            "Звери.pak (3)", "a0",    "a1",    "a2",         "Дом.pak (2)", "b0",   "b1",
            "Мои раскраски", "x.png", "y.png", "Мой альбом", "a1",          "y.png"};
        QStringList captions;
        for (const auto& n : c.nodes())
            captions << n.caption;
        QCOMPARE(captions, expected);
        QCOMPARE(c.ownPagesNode(), 7);
        QCOMPARE(c.pageKey(2), QString("pak:Звери.pak/a1"));
        QCOMPARE(c.pageKey(9), QString("own:y.png"));
        QCOMPARE(c.pageKey(11), QString("pak:Звери.pak/a1"));
        QCOMPARE(c.nodeOfKey("pak:Звери.pak/a1"), 2); // the page itself, not its album copy
        QCOMPARE(c.pageFile(11, "/my", "/unpack", "/album"),
                 "/album/" + library::Album::fileNameFor("pak:Звери.pak/a1"));
        QCOMPARE(c.pageFile(11, "/my", "/unpack"), QString()); // no album folder given

        // An own picture opened now goes in before the album.
        QCOMPARE(c.addOwnPicture("z.png"), 10);
        QCOMPARE(c.node(10).parent, 7);
        QCOMPARE(c.albumNode(), 11);
        QCOMPARE(c.node(12).parent, 11);
        QCOMPARE(c.node(13).parent, 11);
        QCOMPARE(c.albumPageNode(library::Album::fileNameFor("own:y.png")), 13);

        core::RandomSource::instance().setFixedSeed(3);
        for (int draw = 0; draw < 200; ++draw)
            QVERIFY(!c.inAlbum(library::RandomPage::choose(c, 1, "/my", "/unpack").index));
        core::RandomSource::instance().clearFixedSeed();

        c.removeAlbum();
        QCOMPARE(c.size(), 11);
        QCOMPARE(c.albumNode(), -1);
    }
};

RASKRASKA_TEST(TestAlbum)
#include "test_album.moc"
