#include "core/app_state.h"
#include "library/catalogue.h"
#include "library/pack_reader.h"
#include "library/tree_loader.h"
#include "library/unpack_folder.h"
#include "library/unpacker.h"
#include "pack_fixture.h"
#include "small_disk.h"
#include "test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixture;

// A pack folder given as file name -> bytes; an empty-named entry "x.pak/" is made a folder.
using Packs = QList<QPair<QString, QByteArray>>;
// A catalogue written one node a line: "index caption image parent".
using Nodes = QStringList;
// Files of the unpack folder after the start: "name=content".
using Files = QStringList;

namespace {

Nodes describe(const library::Catalogue& c) {
    Nodes lines;
    for (int i = 0; i < c.size(); ++i)
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(i)
                     .arg(c.node(i).caption)
                     .arg(c.node(i).image)
                     .arg(c.node(i).parent);
    return lines;
}

Files listFiles(const QString& folder) {
    Files files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        files << name + '=' + QString::fromLatin1(read(QDir(folder).filePath(name)));
    return files;
}

struct Start {
    QTemporaryDir root;
    core::Folders folders;
    int maximum = 0;
    int steps = 0;
    library::Catalogue catalogue;
    library::UnpackReport report;

    Start() {
        folders.pack = root.filePath("prog/pak");
        folders.myPages = root.filePath("prog/Мои раскраски");
        folders.unpack = root.filePath("tmp/raskraska");
        QDir().mkpath(folders.pack);
        QDir().mkpath(root.filePath("tmp"));
    }
    void addPacks(const Packs& packs) {
        for (const auto& [name, bytes] : packs) {
            if (name.endsWith('/'))
                QDir().mkpath(QDir(folders.pack).filePath(name));
            else
                write(QDir(folders.pack).filePath(name), bytes);
        }
    }
    void run() {
        library::SplashHooks hooks{[this](int n) { maximum += n; }, [this] { ++steps; }};
        report = library::TreeLoader::load(catalogue, folders, hooks);
    }
};

} // namespace

class TestUnpacker : public QObject {
    Q_OBJECT
private slots:
    void start_data();
    void start();
    void unsafe_names_stay_inside();
    void earlier_start_is_replaced();
    void next_start_keeps_what_did_not_change_data();
    void next_start_keeps_what_did_not_change();
    void unreadable_pack_does_not_stop_the_start();
    void unpack_folder_is_private();
    void planted_links_are_never_written_through();
    void page_that_does_not_fit_is_reported_and_not_used();
    void sparse_pack_declaring_gigabytes_is_not_copied();
    void pages_together_are_capped();
    void fallback_folders_do_not_pile_up();
    void pack_of_too_many_pages_is_refused();
    void pages_a_killed_start_left_half_written_go();
    void parents_pack_takes_the_place_of_the_installed_one();
    void a_pack_cut_short_refuses_its_last_page_data();
    void a_pack_cut_short_refuses_its_last_page();
};

// A newer version of an installed pack in the parent's folder (downloaded with "Обновить") is the
// one read, in the installed one's place; its pages are the ones written.
// A pack that ends inside its last page (a copy or a download broken off): the pages before it
// are as ever, the cut page has neither a node nor a file (an earlier start's file of its name
// goes), and the pack is named once, whichever way its last record is cut.
void TestUnpacker::a_pack_cut_short_refuses_its_last_page_data() {
    QTest::addColumn<Packs>("packs");
    QTest::addColumn<Nodes>("nodes");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("gone"); // the cut pages' files
    QTest::addColumn<QStringList>("told");
    const QString cut = "Пакет раскрасок %1 повреждён: он обрывается на странице «%2», эта "
                        "страница пропущена. Скопируйте или скачайте пакет заново.";
    QTest::newRow("inside the last page's data")
        << Packs{{"a.pak", record("a.bmp", "A") + record("b.bmp", "BBBBBB").chopped(2)}}
        << Nodes{"0 a.pak (1) 1 -1", "1 a 2 0", "2 Мои раскраски 0 -1"} << Files{"a.bmp=A"}
        << QStringList{"b.bmp"} << QStringList{cut.arg("a.pak", "b.bmp")};
    QTest::newRow("a length far past the end")
        << Packs{{"a.pak", le16(5) + "a.bmp" + le32(0xFFFFFFF0u) + "xyz"},
                 {"b.pak", record("c.bmp", "C")}}
        << Nodes{"0 a.pak (0) 1 -1", "1 b.pak (1) 1 -1", "2 c 2 1", "3 Мои раскраски 0 -1"}
        << Files{"c.bmp=C"} << QStringList{"a.bmp"} << QStringList{cut.arg("a.pak", "a.bmp")};
    QTest::newRow("inside a name, two packs")
        << Packs{{"a.pak", record("a.bmp", "A") + le16(0xFFFF) + "b"},
                 {"b.pak", record("c.bmp", "C") + record("d.bmp", "D").chopped(1)}}
        << Nodes{"0 a.pak (1) 1 -1", "1 a 2 0", "2 b.pak (1) 1 -1", "3 c 2 2",
                 "4 Мои раскраски 0 -1"}
        << Files{"a.bmp=A", "c.bmp=C"} << QStringList{"b", "d.bmp"}
        << QStringList{cut.arg("a.pak", "b"), cut.arg("b.pak", "d.bmp")};
}

void TestUnpacker::a_pack_cut_short_refuses_its_last_page() {
    QFETCH(Packs, packs);
    QFETCH(Nodes, nodes);
    QFETCH(Files, files);
    QFETCH(QStringList, gone);
    Start s;
    // An earlier start had whole pages of those names.
    QByteArray whole;
    for (const QString& name : gone)
        whole += record(name, "whole");
    s.addPacks({{"old.pak", whole}});
    s.run();
    QVERIFY(QFile::remove(QDir(s.folders.pack).filePath("old.pak")));
    s.catalogue = {};
    s.addPacks(packs);
    s.run();
    QCOMPARE(describe(s.catalogue), nodes);
    const Files written = listFiles(s.folders.unpack);
    for (const QString& file : files)
        QVERIFY2(written.contains(file), qPrintable(file));
    for (const QString& name : gone)
        QVERIFY2(!QFileInfo::exists(QDir(s.folders.unpack).filePath(name)), qPrintable(name));
    QTEST(s.report.errors, "told");
}

void TestUnpacker::parents_pack_takes_the_place_of_the_installed_one() {
    Start s;
    s.addPacks({{"a.pak", record("Кот.bmp", "old")}, {"b.pak", record("Пёс.bmp", "dog")}});
    s.folders.userPack = s.root.filePath("home/pak");
    QDir().mkpath(s.folders.userPack);
    write(QDir(s.folders.userPack).filePath("A.pak"),
          record("Кот.bmp", "new") + record("Мышь.bmp", "mouse"));
    write(QDir(s.folders.userPack).filePath("c.pak"), record("Ёж.bmp", "hedgehog"));
    s.run();
    QCOMPARE(describe(s.catalogue),
             (Nodes{"0 A.pak (2) 1 -1", "1 Кот 2 0", "2 Мышь 2 0", "3 b.pak (1) 1 -1", "4 Пёс 2 3",
                    "5 c.pak (1) 1 -1", "6 Ёж 2 5", "7 Мои раскраски 0 -1"}));
    QCOMPARE(listFiles(s.folders.unpack).filter(".bmp"),
             (Files{"Ёж.bmp=hedgehog", "Кот.bmp=new", "Мышь.bmp=mouse", "Пёс.bmp=dog"}));
    QCOMPARE(s.steps, 3);
}

void TestUnpacker::start_data() {
    QTest::addColumn<Packs>("packs");
    QTest::addColumn<QStringList>("ownPictures");
    QTest::addColumn<Nodes>("nodes");
    QTest::addColumn<Files>("files");
    QTest::addColumn<int>("splashSteps");

    QTest::newRow("nothing") << Packs{} << QStringList{} << Nodes{"0 Мои раскраски 0 -1"} << Files{}
                             << 0;
    QTest::newRow("empty pack") << Packs{{"a.pak", {}}} << QStringList{}
                                << Nodes{"0 a.pak (0) 1 -1", "1 Мои раскраски 0 -1"} << Files{}
                                << 1;
    QTest::newRow("record with no data")
        << Packs{{"a.pak", record("Пусто.bmp", {})}} << QStringList{}
        << Nodes{"0 a.pak (1) 1 -1", "1 Пусто 2 0", "2 Мои раскраски 0 -1"} << Files{"Пусто.bmp="}
        << 1;
    QTest::newRow("two packs with one name, the first wins")
        << Packs{{"a.pak", record("Кот.bmp", "first")}, {"b.pak", record("Кот.bmp", "second")}}
        << QStringList{}
        << Nodes{"0 a.pak (1) 1 -1", "1 Кот 2 0", "2 b.pak (1) 1 -1", "3 Кот 2 2",
                 "4 Мои раскраски 0 -1"}
        << Files{"Кот.bmp=first"} << 2;
    QTest::newRow("a .png stored name")
        << Packs{{"a.pak", record("Кот.png", "png")}} << QStringList{}
        << Nodes{"0 a.pak (1) 1 -1", "1 Кот 2 0", "2 Мои раскраски 0 -1"} << Files{"Кот.png=png"}
        << 1;
    QTest::newRow("packs listed without regard to case")
        << Packs{{"Б.pak", record("2.bmp", "2")},
                 {"а.pak", record("1.bmp", "1")},
                 {"B.pak", record("4.bmp", "4")},
                 {"a.pak", record("3.bmp", "3")}}
        << QStringList{} << Nodes{"0 a.pak (1) 1 -1", "1 3 2 0",          "2 B.pak (1) 1 -1",
                                  "3 4 2 2",          "4 а.pak (1) 1 -1", "5 1 2 4",
                                  "6 Б.pak (1) 1 -1", "7 2 2 6",          "8 Мои раскраски 0 -1"}
        << Files{"1.bmp=1", "2.bmp=2", "3.bmp=3", "4.bmp=4"} << 4;
    QTest::newRow("a folder named x.pak")
        << Packs{{"x.pak/", {}}, {"y.pak", record("a.bmp", "A")}} << QStringList{}
        << Nodes{"0 y.pak (1) 1 -1", "1 a 2 0", "2 Мои раскраски 0 -1"} << Files{"a.bmp=A"} << 2;
    QTest::newRow("packs of 3 and 2 pages and two own pictures")
        << Packs{{"a.pak", record("1.bmp", "1") + record("2.bmp", "2") + record("3.bmp", "3")},
                 {"b.pak", record("4.bmp", "4") + record("5.bmp", "5")},
                 {"notes.txt", "not a pack"}}
        << QStringList{"кот.png", "лес.jpeg", "Рисунок.PNG", "readme.txt"}
        << Nodes{"0 a.pak (3) 1 -1", "1 1 2 0",       "2 2 2 0", "3 3 2 0",
                 "4 b.pak (2) 1 -1", "5 4 2 4",       "6 5 2 4", "7 Мои раскраски 0 -1",
                 "8 кот.png 2 7",    "9 лес.jpeg 2 7"}
        << Files{"1.bmp=1", "2.bmp=2", "3.bmp=3", "4.bmp=4", "5.bmp=5"} << 2;
}

void TestUnpacker::start() {
    QFETCH(Packs, packs);
    QFETCH(QStringList, ownPictures);
    QFETCH(Nodes, nodes);
    QFETCH(Files, files);
    QFETCH(int, splashSteps);

    Start s;
    s.addPacks(packs);
    QDir().mkpath(s.folders.myPages);
    for (const QString& name : ownPictures)
        write(QDir(s.folders.myPages).filePath(name), "picture");
    s.run();

    QCOMPARE(describe(s.catalogue), nodes);
    QCOMPARE(listFiles(s.folders.unpack), files);
    QCOMPARE(s.maximum, splashSteps);
    QCOMPARE(s.steps, splashSteps);
    QVERIFY(s.report.errors.isEmpty());
}

void TestUnpacker::unsafe_names_stay_inside() {
    QStringList unsafe = {"../evil.bmp", "../../evil.bmp", "sub/a.bmp", "sub\\b.bmp",
                          "C:c.bmp",     "a\x01.bmp",      "..",        ".",
                          "con.bmp",     "a?.bmp",         "a*.bmp",    "a|b.bmp",
                          "a<b>.bmp",    "a\".bmp",        "dot.bmp."};
    Start s;
    const QString absolute = s.root.filePath("abs.bmp"); // a root prefix, inside the test's folder
    unsafe << absolute;
    QByteArray pack;
    for (const QString& name : unsafe)
        pack += record(name, "bad");
    pack += le16(7) + QByteArray("n\0l.bmp", 7) + le32(3) + "bad"; // a NUL inside the name
    pack += le16(7) + QByteArray("c1\x98.bmp") + le32(3) + "bad";  // decodes to U+0098 or U+FFFD
    pack += record("good.bmp", "ok");
    pack += record("Ну и ну....bmp", "dots"); // dots inside a name are no way out

    QDir().mkpath(s.root.filePath("tmp/sub"));
    s.addPacks({{"a.pak", pack}});
    const QString outside = s.root.filePath("tmp");
    QStringList before = QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    before << "raskraska"; // made by the start
    before.sort();
    s.run();

    // Every record keeps its node, so the count stays true...
    QCOMPARE(s.catalogue.node(0).caption, QString("a.pak (%1)").arg(unsafe.size() + 4));
    QCOMPARE(s.report.unsafeNames.size(), unsafe.size() + 2);
    // ...but only the safe page is written, and nothing outside the unpack folder changes.
    QCOMPARE(listFiles(s.folders.unpack), (Files{"good.bmp=ok", "Ну и ну....bmp=dots"}));
    QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir(s.root.filePath("tmp/sub")).isEmpty());
    QVERIFY(!QFile::exists(s.root.filePath("evil.bmp")));
    QVERIFY(!QFile::exists(absolute));
    // The unsafe pages open as the blank page: no file name, or one that does not exist.
    for (int i = 1; i <= unsafe.size() + 2; ++i) {
        const QString file = s.catalogue.pageFile(i, s.folders.myPages, s.folders.unpack);
        QVERIFY2(file.isEmpty() || !QFile::exists(file), qPrintable(file));
    }
    QCOMPARE(s.catalogue.pageFile(unsafe.size() + 3, s.folders.myPages, s.folders.unpack),
             QDir(s.folders.unpack).filePath("good.bmp"));
}

void TestUnpacker::earlier_start_is_replaced() {
    Start s;
    s.addPacks({{"a.pak", record("Кот.bmp", "old")}});
    s.run();
    s.addPacks({{"a.pak", record("Кот.bmp", "new")}});
    s.run();
    QCOMPARE(listFiles(s.folders.unpack), Files{"Кот.bmp=new"});
}

// The second start writes only what it cannot trust from the first; what it keeps and what it
// writes, the unpack folder ends the same as a start from nothing would leave it.
void TestUnpacker::next_start_keeps_what_did_not_change_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<Files>("files");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("kept");
    QTest::newRow("nothing") << "" << Files{"x.bmp=AAA", "y.bmp=BB"} << 0 << 2;
    QTest::newRow("the pack's bytes, same size and time")
        << "repack" << Files{"x.bmp=ZZZ", "y.bmp=BB"} << 2 << 0;
    QTest::newRow("a page file edited") << "edit" << Files{"x.bmp=AAA", "y.bmp=BB"} << 1 << 1;
    QTest::newRow("a page file replaced by a link")
        << "link" << Files{"x.bmp=AAA", "y.bmp=BB"} << 1 << 1;
    QTest::newRow("a page file removed") << "remove" << Files{"x.bmp=AAA", "y.bmp=BB"} << 1 << 1;
    QTest::newRow("the index damaged") << "index" << Files{"x.bmp=AAA", "y.bmp=BB"} << 2 << 0;
    QTest::newRow("an earlier pack holds a name now")
        << "earlier" << Files{"x.bmp=000", "y.bmp=BB"} << 1 << 1;
}

void TestUnpacker::next_start_keeps_what_did_not_change() {
    QFETCH(QString, change);
    QFETCH(Files, files);
    QFETCH(int, written);
    QFETCH(int, kept);
    Start s;
    s.addPacks({{"a.pak", record("x.bmp", "AAA") + record("y.bmp", "BB")}});
    s.run();
    QCOMPARE(s.report.written, 2);
    const QString pack = QDir(s.folders.pack).filePath("a.pak");
    const QString x = QDir(s.folders.unpack).filePath("x.bmp");
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(pack).constData(), &before), 0);
    if (change == "repack") {
        write(pack, record("x.bmp", "ZZZ") + record("y.bmp", "BB"));
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(pack).constData(), times, 0), 0);
    } else if (change == "edit") {
        write(x, "Q");
    } else if (change == "link") {
        write(s.root.filePath("other"), "other");
        QFile::remove(x);
        QVERIFY(QFile::link(s.root.filePath("other"), x));
    } else if (change == "remove") {
        QFile::remove(x);
    } else if (change == "index") {
        write(QDir(s.folders.unpack).filePath("cache:index/packs"),
              "raskraska unpack index 1\nP 1");
    } else if (change == "earlier") {
        s.addPacks({{"0.pak", record("x.bmp", "000")}});
    }
    s.run();
    QCOMPARE(listFiles(s.folders.unpack), files);
    QCOMPARE(s.report.written, written);
    QCOMPARE(s.report.kept, kept);
    QVERIFY(s.report.errors.isEmpty());
    QCOMPARE(read(s.root.filePath("other")), QByteArray(change == "link" ? "other" : ""));
}

void TestUnpacker::unreadable_pack_does_not_stop_the_start() {
    Start s;
    s.addPacks({{"a.pak", record("a.bmp", "A")},
                {"b.pak", record("b.bmp", "B")},
                {"c.pak", record("c.bmp", "C")}});
    QDir().mkpath(s.folders.myPages);
    write(QDir(s.folders.myPages).filePath("моя.bmp"), "mine");
    QFile::setPermissions(QDir(s.folders.pack).filePath("b.pak"), {});

    // Root reads any file: take another identity for the start so the pack really cannot be
    // opened. Everything else must stay reachable for that identity.
    const bool root = ::geteuid() == 0;
    if (root) {
        for (const QString& d : {s.root.path(), s.root.filePath("prog"), s.folders.pack,
                                 s.folders.myPages, s.root.filePath("tmp")})
            ::chmod(QFile::encodeName(d).constData(), 0777);
        for (const QString& f : {QString("a.pak"), QString("c.pak")})
            ::chmod(QFile::encodeName(QDir(s.folders.pack).filePath(f)).constData(), 0644);
        ::chmod(QFile::encodeName(QDir(s.folders.myPages).filePath("моя.bmp")).constData(), 0644);
        QCOMPARE(::seteuid(65534), 0);
    }
    s.run();
    if (root)
        QCOMPARE(::seteuid(0), 0);

    // The private folder in the test's own tree served: nothing was made in the system's
    // temporary folder, which another user could not have written to anyway.
    QCOMPARE(s.folders.unpack, s.root.filePath("tmp/raskraska"));
    QCOMPARE(s.report.errors.size(), 1);
    QVERIFY(s.report.errors[0].contains("b.pak"));
    QCOMPARE(describe(s.catalogue), (Nodes{"0 a.pak (1) 1 -1", "1 a 2 0", "2 c.pak (1) 1 -1",
                                           "3 c 2 2", "4 Мои раскраски 0 -1", "5 моя.bmp 2 4"}));
    QCOMPARE(s.steps, 3);
}

void TestUnpacker::unpack_folder_is_private() {
    QTemporaryDir root;
    struct Case {
        const char* what;
        std::function<void(const QString&)> prepare;
        bool keepsPath;
    };
    const Case cases[] = {
        {"missing", [](const QString&) {}, true},
        {"ours but open to all",
         [](const QString& p) {
             QDir().mkpath(p);
             ::chmod(QFile::encodeName(p).constData(), 0777);
         },
         true},
        {"a link to another folder",
         [&](const QString& p) {
             QDir().mkpath(root.filePath("elsewhere"));
             QFile::link(root.filePath("elsewhere"), p);
         },
         false},
        {"a file in the way", [](const QString& p) { write(p, "x"); }, false},
        {"someone else's",
         [](const QString& p) {
             QDir().mkpath(p);
             if (::chown(QFile::encodeName(p).constData(), 65534, 65534) != 0)
                 ::chmod(QFile::encodeName(p).constData(), 0777); // not root: at least not 0700
         },
         ::geteuid() != 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = root.filePath(QString("u%1").arg(n++));
        c.prepare(path);
        const QString used = library::UnpackFolder::prepare(path);
        QVERIFY2(library::UnpackFolder::isPrivate(used), c.what);
        QVERIFY2((used == path) == c.keepsPath, c.what);
        if (used != path)
            QDir(used).removeRecursively();
    }
}

// Our own folder left open to all may hold anything another user put there: links to the user's
// files (one dangling), a page of theirs. None of it is written through or opened; a link that
// turns up at a page's name later is replaced, not followed.
void TestUnpacker::planted_links_are_never_written_through() {
    Start s;
    const QString home = s.root.filePath("home");
    QDir().mkpath(home);
    write(home + "/precious.txt", "keep");
    QDir().mkpath(s.folders.unpack);
    ::chmod(QFile::encodeName(s.folders.unpack).constData(), 0777);
    const QDir unpack(s.folders.unpack);
    QVERIFY(QFile::link(home + "/precious.txt", unpack.filePath("Дубль.bmp")));
    QVERIFY(QFile::link(home + "/new.txt", unpack.filePath("Висит.bmp")));
    write(unpack.filePath("Чужая.bmp"), "planted");
    QDir().mkpath(unpack.filePath("sub"));
    QVERIFY(QFile::link(home, unpack.filePath("sub/home")));
    s.addPacks({{"a.pak", record("Дубль.bmp", "page1") + record("Висит.bmp", "page2") +
                              record("Чужая.bmp", QByteArray(70 * 1024 * 1024, 'x'))}});
    s.run();

    QCOMPARE(s.folders.unpack, unpack.path());
    QVERIFY(library::UnpackFolder::isPrivate(s.folders.unpack));
    QCOMPARE(read(home + "/precious.txt"), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(home + "/new.txt"));
    QCOMPARE(QDir(home).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"precious.txt"});
    // The planted page is gone even though its own page was refused (too large).
    QCOMPARE(listFiles(s.folders.unpack), (Files{"Висит.bmp=page2", "Дубль.bmp=page1"}));
    QVERIFY(!QFileInfo::exists(unpack.filePath("sub")));

    QVERIFY(QFile::remove(unpack.filePath("Дубль.bmp")));
    QVERIFY(QFile::link(home + "/precious.txt", unpack.filePath("Дубль.bmp")));
    s.run();
    QCOMPARE(read(home + "/precious.txt"), QByteArray("keep"));
    QVERIFY(!QFileInfo(unpack.filePath("Дубль.bmp")).isSymLink());
    QCOMPARE(read(unpack.filePath("Дубль.bmp")), QByteArray("page1"));
}

// A page that does not fit on the disk is reported in Russian (the system's text kept as a
// detail) and leaves no file: neither a cut-off one nor the page of an earlier start.
void TestUnpacker::page_that_does_not_fit_is_reported_and_not_used() {
    SmallDisk disk(16);
    if (!disk.ok())
        QSKIP(SmallDisk::skipReason());
    Start s;
    s.folders.unpack = disk.filePath("raskraska");
    s.addPacks({{"a.pak", record("Большая.bmp", "earlier") + record("Малая.bmp", "1")}});
    s.run();
    QCOMPARE(listFiles(s.folders.unpack), (Files{"Большая.bmp=earlier", "Малая.bmp=1"}));

    s.addPacks(
        {{"a.pak", record("Большая.bmp", QByteArray(18432, 'b')) + record("Малая.bmp", "2")}});
    s.run();
    QCOMPARE(s.report.errors.size(), 1);
    QVERIFY2(s.report.errors[0].contains("«Большая.bmp»") &&
                 s.report.errors[0].contains("на диске не хватает места"),
             qPrintable(s.report.errors[0]));
    QCOMPARE(s.report.details,
             QStringList{"Большая.bmp: " + QString::fromLocal8Bit(strerror(ENOSPC))});
    QCOMPARE(listFiles(s.folders.unpack), Files{"Малая.bmp=2"});
    QCOMPARE(s.catalogue.pageFile(1, s.folders.myPages, s.folders.unpack),
             QDir(s.folders.unpack).filePath("Большая.bmp"));
}

// 4 KB on the disk that claim 2 GB of page: refused unread, the next pack still unpacks.
void TestUnpacker::sparse_pack_declaring_gigabytes_is_not_copied() {
    Start s;
    const QByteArray header = le16(12) + core::toCp1251("Огромная.bmp") + le32(0x80000000u);
    const QString sparse = QDir(s.folders.pack).filePath("a.pak");
    write(sparse, header + QByteArray(4096, 'x'));
    QVERIFY(QFile::resize(sparse, header.size() + 0x80000000LL));
    s.addPacks({{"b.pak", record("b.bmp", "B")}});
    s.run();
    QCOMPARE(s.report.errors.size(), 1);
    QVERIFY2(s.report.errors[0].contains("больше 64 МБ"), qPrintable(s.report.errors[0]));
    QCOMPARE(describe(s.catalogue), (Nodes{"0 a.pak (1) 1 -1", "1 Огромная 2 0", "2 b.pak (1) 1 -1",
                                           "3 b 2 2", "4 Мои раскраски 0 -1"}));
    QCOMPARE(listFiles(s.folders.unpack), Files{"b.bmp=B"});
}

// Many pages each under the page limit still stop at the limit of all pages together.
void TestUnpacker::pages_together_are_capped() {
    Start s;
    s.addPacks({{"a.pak", record("a.bmp", "1234") + record("b.bmp", "5678")},
                {"b.pak", record("c.bmp", "9abc") + record("d.bmp", "de")}});
    QDir().mkpath(s.folders.unpack);
    library::Unpacker unpacker(s.folders.pack, s.folders.unpack);
    unpacker.setTotalLimit(10);
    const library::UnpackReport report = unpacker.unpack(s.catalogue);
    QCOMPARE(report.errors.size(), 1);
    QVERIFY2(report.errors[0].contains("«c.bmp» из пакета b.pak"), qPrintable(report.errors[0]));
    QCOMPARE(listFiles(s.folders.unpack), (Files{"a.bmp=1234", "b.bmp=5678", "d.bmp=de"}));
}

// A default folder someone else holds sends the start to a fresh folder; it goes at exit, and
// ones that earlier runs left behind (killed) go at the next start, unless a run still uses it.
void TestUnpacker::fallback_folders_do_not_pile_up() {
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString squatted = temp.filePath("squatted");
    write(squatted, "not a folder");
    const QString leftOver = temp.filePath("raskraska-abc123");
    QDir().mkpath(leftOver + "/sub");
    write(leftOver + "/sub/a.bmp", "old");
    ::chmod(QFile::encodeName(leftOver).constData(), 0700);
    const QString notOurs = temp.filePath("raskraska-open77");
    QDir().mkpath(notOurs);
    ::chmod(QFile::encodeName(notOurs).constData(), 0755);
    // Another run still going holds a lock on its folder.
    const QString busy = temp.filePath("raskraska-busy12");
    QDir().mkpath(busy);
    ::chmod(QFile::encodeName(busy).constData(), 0700);
    const int lock = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);

    const QString first = library::UnpackFolder::prepare(squatted);
    QVERIFY(first != squatted && library::UnpackFolder::isPrivate(first));
    QVERIFY(!QFileInfo::exists(leftOver));
    QVERIFY(QFileInfo::exists(notOurs)); // not private: not one we made
    QVERIFY(QFileInfo::exists(busy));
    ::close(lock);

    library::UnpackFolder::removeFallback();
    QVERIFY(!QFileInfo::exists(first));
    qputenv("TMPDIR", oldTemp);
    if (oldTemp.isEmpty())
        qunsetenv("TMPDIR");
}

// A pack over the page limit is refused whole and named; the packs beside it are unpacked.
void TestUnpacker::pack_of_too_many_pages_is_refused() {
    QByteArray many;
    for (int i = 0; i <= library::PackReader::MaxRecords; ++i)
        many += le16(0) + le32(0);
    Start s;
    s.addPacks({{"a.pak", record("a.bmp", "A")}, {"Много.pak", many}});
    s.run();
    QCOMPARE(s.report.errors,
             QStringList{"Не удалось открыть пакет раскрасок Много.pak: в нём больше "
                         "10\u00a0000 страниц."});
    QCOMPARE(describe(s.catalogue), (Nodes{"0 a.pak (1) 1 -1", "1 a 2 0", "2 Мои раскраски 0 -1"}));
    QCOMPARE(listFiles(s.folders.unpack), Files{"a.bmp=A"});
    QCOMPARE(s.steps, 2);
}

// A start removes the temporary pages and index that a killed start left, when they are a
// minute old; a younger one may belong to a start still going.
void TestUnpacker::pages_a_killed_start_left_half_written_go() {
    Start s;
    s.addPacks({{"a.pak", record("a.bmp", "A")}});
    s.run();
    const QDir unpack(s.folders.unpack);
    const QString index = unpack.filePath("cache:index");
    const auto plant = [](const QString& path, int ageSeconds) {
        write(path, "half a page");
        const timespec then{::time(nullptr) - ageSeconds, 0};
        const timespec times[2] = {then, then};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    plant(unpack.filePath(".a.bmp.Ab12Cd"), 90);
    plant(unpack.filePath(".Кот.bmp.xY34zW"), 3600);
    plant(index + "/.packs.Q1w2E3", 90);
    plant(unpack.filePath(".b.bmp.Zz99Yy"), 5);
    s.run();
    QCOMPARE(unpack.entryList(QDir::Files | QDir::Hidden), (QStringList{".b.bmp.Zz99Yy", "a.bmp"}));
    QCOMPARE(QDir(index).entryList(QDir::Files | QDir::Hidden), QStringList{"packs"});
}

RASKRASKA_TEST(TestUnpacker)
#include "test_unpacker.moc"
