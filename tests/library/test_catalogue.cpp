/*
 * Checks how a catalogue numbers its nodes and what rests on those numbers: page files, lookup of
 * own pictures, following nodes across a rebuild, random draws, and what opens when the catalogue
 * panel is left. Nodes are numbered in the order they are added, so the expected results are plain
 * indices counted from the calls that built the catalogue. Functions ending in _data supply rows
 * to the test of the same name. The random draws use a shared generator, whose fixed seed is
 * removed after each test.
 */
#include "core/random_source.h"
#include "core/vocabulary.h"
#include "library/catalogue.h"
#include "library/catalogue_visit.h"
#include "library/random_page.h"
#include "test_registry.h"

#include <QSet>
#include <QTest>

// QTest keeps column values in a QVariant, so the type must be declared before random_page_data
// uses it as a column.
Q_DECLARE_METATYPE(library::Catalogue)

namespace {

// A catalogue from pack sizes, then the own-pictures node with its pictures (when withOwnNode).
library::Catalogue make(const QList<int>& packSizes, int ownPictures, bool withOwnNode = true) {
    // Indices follow the order of the calls: make({3, 2}, 2) gives pack 0, pages 1-3, pack 4,
    // pages 5-6, the own node 7 and its pictures 8-9.
    library::Catalogue c;
    for (int p = 0; p < packSizes.size(); ++p) {
        const int pack = c.addPack(QString("p%1.pak (%2)").arg(p).arg(packSizes[p]));
        for (int i = 0; i < packSizes[p]; ++i)
            c.addPage(pack, QString("page%1_%2").arg(p).arg(i));
    }
    if (withOwnNode) {
        c.addOwnPagesNode();
        for (int i = 0; i < ownPictures; ++i)
            c.addOwnPicture(QString("own%1.png").arg(i));
    }
    return c;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, even when a failed check
    // returned early, so the seed set by random_page does not reach later tests.
    void cleanup() { core::RandomSource::instance().clearFixedSeed(); }
    void own_picture_names_data();
    void own_picture_names();
    void page_files();
    void own_picture_node();
    void nodes_follow_their_pages();
    void random_page_data();
    void random_page();
    void leave_data();
    void leave();
};

void TestCatalogue::own_picture_names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    // The ending is matched with its case and only the last one counts: a.png.jpg passes,
    // кот.bmp.txt does not. A bare "png" has no dot and so no ending.
    const QList<QPair<const char*, bool>> cases = {
        {"Рисунок.png", true},  {"Рисунок.PNG", false}, {"фото.jpg", true},  {"фото.Jpg", false},
        {"лес.jpeg", true},     {"кот.bmp", true},      {"кот.BMP", false},  {"кот.gif", false},
        {"кот.bmp.txt", false}, {"png", false},         {"a.png.jpg", true}, {"кот.bmpx", false}};
    for (const auto& [name, listed] : cases)
        QTest::newRow(name) << QString(name) << listed;
}

void TestCatalogue::own_picture_names() {
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QCOMPARE(library::Catalogue::isOwnPictureName(name), listed);
}

void TestCatalogue::page_files() {
    library::Catalogue c = make({2}, 1);
    const int unsafe = c.addPage(0, "../up"); // a page node whose name leaves the folder
    c.addOwnPicture("a:b.png");               // fine as an own picture: the file system gave it
    const QString my = "/my", unpack = "/unpack";
    const QStringList expected = {
        "", "/unpack/page0_0.bmp", "/unpack/page0_1.bmp", "", "/my/own0.png", "", "/my/a:b.png"};
    QStringList files;
    // Pack and own-pictures nodes have no file and give an empty string. A pack page gains .bmp
    // under the unpack folder, while an own picture keeps its full name under the other folder.
    for (int i = 0; i < c.size(); ++i)
        files << c.pageFile(i, my, unpack);
    // A page added late to pack 0 goes to the end of the numbering, not beside its siblings; the
    // order of the expected list rests on this.
    QCOMPARE(unsafe, 5);
    QCOMPARE(files, expected);
}

// Opening a picture again finds its node: only a child of "Мои раскраски", by exact caption.
void TestCatalogue::own_picture_node() {
    library::Catalogue c = make({2}, 2); // pack 0, pages 1-2, own node 3, own0.png 4, own1.png 5
    c.addPage(0, "кот.bmp");             // 6: a pack page of that name comes later
    const int own = c.addOwnPicture("кот.bmp");
    QCOMPARE(own, 7);
    QCOMPARE(c.ownPictureNode("own1.png"), 5);
    // Node 6 has the same caption but belongs to a pack, so a search by caption alone would stop
    // there.
    QCOMPARE(c.ownPictureNode("кот.bmp"), 7);
    QCOMPARE(c.ownPictureNode("page0_0"), -1); // a pack page
    QCOMPARE(c.ownPictureNode("OWN1.png"), -1);
    QCOMPARE(c.ownPictureNode(core::OwnPagesCaption), -1);
    QCOMPARE(make({2}, 0, false).ownPictureNode("own0.png"), -1);
}

// Built again with a pack more in front (a download), every node is found where it went: pages
// by pack file and caption (the pack's page count may change), own pictures by name, album pages
// by file; a pack that went away leaves its nodes nowhere.
void TestCatalogue::nodes_follow_their_pages() {
    library::Catalogue before = make({2, 1}, 1); // p0 0 (1, 2), p1 3 (4), own 5 (6)
    before.addAlbumNode();                       // 7
    // The album page has the same caption as pack page 2, so matching by caption alone could
    // confuse them: 2 must move to 4, and album page 8 to 9.
    before.setAlbumPages({{"page0_1", library::PageImage, -1, "a1.png", "pak:p0.pak/page0_1"}});

    library::Catalogue after;
    const int fresh = after.addPack("new.pak (1)"); // 0 (1)
    after.addPage(fresh, "fish");
    const int p0 = after.addPack("p0.pak (3)"); // 2 (3, 4, 5): a page more
    for (const char* page : {"page0_0", "page0_1", "page0_2"})
        after.addPage(p0, page);
    after.addOwnPagesNode(); // 6 (7): p1 is gone
    after.addOwnPicture("own0.png");
    after.addAlbumNode(); // 8 (9)
    after.setAlbumPages({{"page0_1", library::PageImage, -1, "a1.png", "pak:p0.pak/page0_1"}});

    // The position is the old index and the value the new one, -1 for gone: p0 moves from 0 to 2,
    // while p1 and its page, 3 and 4, give -1.
    QCOMPARE(library::Catalogue::moved(before, after),
             (std::vector<int>{2, 3, 4, -1, -1, 6, 7, 8, 9}));
}

void TestCatalogue::random_page_data() {
    QTest::addColumn<library::Catalogue>("catalogue");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("allowed"); // every index a draw may give; empty: blank
    QTest::addColumn<bool>("pagesOnly");     // the start's draw

    // Packs 0 and 4 and the current page 2 are left out; the own node 7 can be drawn just like a
    // page.
    QTest::newRow("packs and own pictures")
        << make({3, 2}, 2) << 2 << QList<int>{1, 3, 5, 6, 7, 8, 9} << false;
    QTest::newRow("packs only, no own node")
        << make({2, 1}, 0, false) << 1 << QList<int>{2, 4} << false;
    QTest::newRow("current is the own node") << make({1}, 0) << 2 << QList<int>{1} << false;
    QTest::newRow("empty catalogue") << make({}, 0, false) << 0 << QList<int>{} << false;
    QTest::newRow("only the own node, current") << make({}, 0) << 0 << QList<int>{} << false;
    // Here current lies outside a catalogue of one node, so it excludes nothing and node 0
    // remains.
    QTest::newRow("only the own node, elsewhere") << make({}, 0) << 4 << QList<int>{0} << false;
    QTest::newRow("one page, current, no own node")
        << make({1}, 0, false) << 1 << QList<int>{} << false;
    // Drawing pages only drops the own node 7 but keeps its pictures 8 and 9.
    QTest::newRow("start: pages only")
        << make({3, 2}, 2) << 0 << QList<int>{1, 2, 3, 5, 6, 8, 9} << true;
    QTest::newRow("start: one small pack") << make({1}, 0) << 0 << QList<int>{1} << true;
    QTest::newRow("start: no page at all") << make({}, 0) << 0 << QList<int>{} << true;
}

void TestCatalogue::random_page() {
    QFETCH(library::Catalogue, catalogue);
    QFETCH(int, current);
    QFETCH(QList<int>, allowed);
    QFETCH(bool, pagesOnly);

    // A fixed seed repeats the same draws on every run, so the coverage check at the end cannot
    // fail by chance now and then.
    core::RandomSource::instance().setFixedSeed(20240601);
    QSet<int> seen;
    bool anyPage = false;
    // noPages describes the whole catalogue, not what may be drawn: when the one page is already
    // current the draw is blank, yet noPages is false.
    for (int i = 0; i < catalogue.size(); ++i)
        anyPage = anyPage || catalogue.isPageNode(i);
    for (int draw = 0; draw < 300; ++draw) {
        const library::RandomPageChoice r = library::RandomPage::choose(
            catalogue, current, "/my", "/unpack",
            pagesOnly ? library::RandomPage::Draw::PagesOnly : library::RandomPage::Draw::AnyNode);
        QCOMPARE(r.noPages, !anyPage);
        // With nothing to draw, the choice keeps current as its index, and the coverage check has
        // nothing to cover.
        if (allowed.isEmpty()) {
            QCOMPARE(r.kind, library::RandomPageChoice::Blank);
            QCOMPARE(r.index, current);
            return;
        }
        QVERIFY2(allowed.contains(r.index), qPrintable(QString::number(r.index)));
        QCOMPARE(r.caption, catalogue.node(r.index).caption);
        const bool own = r.index == catalogue.ownPagesNode();
        QCOMPARE(r.kind,
                 own ? library::RandomPageChoice::OwnNode : library::RandomPageChoice::Page);
        QCOMPARE(r.file, catalogue.pageFile(r.index, "/my", "/unpack"));
        seen.insert(r.index);
    }
    // Uniform over what qualifies: 300 draws reach every allowed index.
    QCOMPARE(seen, QSet<int>(allowed.begin(), allowed.end()));
}

void TestCatalogue::leave_data() {
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("selectedAtShow");
    QTest::addColumn<int>("selectedNow");
    QTest::addColumn<int>("canvasPage");
    QTest::addColumn<int>("opens");

    // Catalogue: pack 0, pages 1-3, "Мои раскраски" 4, own picture 5.
    QTest::newRow("only looked: the colouring stays") << true << 2 << 2 << 2 << -1;
    // Canvas page 5 differs from the selection, but a selection unchanged since the start opens
    // nothing.
    QTest::newRow("only looked after a random page") << true << 2 << 2 << 5 << -1;
    QTest::newRow("clicked a page, already opened") << true << 2 << 3 << 3 << -1;
    QTest::newRow("moved the selection to another page") << true << 2 << 3 << 2 << 3;
    // -1 is no selection, so 5 counts as a change; an own picture opens like a pack page.
    QTest::newRow("first visit, no selection before") << true << -1 << 5 << 1 << 5;
    QTest::newRow("selected a pack node") << true << 2 << 0 << 2 << -1;
    QTest::newRow("selected the own-pictures node") << true << 2 << 4 << 2 << -1;
    QTest::newRow("panel was not shown") << false << 2 << 3 << 2 << -1;
}

void TestCatalogue::leave() {
    QFETCH(bool, shown);
    QFETCH(int, selectedAtShow);
    QFETCH(int, selectedNow);
    QFETCH(int, canvasPage);
    QFETCH(int, opens);

    const library::Catalogue c = make({3}, 1);
    library::CatalogueVisit visit;
    if (shown)
        visit.begin(selectedAtShow);
    // A page opens only if the selection changed since begin, is a page and is not already on the
    // canvas. This call also ends the visit, so the row that gives 3 here gives -1 next.
    QCOMPARE(visit.leave(c, selectedNow, canvasPage), opens);
    QCOMPARE(visit.leave(c, selectedNow, canvasPage), -1); // the visit is over
}

RASKRASKA_TEST(TestCatalogue)
#include "test_catalogue.moc"
