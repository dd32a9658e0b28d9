// A colouring driven without a window: each change of the page is announced once, is one frame
// of its film and marks the page coloured; the album keeps a coloured page, and the parent's
// answer decides what becomes of one the album cannot take, film and all.
#include "canvas/brush_tool.h"
#include "canvas/effects.h"
#include "canvas/fill_tool.h"
#include "core/vocabulary.h"
#include "film/album_films.h"
#include "library/album.h"
#include "library/catalogue.h"
#include "session/colouring.h"
#include "settings/settings.h"
#include "test_registry.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr QSize Area(200, 150);   // the page is fitted into it with a margin
constexpr QPoint Inside(100, 75); // white, inside the outline

// A point of the outline: a fill there paints nothing.
QPoint blackPoint(const QImage& page) {
    for (int x = 0; x < page.width(); ++x)
        if ((page.pixel(x, Inside.y()) & 0xFFFFFF) == 0)
            return {x, Inside.y()};
    return {};
}

// A colouring of a small outlined page, with the fill and the brush, the album on.
struct Session {
    QTemporaryDir dir;
    core::AppState state;
    library::Catalogue catalogue;
    settings::Settings settings;
    session::Colouring colouring{state, catalogue, settings};
    QStringList asked; // the reasons the parent was asked for
    bool letGo = false;
    qint64 time = 1700000000000;

    Session() {
        state.folders.album = dir.filePath("album");
        state.CurrentTool = core::tool::Fill;
        state.CurrentColour = 0xFF0000;
        state.ColourKind = core::colourkind::Ordinary;
        state.PenSize = 3;
        state.CurrentPageIndex = 1; // a page of the catalogue: the fill works
        colouring.areaSize = [] { return Area; };
        colouring.clock = [this] { return time += 1000; };
        colouring.askLetGo = [this](const QString& reason) {
            asked << reason;
            return letGo;
        };
        colouring.addTool(core::tool::Fill,
                          {std::make_unique<canvas::FillTool>(), QStringLiteral("S3"), {}, {}});
        colouring.addTool(core::tool::Brush, {std::make_unique<canvas::BrushTool>(), {}, {}, {}});
    }

    // A white page with a black frame and a dot in one corner (so a turn changes it), written
    // as a picture file.
    QString pageFile(const QString& name) {
        QImage page(Area, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        p.fillRect(QRect(30, 30, 140, 90), Qt::black);
        p.fillRect(QRect(36, 36, 128, 78), Qt::white);
        p.fillRect(QRect(5, 5, 10, 10), Qt::black);
        p.end();
        const QString path = dir.filePath(name);
        return page.save(path) ? path : QString();
    }

    void click(QPoint at) {
        colouring.press(Qt::LeftButton, at);
        colouring.release(at);
    }

    int frames() {
        colouring.film().flush();
        return film::Film::parse(colouring.film().newestFilm()).frameCount();
    }
};

} // namespace

class TestColouring : public QObject {
    Q_OBJECT
private slots:
    void eachChangeIsAnnouncedOnce_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("announced"); // 1, or 0 for a press that paints nothing
        QTest::newRow("fill") << "fill" << 1;
        QTest::newRow("fill on the outline") << "nothing" << 0;
        QTest::newRow("stroke") << "stroke" << 1;
        QTest::newRow("Очистить") << "clear" << 1;
        QTest::newRow("Назад") << "back" << 1;
        QTest::newRow("Вперед") << "forward" << 1;
        QTest::newRow("turn") << "turn" << 1;
        QTest::newRow("effect") << "effect" << 1;
    }
    void eachChangeIsAnnouncedOnce() {
        QFETCH(QString, change);
        QFETCH(int, announced);
        Session s;
        const QString page = s.pageFile("page.png");
        QVERIFY(s.colouring.LoadKartinka(page));
        QVERIFY(!s.colouring.isColoured());
        QVERIFY(!blackPoint(s.colouring.page().PageBitmap()).isNull());
        if (change == "clear" || change == "back" || change == "forward")
            s.click(Inside); // something to clear or to step back from
        if (change == "forward")
            QVERIFY(s.colouring.StepBack());
        const int framesBefore = s.frames();
        const QImage before = s.colouring.page().PageBitmap();
        QSignalSpy changes(&s.colouring, &session::Colouring::changed);

        if (change == "fill") {
            QCOMPARE(s.colouring.press(Qt::LeftButton, Inside).clip, QString("S3"));
            QCOMPARE(changes.size(), 0);           // the change is the press and its release
            QVERIFY(!s.colouring.release(Inside)); // no loop to stop
        } else if (change == "nothing") {
            s.click(blackPoint(before));
        } else if (change == "stroke") {
            s.state.CurrentTool = core::tool::Brush;
            s.colouring.press(Qt::LeftButton, Inside);
            s.colouring.move({110, 80});
            s.colouring.move({120, 70});
            s.colouring.release({120, 70});
        } else if (change == "clear") {
            QVERIFY(s.colouring.LoadKartinka(page, session::Colouring::Load::Clear));
        } else if (change == "back") {
            QVERIFY(s.colouring.StepBack());
        } else if (change == "forward") {
            QVERIFY(s.colouring.StepForward());
        } else if (change == "turn") {
            s.colouring.RotatePage();
        } else {
            s.colouring.applyEffect(canvas::InvertEffect);
        }

        QCOMPARE(changes.size(), announced);
        QCOMPARE(s.frames(), framesBefore + announced);
        QCOMPARE(s.colouring.isColoured(), announced > 0);
        QCOMPARE(s.colouring.page().PageBitmap() != before, announced > 0);
        if (announced)
            QVERIFY(changes[0][0].toRect().contains(Inside));
    }

    // A page coloured and stepped back to as it came is not kept; a coloured one is, once.
    void theAlbumKeepsWhatWasColoured() {
        Session s;
        const QString first = s.pageFile("first.png"), second = s.pageFile("second.png");
        QVERIFY(s.colouring.LoadKartinka(first));
        s.click(Inside);
        QVERIFY(s.colouring.StepBack());
        QSignalSpy kept(&s.colouring, &session::Colouring::kept);
        QVERIFY(s.colouring.LoadKartinka(second));
        QCOMPARE(kept.size(), 0);
        s.click(Inside);
        const QImage coloured = s.colouring.page().PageBitmap();
        const QString key = s.colouring.pageKey();
        QVERIFY(s.colouring.LoadKartinka(first));
        QCOMPARE(kept.size(), 1);
        const QList<library::AlbumEntry> album = library::Album(s.state.folders.album).list();
        QCOMPARE(album.size(), 1);
        QCOMPARE(album[0].key, key);
        QCOMPARE(library::Album::open(QDir(s.state.folders.album).filePath(album[0].file), Area),
                 coloured);
        QVERIFY(s.asked.isEmpty());
    }

    // The album cannot take the page: the parent is asked. Let go, the next page comes and the
    // colouring's unkept film goes with it; kept on the canvas, nothing changes.
    void theParentsAnswerDecides_data() {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("let go") << true;
        QTest::newRow("kept on the canvas") << false;
    }
    void theParentsAnswerDecides() {
        QFETCH(bool, letGo);
        Session s;
        s.letGo = letGo;
        const QString first = s.pageFile("first.png"), second = s.pageFile("second.png");
        QVERIFY(s.colouring.LoadKartinka(first));
        s.click(Inside);
        const QImage coloured = s.colouring.page().PageBitmap();
        const QString key = s.colouring.pageKey();
        // A folder where the page's file would go: the album refuses the page.
        QVERIFY(QDir(s.state.folders.album).mkpath(library::Album::fileNameFor(key)));
        s.colouring.film().flush();
        const film::FilmPaths paths = film::filmPaths(s.state.folders.album, key);
        QVERIFY(QFileInfo::exists(paths.pending));

        QCOMPARE(s.colouring.LoadKartinka(second), letGo);
        QCOMPARE(s.asked.size(), 1);
        QVERIFY(!s.asked[0].isEmpty());
        s.colouring.film().flush();
        QCOMPARE(QFileInfo::exists(paths.pending), !letGo);
        QCOMPARE(s.colouring.page().PageBitmap() == coloured, !letGo);
        QCOMPARE(s.colouring.pageKey() == key, !letGo);
        QCOMPARE(s.colouring.film().isRecording(), true); // the new page's film, or the old one
        QCOMPARE(s.colouring.keepInAlbum() == session::Colouring::Keep::Stays, !letGo);
    }
};

RASKRASKA_TEST(TestColouring)
#include "test_colouring.moc"
