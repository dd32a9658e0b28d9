// The film's bytes without a recorder: every frame gives back its page, forward and back; a tail
// cut or damaged anywhere leaves exactly the whole frames before it; a film made smaller keeps
// its first and last frames and shows the same page at every frame it keeps.
#include "film/film.h"
#include "film/film_player.h"
#include "film_fixture.h"
#include "test_registry.h"

#include <QTest>
#include <QtEndian>
#include <zlib.h>

using namespace filmtest;

class TestFilm : public QObject {
    Q_OBJECT
private slots:
    // Pages of sizes that do not divide into tiles, a page that changes its size mid-film, and
    // a frame that changes nothing.
    void everyFrameGivesBackItsPage_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("fills and strokes")
            << QSize(150, 100) << QStringList{"fill", "stroke", "fill", "stroke"};
        QTest::newRow("a half turn") << QSize(130, 70) << QStringList{"fill", "turn", "stroke"};
        QTest::newRow("noise") << QSize(64, 65) << QStringList{"noise", "noise"};
        QTest::newRow("nothing changed") << QSize(10, 10) << QStringList{"none", "fill"};
        QTest::newRow("one pixel") << QSize(1, 1) << QStringList{"noise"};
    }
    void everyFrameGivesBackItsPage() {
        QFETCH(QSize, size);
        QFETCH(QStringList, kinds);
        std::vector<QImage> pages = colouring(size, kinds);
        pages.push_back(outlinePage(size + QSize(70, 3))); // a page of another size, then back
        pages.push_back(pages[1]);
        const film::FilmHeader header{"pak:Звери.pak/Кот", "Кот"};
        const film::Film film = film::Film::parse(filmOf(pages, header));
        QVERIFY(film.isValid());
        QCOMPARE(film.header(), header);
        QCOMPARE(film.frameCount(), int(pages.size()));
        QCOMPARE(film.wholeBytes(), film.bytes().size());
        for (int i = 0; i < film.frameCount(); ++i) {
            QCOMPARE(film.frame(i).size, pages[size_t(i)].size());
            QCOMPARE(film.frame(i).time, 1700000000000 + 1000 * i);
            QCOMPARE(film.stateAfter(i), pages[size_t(i)]);
        }
        // The player in any order: forward, back across a change of size, to the ends.
        film::FilmPlayer player(film);
        const int last = film.frameCount() - 1;
        for (int to : {last, 0, 2, 1, last - 1, last, 3, 0, 99, -5}) {
            QVERIFY(player.seek(to));
            const int at = std::clamp(to, 0, last);
            QCOMPARE(player.position(), at);
            QCOMPARE(player.image(), pages[size_t(at)]);
        }
    }

    // A film cut at any byte of its last two frames opens with the frames whole before the cut;
    // a byte changed in a frame ends the film before that frame. The header cut anywhere gives
    // no film at all.
    void aTailCutOrDamagedAnywhereLeavesTheWholeFrames() {
        const std::vector<QImage> pages = colouring({90, 70}, {"fill", "stroke", "fill", "stroke"});
        const QByteArray bytes = filmOf(pages, {"blank:", "Чистый лист"});
        const film::Film whole = film::Film::parse(bytes);
        QCOMPARE(whole.frameCount(), 5);
        const qint64 headerEnd = whole.frame(0).offset;
        for (qint64 cut = 0; cut <= bytes.size(); ++cut) {
            const film::Film film = film::Film::parse(bytes.left(qsizetype(cut)));
            if (cut < headerEnd) {
                QVERIFY2(!film.isValid(), qPrintable(QString::number(cut)));
                continue;
            }
            int frames = 0;
            while (frames < whole.frameCount() && whole.frame(frames).end() <= cut)
                ++frames;
            QCOMPARE(film.frameCount(), frames);
            QCOMPARE(film.wholeBytes(), frames ? whole.frame(frames - 1).end() : headerEnd);
            if (frames)
                QCOMPARE(film.stateAfter(frames - 1), pages[size_t(frames - 1)]);
        }
        for (int frame = 0; frame < whole.frameCount(); ++frame) {
            const film::FrameInfo& f = whole.frame(frame);
            for (qint64 at : {f.offset, f.offset + 13, f.offset + 31, f.end() - 1}) {
                QByteArray damaged = bytes;
                damaged[qsizetype(at)] = char(damaged[qsizetype(at)] ^ 0x20);
                QCOMPARE(film::Film::parse(damaged).frameCount(), frame);
            }
        }
        for (qint64 at : {qint64(0), qint64(8), headerEnd - 1}) {
            QByteArray damaged = bytes;
            damaged[qsizetype(at)] = char(damaged[qsizetype(at)] ^ 0x01);
            QVERIFY(!film::Film::parse(damaged).isValid());
        }
    }

    // A whole frame larger than the bound (the page it goes with, or the screen, either way round)
    // ends the film's whole frames before anything of its size is made, and the film says so;
    // the frames before it play as ever.
    void aFramePastTheBoundEndsTheFilm_data() {
        QTest::addColumn<QSize>("claimed"); // of the third frame; the first two are 100 x 80
        QTest::addColumn<QSize>("largest");
        QTest::addColumn<bool>("fits");
        QTest::newRow("16384 x 16384 with no bound of its own")
            << QSize(16384, 16384) << QSize() << false;
        QTest::newRow("larger than the page")
            << QSize(101, 80) << film::largestFrame({100, 80}) << false;
        QTest::newRow("the page turned") << QSize(80, 100) << film::largestFrame({100, 80}) << true;
        QTest::newRow("as large as the screen")
            << QSize(300, 200) << film::largestFrame({100, 80}, {300, 200}) << true;
        QTest::newRow("past the screen")
            << QSize(300, 201) << film::largestFrame({100, 80}, {300, 200}) << false;
        QTest::newRow("a screen too large for a page's memory")
            << QSize(8000, 8000) << film::largestFrame({100, 80}, {16384, 16384}) << false;
    }
    void aFramePastTheBoundEndsTheFilm() {
        QFETCH(QSize, claimed);
        QFETCH(QSize, largest);
        QFETCH(bool, fits);
        const std::vector<QImage> pages = colouring({100, 80}, {"fill"});
        QByteArray bytes = filmOf(pages) + frameClaiming(claimed);
        const film::Film film = film::Film::parse(bytes, largest);
        QCOMPARE(film.tooLarge(), !fits);
        QCOMPARE(film.frameCount(), fits ? 3 : 2);
        QCOMPARE(film.wholeBytes(), fits ? bytes.size() : film.frame(1).end());
        QCOMPARE(film.stateAfter(1), pages[1]);
    }

    // A frame whose CRC is right but whose content is not (made so on purpose): it does not
    // decode, the player ends the film before it and shows the last good page.
    void aFrameThatDoesNotDecodeEndsThePlay() {
        const std::vector<QImage> pages = colouring({100, 80}, {"fill", "fill", "fill"});
        const QByteArray good = filmOf(pages);
        const film::Film whole = film::Film::parse(good);
        // Frame 2 claims one tile more than it holds; its CRC made right again.
        QByteArray bad = good;
        const qint64 at = whole.frame(2).offset;
        const quint32 tiles = qFromLittleEndian<quint32>(bad.constData() + at + 24) + 1;
        qToLittleEndian(tiles, bad.data() + at + 24);
        const quint32 crc = ::crc32(
            ::crc32(0, reinterpret_cast<const Bytef*>(bad.constData() + at), 28),
            reinterpret_cast<const Bytef*>(bad.constData() + at + 32), whole.frame(2).packedBytes);
        qToLittleEndian(crc, bad.data() + at + 28);
        const film::Film film = film::Film::parse(bad);
        QCOMPARE(film.frameCount(), 4);
        film::FilmPlayer player(film);
        QVERIFY(!player.seek(3));
        QCOMPARE(player.frameCount(), 2);
        QCOMPARE(player.position(), 1);
        QCOMPARE(player.image(), pages[1]);
        QVERIFY(film.stateAfter(3).isNull());
    }

    // Made smaller: within the target, the first frame's bytes as they were, the last page exact,
    // every frame kept showing the page it showed before, and frames thinned from the old end.
    void thinningKeepsTheFirstAndLastFramesAndEveryPageItKeeps() {
        QStringList kinds;
        for (int i = 0; i < 40; ++i)
            kinds << (i % 3 ? "fill" : "noise");
        const std::vector<QImage> pages = colouring({128, 96}, kinds, 3);
        const film::Film film = film::Film::parse(filmOf(pages, {"k", "c"}));
        const qint64 target = film.bytes().size() / 3;
        const film::Film thin = film::Film::parse(film::thin(film, target));
        QVERIFY(thin.isValid());
        QVERIFY(thin.bytes().size() <= target);
        QCOMPARE(thin.header(), film.header());
        QVERIFY(thin.frameCount() < film.frameCount());
        QCOMPARE(thin.bytes().mid(qsizetype(thin.frame(0).offset), 32 + thin.frame(0).packedBytes),
                 film.bytes().mid(qsizetype(film.frame(0).offset), 32 + film.frame(0).packedBytes));
        QCOMPARE(thin.frame(thin.frameCount() - 1).time, film.frame(film.frameCount() - 1).time);
        QCOMPARE(thin.stateAfter(thin.frameCount() - 1), pages.back());
        int original = 0;
        std::vector<int> keptAt;
        for (int i = 0; i < thin.frameCount(); ++i) {
            while (film.frame(original).time != thin.frame(i).time)
                ++original;
            keptAt.push_back(original);
            QCOMPARE(thin.stateAfter(i), pages[size_t(original)]);
        }
        // The newer half keeps more of its frames than the older half.
        const int middle = film.frameCount() / 2;
        const auto inOlder =
            std::count_if(keptAt.begin(), keptAt.end(), [middle](int k) { return k < middle; });
        QVERIFY2(
            keptAt.size() - size_t(inOlder) > size_t(inOlder),
            qPrintable(QString("%1 of %2 kept in the older half").arg(inOlder).arg(keptAt.size())));
    }

    // A target that not even the first and last frames fit gives nothing; two frames fit as they
    // are.
    void thinningThatCannotReachTheTarget() {
        const std::vector<QImage> pages = colouring({200, 200}, {"noise", "noise", "noise"});
        const film::Film film = film::Film::parse(filmOf(pages));
        const qint64 twoFrames = film.frame(0).end() + 32 + film.frame(3).packedBytes;
        QVERIFY(film::thin(film, twoFrames / 2).isEmpty());
        const film::Film two = film::Film::parse(film::thin(film, twoFrames + 2000));
        QCOMPARE(two.frameCount(), 2);
        QCOMPARE(two.stateAfter(1), pages.back());
    }

    // Long pauses play as half a second; a clock that went back is no pause. An export holds the
    // last page, lasts at most its length, and always ends on the last frame.
    void whenFramesShow() {
        QByteArray bytes = film::encodeHeader({});
        QImage state;
        const QImage page = outlinePage({20, 20});
        const qint64 t0 = 1700000000000;
        for (qint64 t : {t0, t0 + 100, t0 + 60000, t0 + 60300, t0 + 50000, t0 + 50200}) {
            film::FrameBuilder frame(state, t, page.size());
            frame.addPage(page);
            bytes += frame.finish();
        }
        const film::Film film = film::Film::parse(bytes);
        QCOMPARE(film::playTimes(film), std::vector<qint64>({0, 100, 600, 900, 900, 1100}));

        const std::vector<int> short_ = film::pictureFrames(film::playTimes(film), 10, 30);
        QCOMPARE(int(short_.size()), 31); // 1.1 s of film and 2 s of the last page, at 10 a second
        QCOMPARE(short_[0], 0);
        QCOMPARE(short_[1], 1);
        QCOMPARE(short_[6], 2);
        QCOMPARE(short_[9], 4);
        QCOMPARE(short_.back(), 5);

        const std::vector<qint64> long_{0, 50000, 100000};
        const std::vector<int> fitted = film::pictureFrames(long_, 30, 30);
        QCOMPARE(int(fitted.size()), 900);
        QCOMPARE(fitted[0], 0);
        // 100 s of film into 28 s: frame 1 from 14 s (picture 420), frame 2 from 28 s.
        QCOMPARE(fitted[415], 0);
        QCOMPARE(fitted[425], 1);
        QCOMPARE(fitted[835], 1);
        QCOMPARE(fitted[845], 2);
        QCOMPARE(fitted.back(), 2);
        QCOMPARE(film::pictureFrames({0}, 30, 30).size(), size_t(60));
    }
};
RASKRASKA_TEST(TestFilm)
#include "test_film.moc"
