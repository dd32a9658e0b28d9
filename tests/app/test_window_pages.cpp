// The main window with the real sample packs: the catalogue, the random page, the page handlers
// and the file commands, driven through the window's controls.
#include "app/main_window.h"
#include "app/paint_box.h"
#include "app/program.h"
#include "app_fixture.h"
#include "core/random_source.h"
#include "test_registry.h"

#include <QAction>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A program folder holding the sample packs, started and shown.
struct Started {
    QTemporaryDir dir;
    std::unique_ptr<app::Program> program;
    app::TForm1* form = nullptr;

    explicit Started(bool withPacks = true, const std::function<void(const QDir&)>& prepare = {}) {
        QDir(dir.path()).mkpath("pak");
        if (prepare)
            prepare(QDir(dir.path()));
        if (withPacks)
            for (const QFileInfo& pak :
                 QDir(RASKRASKA_SOURCE_DIR "/resources/pak").entryInfoList({"*.pak"}))
                QFile::copy(pak.filePath(), dir.filePath("pak/" + pak.fileName()));
        program = std::make_unique<app::Program>(dir.path());
        program->start();
        form = program->mainWindow();
        form->resize(1200, 900);
        QVERIFY(showAndWait(form));
    }

    QTreeWidgetItem* item(int index) const {
        QTreeWidgetItemIterator it(form->TreeView1);
        for (; *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == index)
                return *it;
        return nullptr;
    }
    // A real click on the node in the open catalogue.
    void clickTree(int index) {
        form->Button_FolderClick();
        QTreeWidget* tree = form->TreeView1;
        tree->scrollToItem(item(index));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item(index)).center());
    }
    int firstPageOfPack(int pack) const {
        int packs = -1;
        for (int i = 0; i < form->catalogue().size(); ++i)
            if (form->catalogue().node(i).image == 1 && ++packs == pack)
                return i + 1;
        return -1;
    }
    QRgb pixel(QPoint at) const { return form->page().PageBitmap().pixel(at) | 0xFF000000u; }
};

// A white point of the page well inside the picture, found by scanning from the centre.
QPoint whitePoint(const QImage& page) {
    for (int r = 0; r < page.width() / 2; ++r)
        for (QPoint p : {QPoint(page.width() / 2 + r, page.height() / 2),
                         QPoint(page.width() / 2 - r, page.height() / 2)})
            if ((page.pixel(p) & 0xFFFFFF) == 0xFFFFFF)
                return p;
    return {};
}

} // namespace

class TestWindowPages : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(s.form->page().history().position(), 0);
        QVERIFY(s.form->page().history().isEmpty(0)); // the random page resets the history
        QCOMPARE(s.form->AppState.CurrentTool, core::tool::Fill);
        QCOMPARE(s.form->AppState.CurrentColour, core::TColor(0xFF0000));
        QCOMPARE(s.form->AppState.ColourKind, core::colourkind::Ordinary);
        QCOMPARE(s.form->PageControl_Dop->currentWidget(), s.form->Tab_Zalivka);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->pixmap().size(), QSize(144, 102));
        QVERIFY(!s.form->Label_Error->isVisibleTo(s.form));
    }

    void aClickOnAPageOpensItAndColouringSurvivesLookingAtTheCatalogue() {
        Started s;
        const int page = s.firstPageOfPack(1);
        s.clickTree(page);
        QCOMPARE(s.form->AppState.CurrentPageIndex, page);
        QCOMPARE(s.form->AppState.PageCounts[std::size_t(page)].name,
                 s.form->catalogue().node(page).caption);

        const QPoint inside = whitePoint(s.form->page().PageBitmap());
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, inside);
        QCOMPARE(s.pixel(inside), qRgb(0, 0, 255)); // blue at start

        // Only looking at the catalogue keeps the colouring.
        QTest::mouseClick(s.form->findChild<QToolButton*>("Button_Folder"), Qt::LeftButton);
        QVERIFY(s.form->Panel_Tree->isVisible());
        QCOMPARE(s.form->Panel_Right->width(), 430);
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

    void fillHistoryAndClear() {
        Started s;
        s.clickTree(s.firstPageOfPack(0));
        const QImage loaded = s.form->page().PageBitmap();
        const QPoint inside = whitePoint(loaded);
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, inside);
        QCOMPARE(s.form->page().history().position(), 1);
        QVERIFY(s.form->page().PageBitmap() != loaded);

        QTest::mouseClick(s.form->findChild<QToolButton*>("BitBtn19"), Qt::LeftButton); // back
        QCOMPARE(s.form->page().PageBitmap(), loaded);
        QTest::mouseClick(s.form->findChild<QToolButton*>("BitBtn22"), Qt::LeftButton); // forward
        QCOMPARE(s.pixel(inside), qRgb(0, 0, 255));

        QTest::mouseClick(s.form->findChild<QToolButton*>("Button_Rotate"), Qt::LeftButton);
        QTest::mouseClick(s.form->findChild<QToolButton*>("Button_Rotate"), Qt::LeftButton);
        QCOMPARE(s.pixel(inside), qRgb(0, 0, 255)); // two half turns give the page back

        // First Clear: the page as loaded; a second Clear: a white sheet.
        auto* clear = s.form->findChild<QToolButton*>("Button_Sterka");
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(s.form->page().PageBitmap(), loaded);
        QTest::mouseClick(clear, Qt::LeftButton);
        const QImage& blank = s.form->page().PageBitmap();
        QCOMPARE(blank.pixel(inside) | 0xFF000000u, qRgb(255, 255, 255));
        QImage white(blank.size(), blank.format());
        white.fill(Qt::white);
        QCOMPARE(blank, white);
        QCOMPARE(s.form->page().history().position(), 0);
        QVERIFY(s.form->page().history().isEmpty(0));

        // A press on the page between two Clears: the second one gives the page again.
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, inside);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(s.form->page().PageBitmap(), loaded);
    }

    void aPageThatDoesNotDecodeIsToldAndChangesNothing() {
        core::RandomSource::instance().setFixedSeed(11);
        MessageRecorder messages;
        Started s(true, [](const QDir& folder) {
            folder.mkpath("Мои раскраски");
            QFile bad(folder.filePath("Мои раскраски/сломанная.png"));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("not a picture at all");
        });
        core::RandomSource::instance().clearFixedSeed();
        const int bad = s.form->catalogue().size() - 1;
        QCOMPARE(s.form->catalogue().node(bad).caption, QString("сломанная.png"));
        QVERIFY(s.form->AppState.CurrentPageIndex != bad);
        QVERIFY(messages.messages.empty());
        const QImage before = s.form->page().PageBitmap();
        const int index = s.form->AppState.CurrentPageIndex;
        s.clickTree(bad);
        QCOMPARE(messages.messages.size(), size_t(1));
        QCOMPARE(s.form->page().PageBitmap(), before);
        QCOMPARE(s.form->AppState.CurrentPageIndex, index);
        QVERIFY(s.form->page().history().isEmpty(0));
    }

    void noPacksAndNoOwnPicturesGivesTheBlankPageWithoutHanging() {
        Started s(false);
        QCOMPARE(s.form->catalogue().size(), 1); // only "Мои раскраски"
        QVERIFY(!s.form->page().PageBitmap().isNull());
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
        s.form->chooseOwnPicture = [&] { return photo; };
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
        s.form->chooseSaveFile = [&](const QString& p) {
            proposed = p;
            return target;
        };
        s.form->findChild<QAction*>("menu_Save")->trigger();
        QCOMPARE(QFileInfo(proposed).fileName(), QString("Ребенок1.bmp"));
        QImage saved(target);
        QCOMPARE(saved.depth(), 8);
        QCOMPARE(saved.size(), s.form->page().PageBitmap().size());
    }

    void withoutAPrinterItSaysSoAndPrintsNothing() {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        Started s;
        MessageRecorder messages;
        s.form->findChild<QAction*>("menu_print")->trigger();
        QCOMPARE(messages.messages.size(), size_t(1));
        QVERIFY(messages.messages[0].text.startsWith("Принтер не найден"));
    }

    void printsThreeTimesThePageSize() {
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        Started s;
        s.form->page().LoadKartinka(QString(), {120, 80});
        QImage& page = s.form->page().PageBitmap();
        page.fill(Qt::black); // a black page prints as a black 360 x 240 dot rectangle
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("page.pdf"));
        printer.setResolution(150);
        printer.setFullPage(true);
        QVERIFY(s.form->printPage(printer));
        QCOMPARE(QProcess::execute("pdftoppm", {"-r", "150", "-png", "-singlefile",
                                                out.filePath("page.pdf"), out.filePath("page")}),
                 0);
        const QImage sheet(out.filePath("page.png"));
        QVERIFY(!sheet.isNull());
        QRect black;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < std::min(sheet.width(), 600); ++x)
                if (qGray(sheet.pixel(x, y)) < 64)
                    black |= QRect(x, y, 1, 1);
        QVERIFY2(std::abs(black.width() - 360) <= 2 && std::abs(black.height() - 240) <= 2,
                 qPrintable(QString("printed %1 x %2 at %3,%4")
                                .arg(black.width())
                                .arg(black.height())
                                .arg(black.x())
                                .arg(black.y())));
        QVERIFY(black.x() <= 2 && black.y() <= 2);
    }
};
RASKRASKA_TEST(TestWindowPages)
#include "test_window_pages.moc"
