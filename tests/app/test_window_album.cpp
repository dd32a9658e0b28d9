// The album and the catalogue's pictures in the window with the real sample packs: what keeps a
// page, opening a kept page, faults that must not block the child, and the pictures made once.
#include "app/folders.h"
#include "app/main_window.h"
#include "app/options_dialog.h"
#include "app/paint_box.h"
#include "app_fixture.h"
#include "core/random_source.h"
#include "library/album.h"
#include "modal_script.h"
#include "small_disk.h"
#include "started.h"
#include "test_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

namespace {

// A press and release of the fill tool (blue) in a white area: the page is changed.
void colour(Started& s) {
    const QPoint at = whitePoint(s.form->page().PageBitmap());
    QVERIFY(!at.isNull());
    s.form->PaintBox1MouseDown(Qt::LeftButton, at.x(), at.y());
    s.form->PaintBox1MouseUp(Qt::LeftButton, at.x(), at.y());
    QCOMPARE(s.pixel(at), qRgb(0, 0, 255));
}

QList<library::AlbumEntry> albumOf(const Started& s) {
    return library::Album(s.form->AppState.folders.album).list();
}

QString thumbnailFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/thumbnails/";
}

} // namespace

class TestWindowAlbum : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void whatKeepsAPage_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("action");
        for (const char* action : {"random", "catalogue", "clear", "close", "exit"}) {
            QTest::newRow(qPrintable(QString("changed, %1").arg(action))) << true << action;
            QTest::newRow(qPrintable(QString("unchanged, %1").arg(action))) << false << action;
        }
    }
    void whatKeepsAPage() {
        QFETCH(bool, changed);
        QFETCH(QString, action);
        MessageRecorder messages;
        auto s = std::make_unique<Started>();
        app::TForm1* form = s->form;
        const int page = form->AppState.CurrentPageIndex;
        const QString key = form->catalogue().pageKey(page);
        if (changed)
            colour(*s);
        const QImage coloured = form->page().PageBitmap();

        if (action == "random") {
            s->randomPage();
        } else if (action == "catalogue") {
            const int other = s->firstPageOfPack(page == s->firstPageOfPack(0) ? 1 : 0);
            s->clickTree(other);
            QCOMPARE(form->AppState.CurrentPageIndex, other);
        } else if (action == "clear") {
            form->Button_SterkaClick();
        } else if (action == "close") {
            form->close();
        } else {
            bool ended = false;
            form->endMessageLoop = [&ended] { ended = true; };
            form->findChild<QAction*>("menu_exit")->trigger();
            QVERIFY(ended);
        }
        const QList<library::AlbumEntry> album = albumOf(*s);
        QVERIFY(messages.messages.empty());
        if (!changed) {
            QVERIFY(album.isEmpty());
            return;
        }
        QCOMPARE(album.size(), 1);
        QCOMPARE(album[0].key, key);
        QCOMPARE(album[0].caption, form->catalogue().node(page).caption);
        const QString file = QDir(form->AppState.folders.album).filePath(album[0].file);
        QCOMPARE(library::Album::open(file, coloured.size()), coloured);
        if (action != "close" && action != "exit") {
            // The branch shows it, last of the top level, after "Мои раскраски".
            const int node = form->catalogue().albumNode();
            QCOMPARE(node, form->catalogue().size() - 2);
            QCOMPARE(form->catalogue().node(node).caption, QString("Мой альбом"));
            QCOMPARE(form->catalogue().ownPagesNode(), node - 1);
            QCOMPARE(form->TreeView1->topLevelItem(6)->childCount(), 1);
        }
        if (action == "exit") {
            // "Выход" keeps the page as the close does, with the settings and the statistics.
            const QDir data(form->AppState.folders.data);
            QVERIFY(data.exists("config.ini") && data.exists("stat.dat"));
        }
    }

    // Colour a page, press Random, find it in "Мой альбом", open it and see the colouring; colour
    // on, and the same entry holds the new colouring; Clear gives the clean page.
    void colourRandomAndOpenItFromTheAlbum() {
        Started s;
        app::TForm1* form = s.form;
        const int page = form->AppState.CurrentPageIndex;
        const QImage clean = form->page().PageBitmap();
        colour(s);
        const QImage coloured = form->page().PageBitmap();
        s.randomPage();
        QVERIFY(form->page().PageBitmap() != coloured);

        const int kept = form->catalogue().albumNode() + 1;
        QCOMPARE(form->catalogue().node(kept).caption, form->catalogue().node(page).caption);
        s.clickTree(kept);
        QCOMPARE(form->page().PageBitmap(), coloured);
        QCOMPARE(form->AppState.CurrentPageIndex, kept);
        QCOMPARE(form->AppState.PageCounts[std::size_t(kept)].name,
                 form->catalogue().node(page).caption);

        // Colouring on goes into the same entry.
        const QPoint at = whitePoint(coloured);
        form->NewCursor("Красный", 0x0000FF, false);
        form->PaintBox1MouseDown(Qt::LeftButton, at.x(), at.y());
        form->PaintBox1MouseUp(Qt::LeftButton, at.x(), at.y());
        const QImage more = form->page().PageBitmap();
        form->Button_SterkaClick();
        QCOMPARE(form->page().PageBitmap(), clean); // the page as it was before any colouring
        const QList<library::AlbumEntry> album = albumOf(s);
        QCOMPARE(album.size(), 1);
        QCOMPARE(library::Album::open(QDir(form->AppState.folders.album).filePath(album[0].file),
                                      more.size()),
                 more);
    }

    // An own picture opened while the album holds pages goes in before the album: every node
    // of the tree still carries its index, and the album stays last.
    void anOwnPictureGoesInBeforeTheAlbum() {
        Started s;
        app::TForm1* form = s.form;
        colour(s);
        s.randomPage();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const QString file = s.dir.filePath("кот.png");
        QVERIFY(picture.save(file));
        form->asks.chooseOwnPicture = [file] { return file; };
        form->menu_openClick();
        const library::Catalogue& c = form->catalogue();
        const int own = c.ownPictureNode("кот.bmp");
        QCOMPARE(form->AppState.CurrentPageIndex, own);
        QCOMPARE(c.albumNode(), own + 1);
        QCOMPARE(c.node(c.size() - 1).parent, c.albumNode());
        QTreeWidgetItemIterator it(form->TreeView1);
        for (int i = 0; *it; ++it, ++i) {
            QCOMPARE((*it)->data(0, Qt::UserRole).toInt(), i);
            QCOMPARE((*it)->text(0), c.node(i).caption);
        }
        // The kept page still opens from its new place.
        s.clickTree(c.albumNode() + 1);
        QCOMPARE(form->AppState.CurrentPageIndex, c.albumNode() + 1);
        QCOMPARE(
            form->page().PageBitmap(),
            library::Album::open(QDir(form->AppState.folders.album).filePath(albumOf(s)[0].file),
                                 form->page().PageBitmap().size()));
    }

    // A page the album cannot take (a full disk, a folder that refuses files) is never dropped
    // in silence: every way of replacing it and both ways of ending ask the parent, with the
    // reason, and wait for the answer. "Оставить на экране" (also Esc) keeps the canvas and the
    // window as they are; "Сохранить как..." saves it elsewhere and goes on; "Не сохранять"
    // goes on without it.
    void aPageTheAlbumCannotTakeIsNeverDroppedInSilence_data() {
        QTest::addColumn<QString>("disk");   // "full" or "read-only"
        QTest::addColumn<QString>("action"); // what would replace the page or end the program
        QTest::addColumn<QString>("answer"); // the button the parent presses
        for (const char* action : {"random", "catalogue", "clear", "open", "close", "exit"})
            QTest::newRow(qPrintable(QString("%1, kept on the canvas").arg(action)))
                << "full" << action << "Button_Keep";
        QTest::newRow("random, saved elsewhere") << "full"
                                                 << "random"
                                                 << "Button_SaveAs";
        QTest::newRow("close, saved elsewhere") << "full"
                                                << "close"
                                                << "Button_SaveAs";
        QTest::newRow("exit, let go") << "full"
                                      << "exit"
                                      << "Button_LetGo";
        QTest::newRow("catalogue, let go") << "full"
                                           << "catalogue"
                                           << "Button_LetGo";
        QTest::newRow("read-only folder, close, kept") << "read-only"
                                                       << "close"
                                                       << "Button_Keep";
        QTest::newRow("read-only folder, random, let go") << "read-only"
                                                          << "random"
                                                          << "Button_LetGo";
    }
    void aPageTheAlbumCannotTakeIsNeverDroppedInSilence() {
        QFETCH(QString, disk);
        QFETCH(QString, action);
        QFETCH(QString, answer);
        MessageRecorder messages;
        Started s(true, [](const QDir& folder) { folder.mkpath("Мой альбом"); });
        app::TForm1* form = s.form;
        std::unique_ptr<SmallDisk> small;
        std::unique_ptr<ReadOnlyFolder> locked;
        if (disk == "full") {
            small = std::make_unique<SmallDisk>(64, form->AppState.folders.album);
            if (!small->ok())
                QSKIP(SmallDisk::skipReason());
            small->fill();
        } else {
            locked = std::make_unique<ReadOnlyFolder>(form->AppState.folders.album);
            if (!locked->ok())
                QSKIP("this machine cannot make a folder read-only");
        }
        const int page = form->AppState.CurrentPageIndex;
        const QPoint colouredAt = whitePoint(form->page().PageBitmap());
        colour(s);
        const QImage coloured = form->page().PageBitmap();
        const QString savedAs = s.dir.filePath("elsewhere/Маша.bmp");
        QVERIFY(QDir().mkpath(s.dir.filePath("elsewhere")));
        QString proposed;
        form->asks.chooseSaveFile = [&](const QString& p) {
            proposed = p;
            return savedAs;
        };
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(s.dir.filePath("кот.png")));
        form->asks.chooseOwnPicture = [&] { return s.dir.filePath("кот.png"); };
        bool ended = false;
        form->endMessageLoop = [&ended] { ended = true; };

        QString asked;
        ModalScript script;
        script.then([](QWidget* w) { return w->findChild<QPushButton*>("Button_Keep"); },
                    [&](QWidget* w) {
                        asked = static_cast<QMessageBox*>(w)->text();
                        QCOMPARE(static_cast<QMessageBox*>(w)->textFormat(), Qt::PlainText);
                        QTest::mouseClick(w->findChild<QPushButton*>(answer), Qt::LeftButton);
                    });
        bool closed = false;
        const bool ending = action == "close" || action == "exit";
        const int selectedBefore = form->catalogueTree().selected();
        if (action == "random") {
            core::RandomSource::instance().setFixedSeed(3); // draws a page, not a branch
            form->findChild<QAbstractButton*>("Button_RndRaskraska")->click();
            core::RandomSource::instance().clearFixedSeed();
        } else if (action == "catalogue") {
            s.clickTree(s.firstPageOfPack(page == s.firstPageOfPack(0) ? 1 : 0));
        } else if (action == "clear") {
            form->findChild<QAbstractButton*>("Button_Sterka")->click();
        } else if (action == "open") {
            form->findChild<QAction*>("menu_open")->trigger();
        } else if (action == "close") {
            closed = form->close();
        } else {
            form->findChild<QAction*>("menu_exit")->trigger();
        }
        QVERIFY2(script.finished(), qPrintable(script.unexpected.join(", ")));
        const QString reason = disk == "full" ? "на диске не хватает места" : "нет прав";
        QVERIFY2(asked.startsWith("Раскраску не удалось сохранить в «Мой альбом»: " + reason),
                 qPrintable(asked));
        QVERIFY(albumOf(s).isEmpty());

        const bool goesOn = answer != "Button_Keep";
        QCOMPARE(closed || ended, goesOn && ending);
        if (!goesOn) {
            // The canvas as it was, the page still the current one and shown as chosen.
            QCOMPARE(form->page().PageBitmap(), coloured);
            QCOMPARE(form->AppState.CurrentPageIndex, page);
            QCOMPARE(form->catalogueTree().selected(), ending ? selectedBefore : page);
            QVERIFY(form->isVisible());
            QVERIFY(messages.messages.empty());
            // Nothing of the close was written: the close is still to come.
            QVERIFY(!QFileInfo::exists(app::statPath(form->AppState.folders)));
            return;
        }
        if (action == "random" || action == "catalogue")
            QVERIFY(form->page().PageBitmap() != coloured);
        if (answer == "Button_SaveAs") {
            QCOMPARE(QFileInfo(proposed).absolutePath(),
                     QDir::cleanPath(form->AppState.folders.savedPages));
            const QImage saved(savedAs);
            QCOMPARE(saved.size(), coloured.size());
            QCOMPARE(saved.pixel(colouredAt) | 0xFF000000u, qRgb(0, 0, 255));
        }
    }

    void switchedOffKeepsNothingAndShowsNoAlbum() {
        Started s;
        s.program->options()->CheckBox_Album->setChecked(false);
        QCOMPARE(s.form->catalogue().albumNode(), -1);
        QCOMPARE(s.form->TreeView1->topLevelItemCount(), 6);
        colour(s);
        s.randomPage();
        QVERIFY(albumOf(s).isEmpty());
    }

    // Every page node and pack node gets a picture in the background; the second start takes
    // them all from the cache; the tree keeps its nodes and their indexes.
    void picturesOfThePagesMadeOnceAndTheTreeUnchanged() {
        QDir(thumbnailFolder()).removeRecursively();
        const auto prepare = [](const QDir& folder) {
            folder.mkpath("Мои раскраски");
            QFile junk(folder.filePath("Мои раскраски/сломано.png"));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a picture");
        };
        int pages = 0;
        for (int start = 0; start < 2; ++start) {
            Started s(true, prepare);
            app::TForm1* form = s.form;
            // Begun after the first page shows, with the tree's rows made tall.
            QVERIFY(QTest::qWaitFor(
                [form] {
                    return form->TreeView1->iconSize().height() > 24 &&
                           form->thumbnails().pending() == 0;
                },
                60000));
            const library::Catalogue& c = form->catalogue();
            const int side = form->TreeView1->iconSize().height();
            QVERIFY(side >= 96);
            int pictured = 0, expected = 0;
            QTreeWidgetItemIterator it(form->TreeView1);
            for (int i = 0; *it; ++it, ++i) {
                QCOMPARE((*it)->data(0, Qt::UserRole).toInt(), i); // display order = index
                QCOMPARE((*it)->text(0), c.node(i).caption);
                const bool picture = (*it)->icon(0).availableSizes().value(0).height() >= side;
                pictured += picture;
                const bool broken = c.node(i).caption == "сломано.png";
                const bool page = c.node(i).image != 0;
                expected += page && !broken;
                QCOMPARE(picture, page && !broken);
            }
            QCOMPARE(pictured, expected);
            if (start == 0) {
                pages = form->thumbnails().made();
                QVERIFY(pages > 100); // 143 sample pages, their packs share their first page's
                QCOMPARE(form->thumbnails().fromCache(), expected - pages);
            } else {
                QCOMPARE(form->thumbnails().made(), 0);
                QCOMPARE(form->thumbnails().fromCache(), expected);
            }
        }
    }
};

RASKRASKA_TEST(TestWindowAlbum)
#include "test_window_album.moc"
