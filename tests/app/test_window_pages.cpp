// The main window with the real sample packs: the catalogue, the random page, the page handlers
// and the file commands, driven through the window's controls.
#include "app/main_window.h"
#include "app/option_strip.h"
#include "app/options_dialog.h"
#include "app/page_print.h"
#include "app/paint_box.h"
#include "app/program.h"
#include "app_fixture.h"
#include "core/random_source.h"
#include "library/pack_writer.h"
#include "modal_script.h"
#include "started.h"
#include "test_registry.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <optional>

class TestWindowPages : public QObject {
    Q_OBJECT
private slots:
    // In test mode QStandardPaths points its writable locations at separate test folders, so a run
    // leaves the user's own settings and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startsWithThePacksAndARandomPage() {
        Started s;
        const library::Catalogue& cat = s.form->catalogue();
        int packs = 0;
        for (const auto& n : cat.nodes())
            packs += n.image == 1;
        QCOMPARE(packs, 5);
        QCOMPARE(cat.node(cat.ownPagesNode()).caption, QString("Мои раскраски"));
        QCOMPARE(s.form->TreeView1->topLevelItemCount(), 6);
        QVERIFY(s.form->AppState.CurrentPageIndex > 0);
        QCOMPARE(s.form->page().PageBitmap().size(), s.form->PaintBox1->size());
        // The random page starts a fresh history with itself as the first state.
        const canvas::HistoryRing& history = s.form->page().history();
        QCOMPARE(history.statesBack(), 0);
        QCOMPARE(history.slotImage(history.position()), s.form->page().PageBitmap());
        QCOMPARE(s.form->AppState.CurrentTool, core::tool::Fill);
        QCOMPARE(s.form->AppState.CurrentColour, core::TColor(0xFF0000));
        QCOMPARE(s.form->AppState.ColourKind, core::colourkind::Ordinary);
        QCOMPARE(s.form->PageControl_Dop->currentWidget(), s.form->PageControl_Dop->Tab_Zalivka);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->pixmap().size(), QSize(144, 102));
        QVERIFY(!s.form->Label_Error->isVisibleTo(s.form));
    }

    // With one small pack the start used to land on "Мои раскраски" half the time and leave no
    // page at all; it always opens a page.
    void theStartAlwaysOpensAPage() {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixel(3, 3, qRgb(0, 0, 0));
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "BMP"));
        // The seed must be fixed before Started is built, for the start itself makes the random
        // choice. Six seeds give the choice several chances to fall on the empty branch.
        for (quint64 seed = 1; seed <= 6; ++seed) {
            core::RandomSource::instance().setFixedSeed(seed);
            Started s(false, [&](const QDir& folder) {
                library::PackWriter::writeFile(folder.filePath("pak/Один.pak"),
                                               {{"Страница.bmp", bmp}});
            });
            // Cleared before the checks: a failing QCOMPARE returns from the test at once and
            // would leave the seed fixed for the tests after it.
            core::RandomSource::instance().clearFixedSeed();
            // The catalogue is then node 0 the pack, node 1 its only page and node 2 "Мои
            // раскраски", so 1 is the only index that is a page.
            QCOMPARE(s.form->AppState.CurrentPageIndex, 1);
            QVERIFY(!s.form->page().PageBitmap().isNull());
        }
    }

    void aClickOnAPageOpensItAndColouringSurvivesLookingAtTheCatalogue() {
        Started s;
        // Packs are counted from 0 here, so this is the first page of the second pack.
        const int page = s.firstPageOfPack(1);
        s.clickTree(page);
        QCOMPARE(s.form->AppState.CurrentPageIndex, page);
        // PageCounts is indexed by catalogue node, the same number as CurrentPageIndex, so the two
        // lists have to stay in step.
        QCOMPARE(s.form->AppState.PageCounts[std::size_t(page)].name,
                 s.form->catalogue().node(page).caption);

        const QPoint inside = whitePoint(s.form->page().PageBitmap());
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, inside);
        QCOMPARE(s.pixel(inside), qRgb(0, 0, 255)); // blue at start

        // Only looking at the catalogue keeps the colouring.
        QTest::mouseClick(s.form->findChild<QToolButton*>("Button_Folder"), Qt::LeftButton);
        QVERIFY(s.form->Panel_Tree->isVisible());
        QCOMPARE(s.form->Panel_Right->width(), 430);
        // A move with no button held, sent straight to the canvas: sendEvent returns after it is
        // handled, so the panel's state can be checked on the next line. It is the move alone that
        // must close the panel, and without painting anything.
        QMouseEvent move(QEvent::MouseMove, inside + QPoint(3, 3),
                         s.form->PaintBox1->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(s.form->PaintBox1, &move);
        QVERIFY(!s.form->Panel_Tree->isVisible());
        QCOMPARE(s.form->Panel_Right->width(), 145);
        QCOMPARE(s.pixel(inside), qRgb(0, 0, 255));

        // A press hides the panel too.
        s.form->Button_FolderClick();
        QTest::mousePress(s.form->PaintBox1, Qt::RightButton, {}, inside);
        QVERIFY(!s.form->Panel_Tree->isVisible());
        QVERIFY(s.form->img4->isVisible()); // the right button toggles the magnifier
    }

    // Clicks on the tree that do not pick another page leave the colouring alone: a branch arrow,
    // the empty space below the nodes, the page already on the canvas.
    void treeClicksThatPickNoOtherPageKeepTheColouring() {
        Started s;
        const int page = s.firstPageOfPack(0);
        s.clickTree(page);
        const QPoint inside = whitePoint(s.form->page().PageBitmap());
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, inside);
        // A copy of its own, so later changes to the canvas do not reach the picture compared
        // against.
        const QImage coloured = s.form->page().PageBitmap();

        s.form->Button_FolderClick();
        QTreeWidget* tree = s.form->TreeView1;
        // A pack's node comes directly before its first page, so page - 1 is the branch that holds
        // it.
        QTreeWidgetItem* pack = s.item(page - 1);
        const QRect row = tree->visualItemRect(pack);
        // The item's rectangle starts to the right of its indentation, and the arrow is drawn in
        // that indentation. With an indentation of 20 the click lands 10 pixels left of the row.
        const QPoint arrow(row.left() - tree->indentation() / 2, row.center().y());
        // Two clicks, an even number, leave the branch as it was found, so the page's row is there
        // for the click further down.
        for (int i = 0; i < 2; ++i) { // collapse, then expand again
            const bool expanded = pack->isExpanded();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, arrow);
            QCOMPARE(pack->isExpanded(), !expanded);
        }
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(5, tree->viewport()->height() - 3)); // empty space
        s.clickTree(page);                                            // the page on the canvas
        QCOMPARE(s.form->page().PageBitmap(), coloured);

        s.clickTree(page + 1); // another page opens; "Назад" brings the colouring back
        QVERIFY(s.form->page().PageBitmap() != coloured);
        QCOMPARE(s.form->AppState.CurrentPageIndex, page + 1);
        // Opening a page adds to the history instead of starting it again, so one step back
        // crosses from the new page to the coloured one.
        QTest::mouseClick(s.form->findChild<QToolButton*>("BitBtn19"), Qt::LeftButton);
        QCOMPARE(s.form->page().PageBitmap(), coloured);
    }

    // One click on a pack's picture or on its caption opens it, and a double click keeps it
    // open; the page on the canvas stays. So does "Мои раскраски".
    void oneClickOnABranchOpensIt() {
        Started s;
        const QImage page = s.form->page().PageBitmap();
        const int current = s.form->AppState.CurrentPageIndex;
        s.form->Button_FolderClick();
        QTreeWidget* tree = s.form->TreeView1;
        QTreeWidgetItem* pack = s.item(0);
        QTreeWidgetItem* own = s.item(s.form->catalogue().ownPagesNode());
        const auto click = [tree](QTreeWidgetItem* item, bool onPicture, bool twice = false) {
            // A click outside the viewport would reach no row, so the item is brought into view
            // before its rectangle is taken.
            tree->scrollToItem(item);
            const QRect row = tree->visualItemRect(item);
            // The picture is at the left end of the row: with icons 32 wide the click lands 32 / 2
            // + 4 = 20 pixels in. The middle of the row stands for the caption.
            const QPoint at =
                onPicture ? QPoint(row.left() + tree->iconSize().width() / 2 + 4, row.center().y())
                          : row.center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            if (twice) { // as a double click comes: press, release, double click, release
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
            }
        };
        QVERIFY(!pack->isExpanded());
        click(pack, true);
        QVERIFY(pack->isExpanded());
        pack->setExpanded(false);
        click(pack, false);
        QVERIFY(pack->isExpanded());
        pack->setExpanded(false);
        // The first click of the pair has already opened the branch; if the double click toggled
        // it again, it would end up closed.
        click(pack, false, true);
        QVERIFY(pack->isExpanded());
        QVERIFY(!own->isExpanded());
        click(own, false);
        QVERIFY(own->isExpanded());
        QCOMPARE(s.form->page().PageBitmap(), page);
        QCOMPARE(s.form->AppState.CurrentPageIndex, current);
    }

    // What the window plays, heard through the player it was given: the page chime at the start,
    // the fill chime, the rotate word in the language chosen, nothing once sounds are off.
    void theWindowsSounds() {
        // The configuration has to be in the folder before the window starts, since the chime of
        // the start is the first thing checked.
        Started s(true, [](const QDir& folder) {
            QFile::copy(RASKRASKA_SOURCE_DIR "/resources/config.ini",
                        folder.filePath("config.ini"));
        });
        QCOMPARE(s.player->requests, QStringList{"once S1"});
        // The box turns sounds off when it is checked, so unchecked means that they play.
        QVERIFY(!s.form->Fm_Options->CheckBox_Sound->isChecked());
        // The plain fill's chime: a fill held at a hole says its own word (TestWindowGaps).
        s.form->Fm_Options->CheckBox_CloseGaps->setChecked(false);
        s.player->requests.clear();
        const QPoint inside = whitePoint(s.form->page().PageBitmap());
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, inside);
        auto* rotate = s.form->findChild<QToolButton*>("Button_Rotate");
        QTest::mouseClick(rotate, Qt::LeftButton);
        // N4 switches the window to English; the same rotate button then asks for EN_ROTATE in
        // place of POVERNUT.
        s.form->N4->trigger();
        QTest::mouseClick(rotate, Qt::LeftButton);
        // The order counts: the fill, the turn in Russian, the turn in English. The change of
        // language asks for no sound of its own.
        QCOMPARE(s.player->requests, (QStringList{"once S3", "once POVERNUT", "once EN_ROTATE"}));

        s.player->requests.clear();
        s.form->Fm_Options->CheckBox_Sound->setChecked(true);
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, inside + QPoint(1, 0));
        QTest::mouseClick(rotate, Qt::LeftButton);
        QVERIFY(s.player->requests.isEmpty());
    }

    void fillHistoryAndClear() {
        Started s;
        // A page picked from the tree, not the random one of the start, so the test works on the
        // same picture each time.
        s.clickTree(s.firstPageOfPack(0));
        const QImage loaded = s.form->page().PageBitmap();
        const QPoint inside = whitePoint(loaded);
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, inside);
        QVERIFY(s.form->page().PageBitmap() != loaded);

        QTest::mouseClick(s.form->findChild<QToolButton*>("BitBtn19"), Qt::LeftButton); // back
        QCOMPARE(s.form->page().PageBitmap(), loaded);
        QTest::mouseClick(s.form->findChild<QToolButton*>("BitBtn22"), Qt::LeftButton); // forward
        QCOMPARE(s.pixel(inside), qRgb(0, 0, 255));

        QTest::mouseClick(s.form->findChild<QToolButton*>("Button_Rotate"), Qt::LeftButton);
        QTest::mouseClick(s.form->findChild<QToolButton*>("Button_Rotate"), Qt::LeftButton);
        QCOMPARE(s.pixel(inside), qRgb(0, 0, 255)); // two half turns give the page back

        // First Clear: the page as loaded, and "Назад" gives the colouring back, "Вперед" the
        // clean page again.
        const QImage coloured = s.form->page().PageBitmap();
        auto* clear = s.form->findChild<QToolButton*>("Button_Sterka");
        auto* back = s.form->findChild<QToolButton*>("BitBtn19");
        auto* forward = s.form->findChild<QToolButton*>("BitBtn22");
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(s.form->page().PageBitmap(), loaded);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(s.form->page().PageBitmap(), coloured);
        QTest::mouseClick(forward, Qt::LeftButton);
        QCOMPARE(s.form->page().PageBitmap(), loaded);

        // A double click on Clear: the page, then a white sheet; one "Назад" brings the
        // colouring back, for the two Clears are one step.
        QTest::mouseClick(back, Qt::LeftButton);
        // Taken after the step back, so it is the depth at the coloured page. If it is 3, both
        // Clears together must make it 4, not 5.
        const int statesBack = s.form->page().history().statesBack();
        QTest::mouseClick(clear, Qt::LeftButton);
        QTest::mouseClick(clear, Qt::LeftButton);
        const QImage& blank = s.form->page().PageBitmap();
        // The alpha byte is set to 255, as qRgb gives it, so that only the colours are compared.
        QCOMPARE(blank.pixel(inside) | 0xFF000000u, qRgb(255, 255, 255));
        QImage white(blank.size(), blank.format());
        white.fill(Qt::white);
        QCOMPARE(blank, white);
        QCOMPARE(s.form->page().history().statesBack(), statesBack + 1);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(s.form->page().PageBitmap(), coloured);
        QTest::mouseClick(forward, Qt::LeftButton);
        // Going forward leads straight to the white sheet: the clean page between the two Clears
        // is not kept as a state.
        QCOMPARE(s.form->page().PageBitmap(), white);

        // A press on the page between two Clears: the second one gives the page again.
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, inside);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(s.form->page().PageBitmap(), loaded);
    }

    // Pages of a pack that do not decode: the start draws again until a page opens, whatever
    // the draw, and says nothing (the child chose nothing).
    void theStartPassesOverAPageThatDoesNotOpen() {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter(&picture).fillRect(5, 5, 10, 10, Qt::black);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "BMP"));
        std::vector<library::PackEntry> pages;
        for (int i = 0; i < 12; ++i)
            pages.push_back({QString("Битая%1.bmp").arg(i), "BM not a picture"});
        pages.push_back({"Целая.bmp", bmp});
        for (quint64 seed = 1; seed <= 3; ++seed) {
            MessageRecorder messages;
            core::RandomSource::instance().setFixedSeed(seed);
            Started s(false, [&](const QDir& folder) {
                library::PackWriter::writeFile(folder.filePath("pak/Пакет.pak"), pages);
            });
            core::RandomSource::instance().clearFixedSeed();
            QCOMPARE(s.form->AppState.CurrentPageIndex, 13);
            const QImage page = s.form->page().PageBitmap();
            bool black = false;
            for (int y = 0; y < page.height() && !black; y += 4)
                for (int x = 0; x < page.width() && !black; x += 4)
                    black = (page.pixel(x, y) & 0xFFFFFF) == 0;
            QVERIFY2(black, "the canvas is empty");
            QVERIFY(messages.messages.empty());
        }
    }

    // A pack cut short is named once, at the start, and not again when the catalogue is built
    // anew; the page it cut is not in the catalogue.
    void aPackCutShortIsSaidOnce() {
        MessageRecorder messages;
        Started s(true, [](const QDir& folder) {
            QFile pack(folder.filePath("pak/Оборванный.pak"));
            QVERIFY(pack.open(QIODevice::WriteOnly));
            library::PackWriter::writeRecord(pack, {"Первая.bmp", "BM whole enough"});
            QByteArray cut;
            QBuffer buffer(&cut);
            buffer.open(QIODevice::WriteOnly);
            library::PackWriter::writeRecord(buffer, {"Вторая.bmp", QByteArray(100, 'x')});
            pack.write(cut.chopped(40));
        });
        QCOMPARE(int(messages.messages.size()), 1);
        QVERIFY2(messages.messages[0].text.contains(
                     "Пакет раскрасок Оборванный.pak повреждён: он обрывается на странице "
                     "«Вторая.bmp», эта страница пропущена."),
                 qPrintable(messages.messages[0].text));
        const library::Catalogue& c = s.form->catalogue();
        bool cutShown = false, wholeShown = false;
        for (int i = 0; i < c.size(); ++i) {
            cutShown = cutShown || c.node(i).caption == "Вторая";
            wholeShown = wholeShown || c.node(i).caption == "Первая";
        }
        QVERIFY(wholeShown && !cutShown);
        s.form->reloadCatalogue();
        QCOMPARE(int(messages.messages.size()), 1);
    }

    void aPageThatDoesNotDecodeIsToldAndChangesNothing() {
        // A fixed seed makes the start pick the same page on each run; the checks below need that
        // pick to be another page than the broken file.
        core::RandomSource::instance().setFixedSeed(11);
        // Built before Started, so that a message shown during the start would be caught as well.
        MessageRecorder messages;
        Started s(true, [](const QDir& folder) {
            folder.mkpath("Мои раскраски");
            QFile bad(folder.filePath("Мои раскраски/сломанная.png"));
            // QVERIFY returns from the lambda only; the failure is still recorded, but the window
            // starts all the same.
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("not a picture at all");
        });
        core::RandomSource::instance().clearFixedSeed();
        // "Мои раскраски" comes after the packs and holds this one file, so the file is the last
        // node.
        const int bad = s.form->catalogue().size() - 1;
        QCOMPARE(s.form->catalogue().node(bad).caption, QString("сломанная.png"));
        QVERIFY(s.form->AppState.CurrentPageIndex != bad);
        QVERIFY(messages.messages.empty());
        const QImage before = s.form->page().PageBitmap();
        const int index = s.form->AppState.CurrentPageIndex;
        const int position = s.form->page().history().position();
        s.clickTree(bad);
        // Exactly one message, and after it the page, its index and the place in the history are
        // all as before: the picture has to be decoded before any of them is touched.
        QCOMPARE(messages.messages.size(), size_t(1));
        QCOMPARE(s.form->page().PageBitmap(), before);
        QCOMPARE(s.form->AppState.CurrentPageIndex, index);
        QCOMPARE(s.form->page().history().position(), position);
    }

    void noPacksAndNoOwnPicturesGivesTheBlankPageWithoutHanging() {
        Started s(false);
        QCOMPARE(s.form->catalogue().size(), 1); // only "Мои раскраски"
        QVERIFY(!s.form->page().PageBitmap().isNull());
        // With no page to draw, the random choice must give up instead of drawing again and again;
        // the index stays 0.
        QTest::mouseClick(s.form->findChild<QToolButton*>("Button_RndRaskraska"), Qt::LeftButton);
        QCOMPARE(s.form->AppState.CurrentPageIndex, 0);
    }

    void openOwnPictureTwiceAndSave() {
        Started s;
        QTemporaryDir elsewhere;
        const QString photo = elsewhere.filePath("фото.jpg");
        QImage picture(3000, 2000, QImage::Format_RGB32); // larger than the screen
        picture.fill(Qt::white);
        QVERIFY(picture.save(photo, "JPG"));
        s.form->asks.chooseOwnPicture = [&] { return photo; };
        s.form->findChild<QAction*>("menu_open")->trigger();
        const library::Catalogue& cat = s.form->catalogue();
        const int nodes = cat.size();
        // Opened again, the picture is rewritten and keeps its one node.
        s.form->AppState.CurrentPageIndex = 0;
        s.form->findChild<QAction*>("menu_open")->trigger();
        QCOMPARE(cat.size(), nodes);
        QCOMPARE(cat.node(cat.size() - 1).caption, QString("фото.bmp"));
        QVERIFY(cat.node(cat.size() - 2).caption != QString("фото.bmp"));
        QCOMPARE(s.form->AppState.CurrentPageIndex, cat.size() - 1);
        const QSize stored = QImageReader(s.dir.filePath("Мои раскраски/фото.bmp")).size();
        const QSize screen = s.form->screen()->size();
        QVERIFY(stored.width() == screen.width() || stored.height() == screen.height());
        QVERIFY(stored.width() <= screen.width() && stored.height() <= screen.height());
        QVERIFY(s.item(cat.size() - 1)->isSelected());

        QString proposed;
        const QString target = s.dir.filePath("saved.bmp");
        s.form->asks.chooseSaveFile = [&](const QString& p) {
            proposed = p;
            return target;
        };
        MessageRecorder messages;
        s.form->findChild<QAction*>("menu_Save")->trigger();
        QCOMPARE(QFileInfo(proposed).fileName(), QString("Ребенок1.bmp"));
        QImage saved(target);
        QCOMPARE(saved.depth(), 8);
        QCOMPARE(saved.size(), s.form->page().PageBitmap().size());
    }

    // "Сохранить раскраску..." proposes the desktop's pictures folder ("Изображения" on a
    // Russian desktop), in a "Раскраски" made for it, or the program's own folder where the
    // desktop has none; it writes a BMP, a PNG or a JPEG as the name's ending says, and says
    // where it went, offering "Открыть папку".
    void savesAsBmpPngOrJpegWhereItSays_data() {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("BMP into the pictures folder") << true << "Маша.bmp" << QByteArray("bmp");
        QTest::newRow("PNG") << true << "Маша.png" << QByteArray("png");
        QTest::newRow("JPEG") << true << "Маша.jpg" << QByteArray("jpeg");
        QTest::newRow("JPEG, any case") << true << "Маша.JPEG" << QByteArray("jpeg");
        QTest::newRow("no pictures folder: the program's own")
            << false << "Маша.png" << QByteArray("png");
    }
    void savesAsBmpPngOrJpegWhereItSays() {
        QFETCH(bool, desktop);
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        std::optional<DesktopFolders> folders;
        if (desktop)
            folders.emplace();
        Started s;
        const QString expected = desktop ? folders->pictures + "/Раскраски"
                                         : QDir::cleanPath(s.form->AppState.folders.savedPages);
        QString proposed, target;
        s.form->asks.chooseSaveFile = [&](const QString& p) {
            proposed = p;
            return target = QFileInfo(p).dir().filePath(name);
        };
        MessageRecorder messages;
        s.form->findChild<QAction*>("menu_Save")->trigger();
        QCOMPARE(proposed, expected + "/Ребенок1.bmp");
        QImageReader reader(target);
        QCOMPARE(reader.format(), format);
        const QImage saved = reader.read().convertToFormat(QImage::Format_RGB32);
        const QImage page = s.form->page().PageBitmap().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved.size(), page.size());
        if (format == "png")
            QCOMPARE(saved, page); // every pixel as it is
        QCOMPARE(int(messages.messages.size()), 1);
        const app::Message& told = messages.messages[0];
        QCOMPARE(told.text, "Раскраска сохранена под именем «" + name + "» в папку\n" + expected);
        QCOMPARE(told.actions.size(), std::size_t(1));
        QCOMPARE(told.actions[0].text, QString("Открыть папку"));
        FolderOpened opened;
        told.actions[0].run();
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(expected)});
    }

    // A parent's own files in "Мои раскраски" (where the open dialog starts), opened through
    // "Открыть свою раскраску...": each opens as the page of its node and stays byte for byte as
    // it was (a large one was once stored again reduced, its greys made black), and nothing is
    // written beside it.
    void aParentsOwnFilesStayAsTheyAre() {
        // White, with a grey band across the middle.
        const auto greyBand = [](QSize size, QRgb grey) {
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(Qt::white);
            for (int y = size.height() * 2 / 5; y < size.height() * 3 / 5; ++y)
                std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)), size.width(), grey);
            return picture;
        };
        Started s(true, [&](const QDir& folder) {
            QVERIFY(folder.mkpath("Мои раскраски"));
            QVERIFY(greyBand({3000, 2000}, qRgb(0x70, 0x70, 0x70))
                        .convertToFormat(QImage::Format_RGB888)
                        .save(folder.filePath("Мои раскраски/большой.bmp"), "BMP"));
            QVERIFY(greyBand({400, 300}, qRgb(0x40, 0x40, 0x40))
                        .save(folder.filePath("Мои раскраски/серый.png"), "PNG"));
        });
        const QDir my(s.form->AppState.folders.myPages);
        const QStringList files = my.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& name : {QString("большой.bmp"), QString("серый.png")}) {
            QFile f(my.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray before = f.readAll();
            f.close();
            const int nodes = s.form->catalogue().size();
            const QImage page = s.form->page().PageBitmap();
            s.form->asks.chooseOwnPicture = [&] { return my.filePath(name); };
            s.form->findChild<QAction*>("menu_open")->trigger();
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(f.readAll() == before, qPrintable(name));
            f.close();
            QCOMPARE(s.form->catalogue().size(), nodes);
            QCOMPARE(s.form->catalogue().node(s.form->AppState.CurrentPageIndex).caption, name);
            QVERIFY(s.form->page().PageBitmap() != page);
        }
        QCOMPARE(my.entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    }

    // A picture from elsewhere whose name another picture of "Мои раскраски" holds: the parent
    // is asked, and only "Заменить" replaces that one; another name keeps both; "Отмена" writes
    // and opens nothing.
    void aPictureOfATakenNameIsNeverStoredUnasked_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("opened"); // empty: nothing
        QTest::newRow("replace") << "Button_Replace"
                                 << "кот.bmp";
        QTest::newRow("another name") << "Button_OtherName"
                                      << "кот (2).bmp";
        QTest::newRow("cancel") << "Button_Cancel"
                                << "";
    }
    void aPictureOfATakenNameIsNeverStoredUnasked() {
        QFETCH(QString, answer);
        QFETCH(QString, opened);
        QImage theirs(60, 40, QImage::Format_RGB888);
        theirs.fill(Qt::white);
        Started s(true, [&](const QDir& folder) {
            QVERIFY(folder.mkpath("Мои раскраски"));
            QVERIFY(theirs.save(folder.filePath("Мои раскраски/кот.bmp"), "BMP"));
        });
        const QDir my(s.form->AppState.folders.myPages);
        const QByteArray before = [&] {
            QFile f(my.filePath("кот.bmp"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QTemporaryDir elsewhere;
        QImage picture(50, 50, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QVERIFY(picture.save(elsewhere.filePath("кот.png"), "PNG"));
        const QImage page = s.form->page().PageBitmap();
        QString question;
        ModalScript script;
        script.then([](QWidget* w) { return w->findChild<QPushButton*>("Button_Replace"); },
                    [&](QWidget* w) {
                        question = static_cast<QMessageBox*>(w)->text();
                        QTest::mouseClick(w->findChild<QPushButton*>(answer), Qt::LeftButton);
                    });
        s.form->asks.chooseOwnPicture = [&] { return elsewhere.filePath("кот.png"); };
        s.form->findChild<QAction*>("menu_open")->trigger();
        QVERIFY2(script.finished(), qPrintable(script.unexpected.join(", ")));
        QVERIFY2(question.contains("уже есть другая картинка «кот.bmp»"), qPrintable(question));
        QCOMPARE(QImage(my.filePath("кот.bmp")).size(),
                 answer == "Button_Replace" ? picture.size() : theirs.size());
        if (answer != "Button_Replace") {
            QFile f(my.filePath("кот.bmp"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
        QCOMPARE(my.exists("кот (2).bmp"), answer == "Button_OtherName");
        if (opened.isEmpty()) {
            QCOMPARE(s.form->page().PageBitmap(), page);
        } else {
            QCOMPARE(s.form->catalogue().node(s.form->AppState.CurrentPageIndex).caption, opened);
            QCOMPARE(s.form->catalogue().ownPictureNode(opened), s.form->AppState.CurrentPageIndex);
        }
    }

    // A parent who opens a picture that cannot become a page is told why; the catalogue and the
    // page stay as they were.
    void aPictureThatCannotBeOpenedIsTold_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        QImage picture(200, 150, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) // busy enough that half is the scan's half
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        picture.save(&jpeg, "JPEG");
        QTest::newRow("a text file named .jpg") << QByteArray("не картинка\n") << "повреждён";
        QTest::newRow("a JPEG cut short")
            << jpeg.data().left(jpeg.data().size() / 2) << "не до конца";
    }
    void aPictureThatCannotBeOpenedIsTold() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        Started s;
        MessageRecorder messages;
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath("фото.jpg");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const QImage page = s.form->page().PageBitmap();
        const int nodes = s.form->catalogue().size();
        s.form->asks.chooseOwnPicture = [&] { return file; };
        s.form->findChild<QAction*>("menu_open")->trigger();
        QCOMPARE(messages.messages.size(), size_t(1));
        const app::Message& m = messages.messages[0];
        QCOMPARE(m.caption, QString("Открыть свою раскраску"));
        QCOMPARE(m.icon, app::MessageIcon::Warning);
        QVERIFY2(m.text.contains(says) && m.text.contains("фото.jpg"), qPrintable(m.text));
        QCOMPARE(s.form->catalogue().size(), nodes);
        QCOMPARE(s.form->page().PageBitmap(), page);
        QVERIFY(!QFile::exists(s.dir.filePath("Мои раскраски/фото.bmp")));
    }

    // "Печать раскраски" shows the print dialog, which always offers Qt's printer to a PDF file;
    // printed, the parent is told where it went. Cancelled, nothing is printed or said.
    void printsThroughTheDialog() {
        Started s;
        MessageRecorder messages;
        QTemporaryDir out;
        const QString pdf = out.filePath("раскраска.pdf");
        bool offersPdf = false;
        ModalScript script;
        const auto isPrint = [](QWidget* w) { return w->objectName() == "Fm_Print"; };
        script.then(isPrint, [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        s.form->findChild<QAction*>("menu_print")->trigger();
        QVERIFY(script.finished());
        QVERIFY(messages.messages.empty());

        script.then(isPrint, [&](QWidget* w) {
            auto* printers = w->findChild<QComboBox*>("printers");
            QVERIFY(printers);
            const int toFile = printers->findText("PDF", Qt::MatchContains);
            offersPdf = toFile >= 0;
            printers->setCurrentIndex(toFile);
            w->findChild<QLineEdit*>("filename")->setText(pdf);
            static_cast<QDialog*>(w)->accept();
        });
        s.form->findChild<QAction*>("menu_print")->trigger();
        QVERIFY(script.finished());
        QVERIFY(offersPdf);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(int(messages.messages.size()), 1);
        QCOMPARE(messages.messages[0].caption, QString("Печать раскраски"));
        QCOMPARE(messages.messages[0].text, "Раскраска напечатана в файл " + pdf + ".");
    }

    // On an A4 sheet either way round, a page of either orientation fills the printable area:
    // as wide or as high as it, its shape kept, centred the other way, and turned a quarter
    // clockwise when its orientation is not the sheet's (its top left corner then at the
    // sheet's top right).
    void thePageFillsTheSheet_data() {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<int>("sheet");
        for (const QSize page : {QSize(400, 300), QSize(300, 420)})
            for (const int sheet : {int(QPageLayout::Portrait), int(QPageLayout::Landscape)})
                QTest::newRow(
                    qPrintable(QString("%1 x %2 page, %3 sheet")
                                   .arg(page.width())
                                   .arg(page.height())
                                   .arg(sheet == QPageLayout::Portrait ? "portrait" : "landscape")))
                    << page << sheet;
    }
    void thePageFillsTheSheet() {
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        QFETCH(QSize, page);
        QFETCH(int, sheet);
        // A black frame with a black mark near the top left corner.
        QImage picture(page, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QPainter paint(&picture);
        paint.fillRect(picture.rect().adjusted(6, 6, -6, -6), Qt::white);
        paint.fillRect(QRect(20, 20, 40, 40), Qt::black);
        paint.end();
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("page.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Orientation(sheet));
        QVERIFY(app::printPage(printer, picture));
        constexpr int Dpi = 60;
        QCOMPARE(QProcess::execute("pdftoppm", {"-r", QString::number(Dpi), "-png", "-singlefile",
                                                out.filePath("page.pdf"), out.filePath("page")}),
                 0);
        const QImage printed =
            QImage(out.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!printed.isNull());
        const QRectF points = printer.pageLayout().paintRect(QPageLayout::Point);
        const QRect printable(
            QPoint(qRound(points.left() * Dpi / 72), qRound(points.top() * Dpi / 72)),
            QPoint(qRound(points.right() * Dpi / 72) - 1, qRound(points.bottom() * Dpi / 72) - 1));
        QRect dark, mark;
        for (int y = 0; y < printed.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(printed.constScanLine(y));
            for (int x = 0; x < printed.width(); ++x)
                if (qGray(line[x]) < 128)
                    dark |= QRect(x, y, 1, 1);
        }
        const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
        const QString shown = QString("printed %1,%2 %3 x %4 in %5,%6 %7 x %8")
                                  .arg(dark.x())
                                  .arg(dark.y())
                                  .arg(dark.width())
                                  .arg(dark.height())
                                  .arg(printable.x())
                                  .arg(printable.y())
                                  .arg(printable.width())
                                  .arg(printable.height());
        QVERIFY2(printable.adjusted(-2, -2, 2, 2).contains(dark), qPrintable(shown));
        const bool turned = (page.width() > page.height()) != (sheet == QPageLayout::Landscape);
        const QSize upright = turned ? page.transposed() : page;
        const bool acrossTheWidth =
            upright.width() * printable.height() > upright.height() * printable.width();
        if (acrossTheWidth)
            QVERIFY2(near(dark.left(), printable.left()) && near(dark.right(), printable.right()) &&
                         near(dark.top() - printable.top(), printable.bottom() - dark.bottom()),
                     qPrintable(shown));
        else
            QVERIFY2(near(dark.top(), printable.top()) && near(dark.bottom(), printable.bottom()) &&
                         near(dark.left() - printable.left(), printable.right() - dark.right()),
                     qPrintable(shown));
        QVERIFY2(std::abs(double(dark.width()) / dark.height() -
                          double(upright.width()) / upright.height()) < 0.02,
                 qPrintable(shown));
        // The mark: dark inside the frame, in the quarter where the page's top left went.
        const QRect inner = dark.adjusted(dark.width() / 20, dark.height() / 20, -dark.width() / 20,
                                          -dark.height() / 20);
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                if (qGray(printed.pixel(x, y)) < 128)
                    mark |= QRect(x, y, 1, 1);
        QVERIFY2(!mark.isEmpty(), qPrintable(shown));
        QCOMPARE(mark.center().x() > dark.center().x(), turned);
        QVERIFY(mark.center().y() < dark.center().y());
    }
};
RASKRASKA_TEST(TestWindowPages)
#include "test_window_pages.moc"
