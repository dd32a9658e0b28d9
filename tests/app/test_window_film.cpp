// The film of a colouring through the window with the real sample packs: a scripted colouring
// replays frame by frame to the pages the history held; "Фильм раскраски" plays it and saves it;
// an album page's film button; the album exactly as before with a film missing or damaged; a
// kill -9 while recording, then a start.
#include "app/film_window.h"
#include "app/options_dialog.h"
#include "film/album_films.h"
#include "film/film_fixture.h"
#include "film/film_recorder.h"
#include "library/album.h"
#include "modal_script.h"
#include "started.h"
#include "test_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QToolButton>
#include <csignal>

namespace {

using filmtest::pagesOf;

// A recording clock that moves a second at every change, so the film's times are known.
void tickingClock(app::TForm1* form) {
    auto now = std::make_shared<qint64>(1700000000000);
    form->colouring().clock = [now] { return *now += 1000; };
}

void clickTool(app::TForm1* form, const char* control) {
    auto* button = form->findChild<QToolButton*>(control);
    QVERIFY2(button && button->isVisible(), control);
    QTest::mouseClick(button, Qt::LeftButton);
}

void clickButton(QWidget* parent, const char* name) {
    auto* button = parent->findChild<QAbstractButton*>(name);
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A fill in a white area of the page that changes it: an area that a fill would leak out of
// through a small hole is held there and changes nothing, so the next white area is tried.
void fill(Started& s) {
    clickTool(s.form, "But_Kras");
    const QImage before = s.form->page().PageBitmap();
    for (int y = 5; y < before.height(); y += 19)
        for (int x = 5; x < before.width(); x += 31)
            if (before.pixel(x, y) == qRgb(255, 255, 255)) {
                drag(s.form->PaintBox1, Qt::LeftButton, {{x, y}});
                if (s.form->page().PageBitmap() != before)
                    return;
            }
    QFAIL("no white area takes a fill");
}

film::Film currentFilm(Started& s) {
    return film::Film::parse(s.form->colouring().film().newestFilm());
}

QString albumFile(const QString& album, const QString& key) {
    return QDir(album).filePath(library::Album::fileNameFor(key));
}

QString albumFile(Started& s, const QString& key) {
    return albumFile(s.form->AppState.folders.album, key);
}

QToolButton* filmButtonOf(Started& s, int node) {
    return qobject_cast<QToolButton*>(s.form->TreeView1->itemWidget(s.item(node), 1));
}

} // namespace

class TestWindowFilm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Fills, strokes, a turn, Clear, Back and Forward: one frame for each, in order, each the
    // exact page the history held (or, for the turn, which the history does not record, the
    // page on the screen); the first frame is the page as it opened.
    void aScriptedColouringReplaysToTheHistorysPages() {
        Started s;
        tickingClock(s.form);
        s.randomPage(); // a film from here, with the clock set
        const canvas::Page& page = s.form->page();
        std::vector<QImage> expected{page.PageBitmap()};
        const auto step = [&](const char* what, bool recorded) {
            const QImage now = page.PageBitmap();
            QVERIFY2(now != expected.back(), what); // every step of the script changes the page
            if (recorded)
                QCOMPARE(page.history().slotImage(page.history().position()), now);
            expected.push_back(now);
        };
        fill(s);
        step("fill", true);
        clickTool(s.form, "But_kist");
        const QPoint c = s.form->PaintBox1->rect().center();
        drag(s.form->PaintBox1, Qt::LeftButton, {c - QPoint(120, 30), c, c + QPoint(90, 60)});
        step("stroke", true);
        fill(s);
        step("fill", true);
        s.form->Button_RotateClick();
        step("turn", false);
        // The brush again, in red: not the colour of the strokes before.
        clickTool(s.form, "But_kist");
        auto* red = s.form->findChild<QLabel*>("Image1_Color");
        QTest::mouseClick(red, Qt::LeftButton, {}, red->rect().center());
        drag(s.form->PaintBox1, Qt::LeftButton, {c + QPoint(-40, 90), c + QPoint(50, -70)});
        step("stroke after the turn", true);
        s.form->BitBtn19Click();
        step("back", true);
        s.form->BitBtn22Click();
        step("forward", true);
        s.form->Button_SterkaClick();
        step("clear", true);
        fill(s);
        step("fill after clear", true);

        s.form->colouring().film().flush();
        const film::Film film = film::Film::read(
            film::filmPaths(s.form->AppState.folders.album,
                            s.form->catalogue().pageKey(s.form->AppState.CurrentPageIndex))
                .pending);
        QVERIFY(film.isValid());
        QCOMPARE(film.frameCount(), int(expected.size()));
        QCOMPARE(pagesOf(film), expected);
        QCOMPARE(film.frame(1).time - film.frame(0).time, 1000);
        // Frames are the tiles a change touched, and only those: the fill and the stroke.
        // (Comparing sizes instead failed now and then: a fill of a sparse page's background
        // touches nearly every tile and packs no smaller than the page.)
        const QSize size = expected[0].size();
        for (const int frame : {1, 2}) {
            int touched = 0;
            for (int t = 0; t < film::tileCount(size); ++t)
                touched += expected[frame - 1].copy(film::tileRect(size, t)) !=
                           expected[frame].copy(film::tileRect(size, t));
            QCOMPARE(int(film.frame(frame).tiles), touched);
        }
    }

    // "Фильм раскраски" opens the window on the film so far and plays it through to the page as
    // it is now; pause, the speeds, the slider.
    void theMenuPlaysTheFilmToNow() {
        Started s;
        fill(s);
        fill(s);
        fill(s);
        auto* action = s.form->findChild<QAction*>("menu_film");
        QVERIFY(action);
        QCOMPARE(action->text(), QString("Фильм раскраски"));
        action->trigger();
        app::FilmWindow* w = s.form->filmWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Фильм раскраски"));
        QCOMPARE(w->Slider_Film->maximum(), 3);
        QVERIFY(w->isPlaying());
        clickButton(w, "Button_Speed16");
        QCOMPARE(w->speed(), 16);
        QVERIFY(w->Button_Speed[2]->isChecked() && !w->Button_Speed[0]->isChecked());
        QVERIFY(QTest::qWaitFor([w] { return !w->isPlaying(); }, 60000));
        QCOMPARE(w->player().position(), 3);
        QCOMPARE(w->player().image(), s.form->page().PageBitmap());
        QCOMPARE(w->Slider_Film->value(), 3);

        // The slider shows any frame; "Смотреть" at the end plays from the start again.
        w->Slider_Film->setValue(1);
        QCOMPARE(w->player().position(), 1);
        QCOMPARE(w->player().image(), pagesOf(currentFilm(s))[1]);
        w->Slider_Film->setValue(3);
        clickButton(w, "Button_Play");
        QVERIFY(w->isPlaying());
        QVERIFY(w->player().position() < 3);
        clickButton(w, "Button_Play");
        QVERIFY(!w->isPlaying());
        clickButton(w, "Button_Close");
        QTRY_VERIFY(!s.form->filmWindow());
    }

    // "Сохранить фильм..." writes the chosen file on a thread while the window plays on; the
    // progress bar and "Отмена" show meanwhile; Cancel leaves no file.
    void saveFromTheWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("mp4") << "фильм.mp4";
        QTest::newRow("webp") << "фильм.webp";
    }
    void saveFromTheWindow() {
        QFETCH(QString, name);
        Started s;
        fill(s);
        fill(s);
        const QString path = s.dir.filePath(name);
        QString proposed;
        s.form->asks.chooseFilmFile = [&](const QString& p) {
            proposed = p;
            return path;
        };
        s.form->menu_filmClick();
        app::FilmWindow* w = s.form->filmWindow();
        QVERIFY(w);
        clickButton(w, "Button_SaveFilm");
        QVERIFY(w->isSaving());
        QVERIFY(w->Progress_Save->isVisible());
        QVERIFY(w->Button_CancelSave->isVisible());
        QVERIFY(!w->Button_SaveFilm->isEnabled());
        w->play(); // the window is not held up by the export
        QVERIFY(w->isPlaying());
        QVERIFY(
            QTest::qWaitFor([w] { return !w->isSaving() && w->Label_Saved->isVisible(); }, 120000));
        QVERIFY2(w->lastSave().ok, qPrintable(w->lastSave().error));
        QCOMPARE(w->Label_Saved->text(),
                 "Фильм сохранён под именем «" + name + "» в папку " + s.dir.path());
        QVERIFY(!w->Progress_Save->isVisible());
        QVERIFY(QFileInfo(path).size() > 0);
        // A desktop without a videos folder: the program's own folder of saved pictures.
        QCOMPARE(QFileInfo(proposed).dir(), QDir(s.form->AppState.folders.savedPages));
        QVERIFY(QFileInfo(proposed).fileName().startsWith("Фильм - "));
        FolderOpened folders;
        QVERIFY(w->Button_OpenFolder->isVisible());
        clickButton(w, "Button_OpenFolder");
        QCOMPARE(folders.urls, QList<QUrl>{QUrl::fromLocalFile(s.dir.path())});

        QVERIFY(QFile::remove(path));
        clickButton(w, "Button_SaveFilm");
        clickButton(w, "Button_CancelSave");
        QVERIFY(QTest::qWaitFor([w] { return !w->isSaving(); }, 120000));
        QVERIFY(w->lastSave().cancelled);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!w->Label_Saved->isVisible());
        QVERIFY(!w->Button_OpenFolder->isVisible());
    }

    // On a desktop with a videos folder ("Видео"), a film is proposed in its "Раскраски",
    // which is made for it.
    void aFilmGoesToTheVideosFolder() {
        DesktopFolders desktop;
        Started s;
        fill(s);
        QString proposed;
        s.form->asks.chooseFilmFile = [&](const QString& p) {
            proposed = p;
            return QString();
        };
        s.form->menu_filmClick();
        clickButton(s.form->filmWindow(), "Button_SaveFilm");
        QCOMPARE(QFileInfo(proposed).absolutePath(), desktop.videos + "/Раскраски");
        QVERIFY(QFileInfo(desktop.videos + "/Раскраски").isDir());
    }

    // A page kept in the album has a film button; it shows the film up to the kept page. A page
    // whose film went shows no button; one whose film is damaged says so and shows no window.
    void theFilmButtonOfAnAlbumPage() {
        MessageRecorder messages;
        Started s;
        const QString key = s.form->catalogue().pageKey(s.form->AppState.CurrentPageIndex);
        fill(s);
        fill(s);
        const QImage coloured = s.form->page().PageBitmap();
        s.randomPage();
        const int node = s.form->catalogue().albumNode() + 1;
        QCOMPARE(s.form->catalogue().pageKey(node), key);
        QToolButton* button = filmButtonOf(s, node);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), QString("Фильм раскраски"));
        s.form->Button_FolderClick();
        QTest::mouseClick(button, Qt::LeftButton);
        app::FilmWindow* w = s.form->filmWindow();
        QVERIFY(w);
        QCOMPARE(w->Slider_Film->maximum(), 2);
        w->showFrame(2);
        QCOMPARE(w->player().image(), coloured);
        w->close();

        const film::FilmPaths paths = film::filmPaths(s.form->AppState.folders.album, key);
        QFile damaged(paths.film);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a film");
        damaged.close();
        s.form->showAlbumFilm(node);
        QCOMPARE(int(messages.messages.size()), 1);
        QVERIFY(messages.messages[0].text.startsWith("Фильм этой страницы альбома повреждён"));
        QTRY_VERIFY(!s.form->filmWindow());

        QVERIFY(QFile::remove(paths.film));
        fill(s);
        s.randomPage(); // the album is shown again
        QVERIFY(
            !filmButtonOf(s, s.form->catalogue().albumPageNode(library::Album::fileNameFor(key))));
    }

    // A film missing, damaged, or something else at its name: the album page opens, takes more
    // colouring and is kept as always, without a word to the child; a new film starts from it.
    void theAlbumWorksAsBeforeWithoutAWholeFilm_data() {
        QTest::addColumn<QString>("what");
        for (const char* what : {"missing", "garbage", "cut in its header", "folder", "link"})
            QTest::newRow(what) << what;
    }
    void theAlbumWorksAsBeforeWithoutAWholeFilm() {
        QFETCH(QString, what);
        MessageRecorder messages;
        Started s;
        const QString key = s.form->catalogue().pageKey(s.form->AppState.CurrentPageIndex);
        fill(s);
        s.randomPage();
        const film::FilmPaths paths = film::filmPaths(s.form->AppState.folders.album, key);
        const QByteArray kept = [&] {
            QFile f(paths.film);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(!kept.isEmpty());
        QFile::remove(paths.film);
        const QString outside = s.dir.filePath("outside");
        if (what == "garbage" || what == "cut in its header") {
            QFile f(paths.film);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(what == "garbage" ? QByteArray(3000, '\xEE') : kept.left(10));
        } else if (what == "folder") {
            QVERIFY(QDir().mkpath(paths.film));
        } else if (what == "link") {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kept.left(10));
            f.close();
            QVERIFY(QFile::link(outside, paths.film));
        }
        s.clickTree(s.form->catalogue().albumPageNode(library::Album::fileNameFor(key)));
        QCOMPARE(s.form->catalogue().pageKey(s.form->AppState.CurrentPageIndex), key);
        fill(s);
        const QImage more = s.form->page().PageBitmap();
        s.randomPage();
        QVERIFY(messages.messages.empty());
        QCOMPARE(library::Album::open(albumFile(s, key), more.size()), more);
        const film::Film film = film::newestFilm(paths);
        QCOMPARE(pagesOf(film).back(), more);
        if (what == "link")
            QCOMPARE(QFileInfo(outside).size(), 10); // the film went beside it, not into it
    }

    // The album switched off: nothing is recorded and "Фильм раскраски" shows the page as it is.
    void noAlbumNoRecording() {
        Started s;
        s.program->options()->CheckBox_Album->setChecked(false);
        fill(s);
        s.randomPage();
        fill(s);
        QVERIFY(!s.form->colouring().film().isRecording());
        QVERIFY(QDir(s.form->AppState.folders.album).entryList({"*.film*"}, QDir::Files).isEmpty());
        s.form->menu_filmClick();
        QCOMPARE(s.form->filmWindow()->player().frameCount(), 1);
        QCOMPARE(s.form->filmWindow()->player().image(), s.form->page().PageBitmap());
    }

    // "Выход" keeps the page and its film as the close does: the next start has nothing left to
    // keep from a newer film.
    void exitKeepsThePageAndItsFilm() {
        Started s;
        fill(s);
        const QString key = s.form->catalogue().pageKey(s.form->AppState.CurrentPageIndex);
        const QImage coloured = s.form->page().PageBitmap();
        s.form->colouring().film().flush();
        const QString folder = s.form->AppState.folders.album;
        const film::FilmPaths paths = film::filmPaths(folder, key);
        QVERIFY(QFileInfo::exists(paths.pending));
        bool ended = false;
        s.form->endMessageLoop = [&ended] { ended = true; };
        s.form->menu_exitClick();
        QVERIFY(ended);
        s.program.reset();
        QVERIFY(!QFileInfo::exists(paths.pending));
        const film::Film kept = film::Film::read(paths.film);
        QCOMPARE(kept.frameCount(), 2);
        QCOMPARE(kept.stateAfter(1), coloured);
        Started again(s.dir.path());
        QCOMPARE(library::Album(folder).list().size(), 1);
    }

    // A page the album cannot take, which the parent lets go: its film goes with it, so the next
    // start does not bring the page back from the film.
    void aPageLetGoTakesItsFilm() {
        Started s;
        fill(s);
        const QString key = s.form->catalogue().pageKey(s.form->AppState.CurrentPageIndex);
        const QString folder = s.form->AppState.folders.album;
        // A folder where the page's file would go: the album refuses the page, the film is written.
        QVERIFY(QDir(folder).mkpath(library::Album::fileNameFor(key)));
        s.form->colouring().film().flush();
        const film::FilmPaths paths = film::filmPaths(folder, key);
        QVERIFY(QFileInfo::exists(paths.pending));
        ModalScript script;
        script.then([](QWidget* w) { return w->findChild<QPushButton*>("Button_LetGo"); },
                    [](QWidget* w) {
                        QTest::mouseClick(w->findChild<QPushButton*>("Button_LetGo"),
                                          Qt::LeftButton);
                    });
        bool ended = false;
        s.form->endMessageLoop = [&ended] { ended = true; };
        s.form->menu_exitClick();
        QVERIFY2(script.finished(), qPrintable(script.unexpected.join(", ")));
        QVERIFY(ended);
        s.program.reset();
        QVERIFY(!QFileInfo::exists(paths.pending));
        QVERIFY(QDir(folder).rmdir(library::Album::fileNameFor(key)));
        Started again(s.dir.path());
        QVERIFY(library::Album(folder).list().isEmpty());
    }

    // Run as a child by killedWhileRecording: colours the page it starts on, says which, and
    // waits to be killed.
    void colourUntilKilled() {
        const QString folder = qEnvironmentVariable("RASKRASKA_FILM_CHILD");
        if (folder.isEmpty())
            QSKIP("the child of killedWhileRecording");
        Started s(folder);
        for (int i = 0; i < 3; ++i)
            fill(s);
        // How many frames the film holds: waited for, not forced; nothing is closed or kept.
        s.form->colouring().film().flush();
        std::printf("coloured %d %s\n", currentFilm(s).frameCount(),
                    qPrintable(s.form->catalogue().pageKey(s.form->AppState.CurrentPageIndex)));
        std::fflush(stdout);
        QTest::qWait(600000); // killed long before
    }

    // A kill -9 while the child colours, then a start: the page is in the album as it was last
    // coloured, its film opens and ends on that page; nothing is left unkept.
    void killedWhileRecording() {
        QTemporaryDir dir;
        Started::addSamplePacks(dir.path());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RASKRASKA_FILM_CHILD", dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"TestWindowFilm", "colourUntilKilled"});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         out += child.readAllStandardOutput();
                         return out.contains("coloured ") &&
                                out.indexOf('\n', out.indexOf("coloured ")) > 0;
                     },
                     120000),
                 out.constData());
        const QList<QByteArray> said =
            out.mid(out.indexOf("coloured ") + 9).split('\n').first().split(' ');
        const int frames = said[0].toInt();
        const QString key = QString::fromUtf8(said.mid(1).join(' '));
        QCOMPARE(frames, 4); // the page as it opened and three fills
        const QString album = dir.filePath("Мой альбом");
        const film::FilmPaths paths = film::filmPaths(album, key);
        // The fills are in the file as they happened, the child neither closed nor kept it.
        QCOMPARE(film::Film::read(paths.pending).frameCount(), frames);
        QVERIFY(!QFile::exists(albumFile(album, key)));
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QImage last = film::Film::read(paths.pending).stateAfter(3);

        Started again(dir.path());
        const QList<library::AlbumEntry> entries = library::Album(album).list();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].key, key);
        QCOMPARE(library::Album::open(albumFile(album, key), QSize()), last);
        QVERIFY(!QFile::exists(paths.pending));
        const int node = again.form->catalogue().albumNode() + 1;
        QVERIFY(filmButtonOf(again, node));
        again.form->showAlbumFilm(node);
        QVERIFY(again.form->filmWindow());
        QCOMPARE(again.form->filmWindow()->player().frameCount(), frames);
        again.form->filmWindow()->showFrame(3);
        QCOMPARE(again.form->filmWindow()->player().image(), last);
    }
};
RASKRASKA_TEST(TestWindowFilm)
#include "test_window_film.moc"
