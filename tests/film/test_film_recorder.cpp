// Recording a film as a child colours, without a window: the tiles a change touched reach the
// newer film at once; keeping the page makes it the kept film, letting go removes it; a film goes
// on after a damaged tail; the bound thins it; files are never written through a link and keep
// their mode; a full disk ends the film on a whole frame; a killed run's colouring is kept at the
// next start.
#include "canvas/history_ring.h"
#include "film/album_films.h"
#include "film/film_player.h"
#include "film/film_recorder.h"
#include "film_fixture.h"
#include "library/album.h"
#include "small_disk.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace filmtest;

namespace {

const film::FilmHeader Cat{"pak:Звери.pak/Кот", "Кот"};

int modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records the pages one after the other (the first begins the film) and waits for the thread.
void record(film::FilmRecorder& recorder, const film::FilmPaths& paths,
            const std::vector<QImage>& pages, bool continuing = false, qint64 start = 1000) {
    recorder.begin({paths, Cat, continuing}, pages[0], canvas::HistoryRing::tileHashes(pages[0]),
                   start);
    for (size_t i = 1; i < pages.size(); ++i)
        recorder.record(pages[i], canvas::HistoryRing::tileHashes(pages[i]),
                        start + qint64(i) * 1000);
    recorder.flush();
}

} // namespace

class TestFilmRecorder : public QObject {
    Q_OBJECT
private slots:
    // Nothing is written for a page only looked at. The first change writes the page and the
    // change; each later change is appended at once; keeping renames the newer film over the
    // kept one; the next colouring goes on from it; letting go leaves the kept film as it was.
    void recordKeepGoOnLetGo() {
        QTemporaryDir dir;
        // The album's folder is not there yet: the first film makes it.
        const film::FilmPaths paths = film::filmPaths(dir.filePath("Мой альбом"), Cat.key);
        film::FilmRecorder recorder;
        const std::vector<QImage> pages = colouring({150, 100}, {"fill", "stroke", "fill"});
        record(recorder, paths, {pages[0]});
        QVERIFY(!QFile::exists(paths.pending));
        QCOMPARE(pagesOf(film::Film::parse(recorder.newestFilm())), std::vector<QImage>{pages[0]});
        recorder.record(pages[0], canvas::HistoryRing::tileHashes(pages[0]), 1500); // no change
        recorder.flush();
        QVERIFY(!QFile::exists(paths.pending));

        for (size_t i = 1; i < pages.size(); ++i) {
            recorder.record(pages[i], canvas::HistoryRing::tileHashes(pages[i]), 1000 * qint64(i));
            recorder.flush();
            const film::Film film = film::Film::read(paths.pending);
            QCOMPARE(pagesOf(film), std::vector<QImage>(pages.begin(), pages.begin() + i + 1));
            QCOMPARE(film.header(), Cat);
        }
        QVERIFY(!QFile::exists(paths.film));
        QVERIFY(recorder.commit());
        QVERIFY(!QFile::exists(paths.pending));
        const QByteArray kept = readAll(paths.film);
        QCOMPARE(pagesOf(film::Film::parse(kept)), pages);

        // Going on after the keep: only the newer film grows; the kept one stays.
        const std::vector<QImage> more = colouring({150, 100}, {"stroke"}, 9);
        recorder.record(more[1], canvas::HistoryRing::tileHashes(more[1]), 9000);
        recorder.flush();
        QCOMPARE(readAll(paths.film), kept);
        QCOMPARE(film::newestFilm(paths).frameCount(), int(pages.size()) + 1);
        recorder.abandon();
        QVERIFY(!QFile::exists(paths.pending));
        QCOMPARE(readAll(paths.film), kept);

        // A new session that goes on from the kept film adds only what differs.
        record(recorder, paths, {pages.back(), more[1]}, true);
        QCOMPARE(pagesOf(film::newestFilm(paths)).size(), pages.size() + 1);
        recorder.end();
        // One that starts anew replaces it only when kept.
        record(recorder, paths, {pages[0], pages[1]}, false);
        QCOMPARE(readAll(paths.film), kept);
        QVERIFY(recorder.commit());
        QCOMPARE(pagesOf(film::Film::read(paths.film)),
                 std::vector<QImage>(pages.begin(), pages.begin() + 2));
    }

    // Only the tiles whose hashes changed are handed over, and the film still holds every page
    // exactly, even when a change puts a tile back as it was two changes before, and when the
    // page changes its size.
    void theTilesHandedOverMakeTheExactPages() {
        QTemporaryDir dir;
        const film::FilmPaths paths = film::filmPaths(dir.path(), Cat.key);
        std::vector<QImage> pages = colouring({200, 130}, {"fill", "stroke", "turn", "turn"});
        pages.push_back(pages[1]);               // back two changes
        pages.push_back(outlinePage({90, 200})); // another size
        pages.push_back(colouring({90, 200}, {"stroke"}, 5)[1]);
        film::FilmRecorder recorder;
        record(recorder, paths, pages);
        QCOMPARE(pagesOf(film::Film::read(paths.pending)), pages);
        // The half turn and back are frames too; each frame holds only the tiles it changed.
        const film::Film film = film::Film::read(paths.pending);
        QCOMPARE(film.frameCount(), int(pages.size()));
        QVERIFY(film.frame(2).tiles < film.frame(3).tiles);
    }

    // The window paints on the very page it handed over, at once and in place, while the thread
    // may not have read it yet: each frame is still the page as it was at its change.
    void theNextChangeDoesNotReachTheFrameBefore() {
        QTemporaryDir dir;
        const film::FilmPaths paths = film::filmPaths(dir.path(), Cat.key);
        QImage page = outlinePage({640, 384}); // 10 x 6 tiles: packing takes the thread a while
        std::vector<QImage> expected{page.copy()};
        film::FilmRecorder recorder;
        recorder.begin({paths, Cat, false}, page, canvas::HistoryRing::tileHashes(page), 1000);
        for (int i = 1; i <= 40; ++i) {
            // Every pixel anew, row by row in place, as the canvas's fills and strokes write.
            for (int y = 0; y < page.height(); ++y) {
                auto* row = reinterpret_cast<quint32*>(page.scanLine(y));
                for (int x = 0; x < page.width(); ++x)
                    row[x] = 0xFF000000u | quint32(i * 0x010305 + x * 7 + y * 0x0100);
            }
            expected.push_back(page.copy());
            recorder.record(page, canvas::HistoryRing::tileHashes(page), 1000 + i * 1000);
        }
        recorder.flush();
        QCOMPARE(pagesOf(film::Film::read(paths.pending)), expected);
    }

    // A film that goes on after a crash: its damaged tail is cut from the file at the last whole
    // frame, and the new frames follow it; the page as opened is a frame when the film ended
    // elsewhere.
    void goesOnAfterADamagedTailCutAtEveryByte() {
        QTemporaryDir dir;
        const film::FilmPaths paths = film::filmPaths(dir.path(), Cat.key);
        const std::vector<QImage> pages = colouring({70, 70}, {"fill", "stroke"});
        const QByteArray bytes = filmOf(pages, Cat);
        const film::Film whole = film::Film::parse(bytes);
        const QImage next = colouring({70, 70}, {"fill"}, 4)[1];
        film::FilmRecorder recorder;
        for (qint64 cut = whole.frame(1).end(); cut <= bytes.size(); ++cut) {
            QFile::remove(paths.pending);
            QFile f(paths.film);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes.left(qsizetype(cut)) + (cut < bytes.size() ? QByteArray() : "junk"));
            f.close();
            const int frames = cut >= whole.frame(2).end() ? 3 : 2;
            const QImage opened = pages[size_t(frames - 1)];
            record(recorder, paths, {opened, next}, true);
            recorder.end();
            QCOMPARE(QFileInfo(paths.film).size(), whole.frame(frames - 1).end());
            const film::Film film = film::Film::read(paths.pending);
            QCOMPARE(film.frameCount(), frames + 1);
            QCOMPARE(film.stateAfter(frames), next);
            QCOMPARE(film.bytes().left(qsizetype(whole.frame(frames - 1).end())),
                     bytes.left(qsizetype(whole.frame(frames - 1).end())));
        }
        // Opened at another page than the film's last (the album page was kept without it).
        QFile::remove(paths.pending);
        record(recorder, paths, {pages[0], next}, true);
        recorder.end();
        QCOMPARE(pagesOf(film::Film::read(paths.pending)),
                 std::vector<QImage>({pages[0], pages[1], pages[2], pages[0], next}));
    }

    // Missing, damaged, another page's, or not a regular file: the film starts anew from the
    // page, and the thing at the name is replaced only when the page is kept.
    void aFilmThatCannotGoOnStartsAnew_data() {
        QTest::addColumn<QString>("what");
        for (const char* what : {"missing", "garbage", "header only", "other page", "folder"})
            QTest::newRow(what) << what;
    }
    void aFilmThatCannotGoOnStartsAnew() {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const film::FilmPaths paths = film::filmPaths(dir.path(), Cat.key);
        const std::vector<QImage> pages = colouring({64, 64}, {"fill"});
        if (what == "garbage" || what == "header only" || what == "other page") {
            QFile f(paths.film);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(what == "garbage"       ? QByteArray(500, 'x')
                    : what == "header only" ? film::encodeHeader(Cat)
                                            : filmOf(pages, {"own:фото.bmp", "фото.bmp"}));
        }
        if (what == "folder")
            QVERIFY(QDir().mkpath(paths.film));
        film::FilmRecorder recorder;
        record(recorder, paths, pages, true);
        QCOMPARE(pagesOf(film::Film::read(paths.pending)), pages);
        QCOMPARE(recorder.commit(), what != "folder"); // a folder is not replaced
        recorder.end();
        if (what != "folder")
            QCOMPARE(pagesOf(film::Film::read(paths.film)), pages);
    }

    // A link planted at either name is never written through: the film goes to a file of its own.
    // A kept film with a mode of its own keeps it in the film that replaces it.
    void neverThroughALinkAndTheModeKept() {
        QTemporaryDir dir;
        const film::FilmPaths paths = film::filmPaths(dir.path(), Cat.key);
        const QString outside = dir.filePath("outside");
        QVERIFY(QFile(outside).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(outside, paths.pending));
        const std::vector<QImage> pages = colouring({64, 64}, {"fill", "fill"});
        film::FilmRecorder recorder;
        record(recorder, paths, pages);
        QCOMPARE(QFileInfo(outside).size(), 0);
        QVERIFY(!QFileInfo(paths.pending).isSymLink());
        QVERIFY(recorder.commit());
        recorder.end();

        QVERIFY(::chmod(QFile::encodeName(paths.film).constData(), 0600) == 0);
        QVERIFY(QFile::link(outside, paths.pending));
        record(recorder, paths, {pages.back(), pages[0]}, true);
        QCOMPARE(QFileInfo(outside).size(), 0);
        QVERIFY(recorder.commit());
        QCOMPARE(modeOf(paths.film), 0600);
        QCOMPARE(film::Film::read(paths.film).frameCount(), 4);
    }

    // At the bound the film is thinned: it never passes 8 MB, keeps its first frame, and its last
    // page is the page, exact. Pages of noise make every frame large.
    void theBoundThinsAndKeepsTheLastPageExact() {
        QTemporaryDir dir;
        const film::FilmPaths paths = film::filmPaths(dir.path(), Cat.key);
        QRandomGenerator random(11);
        QImage page = outlinePage({512, 512});
        film::FilmRecorder recorder(film::MaxBytes, 1);
        recorder.begin({paths, Cat, false}, page, canvas::HistoryRing::tileHashes(page), 0);
        QByteArray first;
        qint64 largest = 0;
        for (int i = 1; i <= 14; ++i) {    // the bound is passed at the 8th, and thinned thrice
            change(page, "noise", random); // 0.75 MB a frame, which no packing makes smaller
            recorder.record(page, canvas::HistoryRing::tileHashes(page), 1000 * i);
            recorder.flush();
            largest = std::max(largest, QFileInfo(paths.pending).size());
            if (i == 1)
                first = readAll(paths.pending)
                            .left(qsizetype(film::Film::read(paths.pending).frame(1).offset));
        }
        QVERIFY(!recorder.isStopped());
        const film::Film film = film::Film::read(paths.pending);
        QVERIFY2(largest <= film::MaxBytes, qPrintable(QString::number(largest)));
        QVERIFY(film.frameCount() < 15);
        QVERIFY(film.frameCount() >= 3);
        QVERIFY(film.bytes().startsWith(first)); // the header and the first page
        QCOMPARE(film.frame(film.frameCount() - 1).time, 14000);
        QCOMPARE(film.stateAfter(film.frameCount() - 1), page);
        QCOMPARE(film.stateAfter(0), outlinePage({512, 512}));
    }

    // When even the first and last pages pass the bound, the film takes no more frames and
    // stays as it was.
    void aBoundTooSmallForTwoPagesEndsTheFilm() {
        QTemporaryDir dir;
        const film::FilmPaths paths = film::filmPaths(dir.path(), Cat.key);
        const std::vector<QImage> pages = colouring({128, 128}, {"fill", "noise"});
        film::FilmRecorder recorder(20000);
        record(recorder, paths, {pages[0], pages[2]});
        QVERIFY(!QFile::exists(paths.pending)); // a page of noise alone passes 20 KB
        QVERIFY(recorder.isStopped());
        film::FilmRecorder roomy(
            40000); // room for the first two pages, not for one of noise (48 KB)
        record(roomy, paths, pages);
        QVERIFY(roomy.isStopped());
        const film::Film film = film::Film::read(paths.pending);
        QCOMPARE(film.frameCount(), 2);
        QCOMPARE(film.stateAfter(1), pages[1]);
    }

    // A disk that fills up: the film keeps its whole frames and ends there.
    void aFullDiskEndsTheFilmOnAWholeFrame() {
        SmallDisk disk(200);
        if (!disk.ok())
            QSKIP(SmallDisk::skipReason());
        const film::FilmPaths paths = film::filmPaths(disk.path(), Cat.key);
        QRandomGenerator random(2);
        QImage page = outlinePage({128, 128});
        film::FilmRecorder recorder;
        recorder.begin({paths, Cat, false}, page, canvas::HistoryRing::tileHashes(page), 0);
        std::vector<QImage> pages{page};
        for (int i = 1; i <= 8 && !recorder.isStopped(); ++i) {
            change(page, i < 3 ? "fill" : "noise", random); // 48 KB a frame from the third on
            pages.push_back(page);
            recorder.record(page, canvas::HistoryRing::tileHashes(page), i);
            recorder.flush();
        }
        QVERIFY(recorder.isStopped());
        const film::Film film = film::Film::read(paths.pending);
        QCOMPARE(film.wholeBytes(), QFileInfo(paths.pending).size());
        QVERIFY(film.frameCount() >= 3);
        for (int i = 0; i < film.frameCount(); ++i)
            QCOMPARE(film.stateAfter(i), pages[size_t(i)]);
    }

    // What a killed run left, kept at the next start from the films' last pages.
    void aKilledRunsColouringIsKeptAtTheNextStart_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a new colouring") << "new" << true;
        QTest::newRow("one coloured and undone") << "undone" << false;
        QTest::newRow("a kept page coloured on") << "on" << true;
        QTest::newRow("a kept page coloured on and undone") << "on, undone" << false;
        QTest::newRow("a tail cut half-way") << "cut" << true;
        QTest::newRow("another page's name") << "other name" << false;
    }
    void aKilledRunsColouringIsKeptAtTheNextStart() {
        QFETCH(QString, what);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const library::Album album(dir.filePath("Мой альбом"));
        QVERIFY(QDir().mkpath(album.folder()));
        const film::FilmPaths paths = film::filmPaths(album.folder(), Cat.key);
        const std::vector<QImage> pages = colouring({100, 80}, {"fill", "stroke", "fill"});
        std::vector<QImage> recorded = pages;
        if (what.startsWith("on")) {
            QVERIFY(album.keep(pages[1], Cat.key, Cat.caption, 10));
            QFile f(paths.film);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(filmOf({pages[0], pages[1]}, Cat));
            f.close();
            recorded = {pages[1], pages[2]};
        }
        if (what.endsWith("undone"))
            recorded.push_back(recorded.front());
        {
            film::FilmRecorder recorder;
            record(recorder, paths, recorded, what.startsWith("on"));
        } // gone without a keep, as a killed run
        QVERIFY(QFile::exists(paths.pending));
        QImage last = recorded.back();
        if (what == "cut") {
            const film::Film film = film::Film::read(paths.pending);
            QVERIFY(QFile::resize(paths.pending, film.frame(film.frameCount() - 1).end() - 5));
            last = recorded[recorded.size() - 2];
        }
        if (what == "other name")
            QVERIFY(QFile::rename(paths.pending,
                                  film::filmPaths(album.folder(), "own:фото.bmp").pending));

        QCOMPARE(film::recoverAlbum(album, 5000), kept ? 1 : 0);
        const QList<library::AlbumEntry> entries = album.list();
        const QString pagePath =
            QDir(album.folder()).filePath(library::Album::fileNameFor(Cat.key));
        if (what == "other name") {
            QVERIFY(entries.isEmpty());
            return;
        }
        QCOMPARE(QFile::exists(paths.pending), false);
        if (what == "undone") {
            QVERIFY(entries.isEmpty());
            QVERIFY(!QFile::exists(paths.film));
            return;
        }
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].key, Cat.key);
        QCOMPARE(entries[0].caption, Cat.caption);
        QCOMPARE(entries[0].kept, kept ? 5000 : 10);
        QCOMPARE(library::Album::open(pagePath, QSize()), last);
        const film::Film film = film::Film::read(paths.film);
        QCOMPARE(film.wholeBytes(), QFileInfo(paths.film).size());
        QCOMPARE(film.stateAfter(film.frameCount() - 1), last);
        QCOMPARE(film.stateAfter(0), pages[0]);
    }

    // A newer film beside a kept page that is not a colouring of it leaves the page as it was:
    // frames larger than the page (a crafted film claiming 16384 x 16384, its CRCs right, is
    // refused before anything of its size is made), or a film damaged in its second frame, which
    // would give back only where the colouring started.
    void aFilmNotOfItsPageNeverReplacesIt_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("filmStays"); // the newer film is left as it is for a look
        QTest::newRow("frames claiming 16384 x 16384") << "claims" << true;
        QTest::newRow("frames larger than the page") << "larger" << true;
        QTest::newRow("coloured on, second frame damaged") << "on, damaged" << false;
        QTest::newRow("coloured anew, second frame damaged") << "anew, damaged" << false;
    }
    void aFilmNotOfItsPageNeverReplacesIt() {
        QFETCH(QString, what);
        QFETCH(bool, filmStays);
        QTemporaryDir dir;
        const library::Album album(dir.filePath("Мой альбом"));
        const film::FilmPaths paths = film::filmPaths(album.folder(), Cat.key);
        const std::vector<QImage> pages = colouring({100, 80}, {"fill", "stroke", "fill"});
        QVERIFY(album.keep(pages[1], Cat.key, Cat.caption, 10));
        const QByteArray keptFilm = filmOf({pages[0], pages[1]}, Cat);
        QFile f(paths.film);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(keptFilm);
        f.close();
        QByteArray newer;
        if (what == "claims") {
            newer = keptFilm + frameClaiming({16384, 16384}, 1700000005000);
        } else if (what == "larger") {
            newer = filmOf({pages[0], pages[1], pages[2].scaled(400, 320)}, Cat);
        } else {
            newer = what.startsWith("on") ? filmOf({pages[0], pages[1], pages[2]}, Cat)
                                          : filmOf({pages[0], pages[3]}, Cat);
            newer[qsizetype(film::Film::parse(newer).frame(1).offset + 21)] ^= 0x04;
        }
        QFile n(paths.pending);
        QVERIFY(n.open(QIODevice::WriteOnly));
        n.write(newer);
        n.close();
        const QString pagePath =
            QDir(album.folder()).filePath(library::Album::fileNameFor(Cat.key));
        const QByteArray pageBytes = readAll(pagePath);

        QCOMPARE(film::recoverAlbum(album, 5000), 0);
        QCOMPARE(readAll(pagePath), pageBytes);
        QCOMPARE(album.list().size(), 1);
        QCOMPARE(album.list()[0].kept, 10);
        QCOMPARE(readAll(paths.film), keptFilm);
        QCOMPARE(readAll(paths.pending), filmStays ? newer : QByteArray());
    }

    // An album page that goes with the limit takes its films with it.
    void filmsGoWithTheirPage() {
        QTemporaryDir dir;
        const library::Album album(dir.path(), 1);
        const std::vector<QImage> pages = colouring({30, 30}, {"fill"});
        QVERIFY(album.keep(pages[1], Cat.key, Cat.caption, 1));
        const film::FilmPaths paths = film::filmPaths(dir.path(), Cat.key);
        for (const QString& path : {paths.film, paths.pending})
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        QVERIFY(album.keep(pages[1], "own:фото.bmp", "фото.bmp", 2));
        QVERIFY(!QFile::exists(paths.film));
        QVERIFY(!QFile::exists(paths.pending));
    }
};
RASKRASKA_TEST(TestFilmRecorder)
#include "test_film_recorder.moc"
