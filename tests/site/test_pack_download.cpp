// The program's pack shop against a real raskraska-site: the list with its pictures, a download
// that lands whole in the pack folder, and against a plain local server every way a pack can be
// wrong (cut, longer than said, other bytes, not a pack, a name leaving the folder, a cancel),
// each leaving nothing in the folder and an older pack of that name as it was.
#include "core/file_replacer.h"
#include "library/pack_fixture.h"
#include "online/local_http_server.h"
#include "online/pack_download.h"
#include "online/pack_list.h"
#include "online/site_packs.h"
#include "site_fixture.h"
#include "test_registry.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

namespace {

// Runs whole transfers of the pack list and of packs, first against the site's own process, then
// against an in-process server whose respond callback plays each misbehaviour. A transfer is
// asynchronous: a test calls start(), spins the event loop until isDone(), and only then reads the
// state, because done covers success, failure and cancelling alike. Expected hashes are computed
// here as hex from bytes the test itself holds. Folders are listed after a transfer to show
// leftovers. Parsing of the list needs no network and is also tested on JSON built in place.
QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Everything in the folder, hidden files (a temporary file left behind) included.
QStringList everything(const QString& folder) {
    // QDir leaves hidden entries out unless asked, and "." and ".." must go, so that an empty
    // folder compares equal to an empty QStringList.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Spins the event loop, without which no network reply would arrive. True means the download ended
// in whatever way, so callers check state() next; false means two minutes passed.
bool finish(online::PackDownload& download) {
    return QTest::qWaitFor([&] { return download.isDone(); }, 120000);
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data first fills the rows, and its
// namesake then runs once per row. Servers, folders and downloads are locals, so no row sees what
// another left.
class TestPackDownload : public QObject {
    Q_OBJECT
private slots:
    // The site's list names its packs with the right hash, size and pages; their pictures come;
    // a download stores the very bytes, and the pack then counts as here.
    void fromTheRealSite() {
        // Declared before the site process, so it is destroyed after it: the process is stopped
        // before its database, log and packs are removed.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("packs"));
        const QString packs = dir.filePath(QStringLiteral("packs"));
        const QString sample = QStringLiteral(RASKRASKA_SOURCE_DIR "/resources/pak/Транспорт.pak");
        QVERIFY(QFile::copy(sample, packs + QStringLiteral("/Транспорт.pak")));
        // Kept in memory as the reference: the listed size and hash and both downloaded files are
        // compared with these bytes.
        const QByteArray fish = fixture::pagePack(3);
        fixture::write(packs + QStringLiteral("/Аквариум.pak"), fish);
        // Runs the program once to its end, before the server starts on the same database. The
        // admin login further down needs this very password.
        QVERIFY(SiteProcess::setPassword(dir, dir.filePath(QStringLiteral("site.sqlite")),
                                         "пароль раскрасок"));
        SiteProcess site(dir, dir.filePath(QStringLiteral("site.sqlite")),
                         {QStringLiteral("--packs"), packs});
        // The site is given port 0 and picks a free one, which start() reads from its log. Until
        // then address() would hold port 0, so every URL is built after this line.
        QVERIFY(site.start());
        const QUrl address(site.address());

        QNetworkAccessManager network;
        online::Fetch list(network, online::MaxPackListBytes);
        list.start(QUrl(site.address() + online::page::PackList));
        QVERIFY(QTest::qWaitFor([&] { return list.isDone(); }, 60000));
        QCOMPARE(list.state(), online::Fetch::State::Done);
        const std::optional<QList<online::SitePack>> offered =
            online::parseSitePacks(list.bytes(), address);
        // Must come before the list is used: an answer that is no list gives an empty optional,
        // which may not be dereferenced.
        QVERIFY(offered);
        QCOMPARE(offered->size(), 2);
        // The test relies on the list's order: Аквариум comes before Транспорт, although Транспорт
        // was put in the folder first. The reference stays valid because the list is const and
        // lives to the end of the test.
        const online::SitePack& aquarium = offered->at(0);
        QCOMPARE(aquarium.name, QStringLiteral("Аквариум.pak"));
        QCOMPARE(aquarium.title, QStringLiteral("Аквариум"));
        QCOMPARE(aquarium.pages, 3);
        QCOMPARE(aquarium.size, qint64(fish.size()));
        QCOMPARE(aquarium.sha256, sha256(fish));
        QCOMPARE(aquarium.url.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(offered->at(1).sha256, sha256(fixture::read(sample)));
        // The page count of the sample in resources/pak; it has to follow if that pack gains or
        // loses pages.
        QCOMPARE(offered->at(1).pages, 25);
        QVERIFY(!aquarium.pictures.isEmpty());
        online::Fetch picture(network, 1024 * 1024);
        picture.start(aquarium.pictures.first());
        QVERIFY(QTest::qWaitFor([&] { return picture.isDone(); }, 60000));
        QCOMPARE(picture.state(), online::Fetch::State::Done);
        // Naming the format makes Qt decode the bytes as PNG, so an error page or another format
        // gives a null image.
        QVERIFY(!QImage::fromData(picture.bytes(), "PNG").isNull());

        // Just a path so far: the test does not create the folder, so the download has to cope
        // with one that is missing.
        const QString mine = dir.filePath(QStringLiteral("mine"));
        QCOMPARE(online::packHolding(aquarium, {mine}), online::PackHolding::Missing);
        online::PackDownload download(network);
        int progressed = 0;
        connect(&download, &online::PackDownload::progress, this, [&] { ++progressed; });
        download.start(aquarium, mine);
        QVERIFY(finish(download));
        QCOMPARE(download.state(), online::PackDownload::State::Stored);
        QVERIFY(progressed > 0);
        QCOMPARE(download.path(), QDir(mine).filePath(QStringLiteral("Аквариум.pak")));
        QCOMPARE(fixture::read(download.path()), fish);
        QCOMPARE(everything(mine), QStringList{QStringLiteral("Аквариум.pak")});
        // The empty folder name ahead of the real one must not keep the copy in the second folder
        // from being found.
        QCOMPARE(online::packHolding(aquarium, {QString(), mine}), online::PackHolding::Same);
        // The same name with other bytes is another version.
        QVERIFY(core::FileReplacer::write(download.path(), fixture::pagePack(2)));
        QCOMPARE(online::packHolding(aquarium, {mine}), online::PackHolding::Other);
        // The parent's copy is the one read: an installed pack of the name does not count.
        QCOMPARE(online::packHolding(aquarium, {packs, mine}), online::PackHolding::Other);
        // The last folder given decides. Here that is packs, with the original three pages, so the
        // answer is Same although mine holds the two-page version; with the order turned round, as
        // above, it is Other.
        QCOMPARE(online::packHolding(aquarium, {mine, packs}), online::PackHolding::Same);

        // A kindergarten's program has its group's address: the same packs, found under it.
        AdminBrowser admin(site);
        QCOMPARE(admin.login("пароль раскрасок"), 303);
        // The three-argument act() is the one for a list of works; the empty list sends no id
        // field, as a new group concerns no work.
        QCOMPARE(admin.act("group-add", {}, {{"name", "Группа"}, {"uploads_per_hour", "30"}}), 303);
        // The group's code is read straight from the database through a second connection while
        // the site runs. With no group stored, value(0) gives a default one instead of crashing,
        // and the checks below then fail.
        const QString code =
            site::Store(site::DatabaseAddress::parse(dir.filePath(QStringLiteral("site.sqlite"))))
                .groups()
                .value(0)
                .code;
        // Without a final slash, and without the list's own page name: PackList is given the base
        // address, while the Fetch above was given the full address of the list.
        const QUrl group(site.address() + QStringLiteral("/g/") + code);
        online::PackList inGroup(network);
        inGroup.start(group);
        QVERIFY(QTest::qWaitFor([&] { return inGroup.isDone(); }, 60000));
        QCOMPARE(inGroup.state(), online::PackList::State::Listed);
        QCOMPARE(inGroup.packs().size(), 2);
        const online::SitePack& there = inGroup.packs().at(0);
        // A pack is addressed by its hash, not by its name, and the /g/ part with the code must
        // survive when the list's link is resolved.
        QCOMPARE(there.url.path(), QStringLiteral("/g/%1/pak/%2.pak").arg(code, there.sha256));
        online::PackDownload again(network);
        // A folder of its own, so that the stored file can only come from this second download and
        // not from the changed copy in mine.
        again.start(there, dir.filePath(QStringLiteral("group")));
        QVERIFY(finish(again));
        QCOMPARE(again.state(), online::PackDownload::State::Stored);
        QCOMPARE(fixture::read(again.path()), fish);
    }

    // Each wrong pack is refused in its own words; the folder keeps only the older pack, as it
    // was.
    void refusesWhatIsNotThePromisedPack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<bool>("closeDelimited");
        QTest::addColumn<qint64>("promisedSize");
        QTest::addColumn<int>("promisedPages");
        // A piece of the failure text shown to the user; rewording a message in the program means
        // changing it here too.
        QTest::addColumn<QString>("why");
        const QByteArray pack = fixture::pagePack(3);
        const qint64 size = pack.size();
        // 100 bytes are missing while the full size is promised. The test hashes the bytes
        // actually served, so the hash agrees and the length alone gives the fault away.
        QTest::newRow("cut short")
            << "Аквариум.pak" << pack.left(size - 100) << false << size << 3 << "пришел не целиком";
        // The first bytes, up to the promised size, are the genuine pack and match the promised
        // hash, so a download that merely stopped reading there would accept it. The 500 bytes
        // after them must cause the refusal.
        QTest::newRow("longer than said") << "Аквариум.pak" << pack + QByteArray(500, 'x') << false
                                          << size << 3 << "больше, чем сказано";
        // The same body, but its end is marked by closing the connection, so no announced length
        // can warn the download: it has to count what arrives.
        QTest::newRow("longer, no length") << "Аквариум.pak" << pack + QByteArray(500, 'x') << true
                                           << size << 3 << "больше, чем сказано";
        QByteArray flipped = pack;
        // One bit changes and the length does not, so the size check passes and the hash has to
        // catch it. Writing to the copy detaches it; pack stays intact for the rows below.
        flipped[size - 10] = char(flipped[size - 10] ^ 1);
        QTest::newRow("other bytes")
            << "Аквариум.pak" << flipped << false << size << 3 << "пришел с ошибками";
        // Size and hash both agree with the promise, so the refusal must come from opening the
        // content. The qint64 cast is needed because a value's type must match its column exactly.
        QTest::newRow("not a pack") << "Аквариум.pak" << QByteArray(3000, '\xff') << false
                                    << qint64(3000) << 3 << "не подходит программе";
        // A sound pack of three pages with the right size and hash; the promise of four is the one
        // thing wrong.
        QTest::newRow("fewer pages")
            << "Аквариум.pak" << pack << false << size << 4 << "3 страниц вместо 4";
        QTest::newRow("leaves the folder")
            << "../Аквариум.pak" << pack << false << size << 3 << "недопустимым именем";
        QTest::newRow("hidden name")
            << ".Аквариум.pak" << pack << false << size << 3 << "недопустимым именем";
    }
    void refusesWhatIsNotThePromisedPack() {
        QFETCH(QString, name);
        QFETCH(QByteArray, served);
        QFETCH(bool, closeDelimited);
        QFETCH(qint64, promisedSize);
        QFETCH(int, promisedPages);
        QFETCH(QString, why);
        LocalHttpServer server;
        QVERIFY(server.listen());
        // The callback holds the row's values by reference; they are declared before the server
        // and so outlive it.
        server.respond = [&](const HttpRequest&) {
            HttpResponse r;
            r.body = served;
            r.closeDelimited = closeDelimited;
            return r;
        };
        QTemporaryDir dir;
        // One level below the temporary folder, so that a file written as "../Аквариум.pak" would
        // land in dir, where the test can see it.
        const QString folder = dir.filePath(QStringLiteral("pak"));
        QVERIFY(QDir().mkpath(folder));
        // One page under another title, so its bytes differ from the three-page pack and an
        // overwrite cannot go unnoticed.
        const QByteArray older = fixture::pagePack(1, QStringLiteral("Старая"));
        QVERIFY(core::FileReplacer::write(QDir(folder).filePath("Аквариум.pak"), older));

        online::SitePack promised;
        promised.name = name;
        promised.title = QStringLiteral("Аквариум");
        promised.pages = promisedPages;
        promised.size = promisedSize;
        // The hash is made to fit what is served, cut to the promised size, so that each row fails
        // for its own reason and not for a wrong hash. For a longer body, left() gives the genuine
        // pack; for a shorter one, all of it.
        promised.sha256 = sha256(served.left(promisedSize));
        // This row is about the hash itself, so it needs that of the unflipped pack. It relies on
        // pagePack(3) giving the same bytes at each call.
        if (QTest::currentDataTag() == QLatin1String("other bytes"))
            promised.sha256 = sha256(fixture::pagePack(3)); // what the site listed
        promised.url = server.address().resolved(QUrl(QStringLiteral("/pak/x.pak")));
        QNetworkAccessManager network;
        online::PackDownload download(network);
        download.start(promised, folder);
        QVERIFY(finish(download));
        QCOMPARE(download.state(), online::PackDownload::State::Failed);
        QVERIFY2(download.failure().contains(why), qPrintable(download.failure()));
        QCOMPARE(everything(folder), QStringList{QStringLiteral("Аквариум.pak")});
        QCOMPARE(fixture::read(QDir(folder).filePath("Аквариум.pak")), older);
        // Catches a file that got out of the pack folder into its parent.
        QCOMPARE(everything(dir.path()), QStringList{QStringLiteral("pak")});
        if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
            QVERIFY(server.requests.empty()); // refused before anything was asked
    }

    // Cancelled while the bytes come, or given up when the site falls silent: nothing stays.
    void cancelledOrSilentLeavesNothing() {
        LocalHttpServer server;
        QVERIFY(server.listen());
        // The requested path picks the behaviour: "silent" gets no answer, anything else a slow
        // body, so that the cancel comes while most of it is still missing.
        server.respond = [](const HttpRequest& request) {
            HttpResponse r;
            if (request.target.contains("silent"))
                r.hang = true;
            else
                r.trickleMs = 20, r.trickleLength = 5000;
            return r;
        };
        QTemporaryDir dir;
        QNetworkAccessManager network;
        // The size equals the trickled length, so progress can report 5000 as the total. The hash
        // is merely well formed: neither transfer gets far enough to be compared with it.
        online::SitePack pack{QStringLiteral("Аквариум.pak"),
                              QStringLiteral("Аквариум"),
                              3,
                              5000,
                              QByteArray(64, 'a'),
                              server.address().resolved(QUrl("/trickle")),
                              {}};

        online::PackDownload download(network);
        qint64 received = 0;
        connect(&download, &online::PackDownload::progress, this, [&](qint64 bytes, qint64 total) {
            // Inside a lambda a failed QCOMPARE returns from the lambda only; the test is still
            // marked as failed, but it runs on.
            QCOMPARE(total, qint64(5000));
            received = bytes;
        });
        download.start(pack, dir.path());
        // Waits for real bytes before cancelling, so that there is something the download could
        // leave behind.
        QVERIFY(QTest::qWaitFor([&] { return received >= 3; }, 60000));
        download.cancel();
        QVERIFY(finish(download));
        QCOMPARE(download.state(), online::PackDownload::State::Cancelled);
        QCOMPARE(everything(dir.path()), QStringList());

        // The same object is started again after a cancel, so start() must also clear what the
        // first run left in it.
        pack.url = server.address().resolved(QUrl("/silent"));
        // Far shorter than the two minutes finish() allows, so the download gives up by itself
        // before the test's wait runs out.
        download.setSilenceLimit(300);
        download.start(pack, dir.path());
        QVERIFY(finish(download));
        QCOMPARE(download.state(), online::PackDownload::State::Failed);
        QVERIFY2(download.failure().contains("не отвечает"), qPrintable(download.failure()));
        QCOMPARE(everything(dir.path()), QStringList());
    }

    // A hostile site's list: one that trickles a byte at a time is given up after the time in
    // all; a redirect to another host is refused before anything is asked there, one on the
    // site's own host is followed; a list of thousands gives its first packs.
    void aHostileListIsHeldInBounds_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("said");
        using S = online::PackList::State;
        // The state travels as an int, so the enum needs no registration with Qt's meta-type
        // system to be a column.
        QTest::newRow("trickles") << "trickle" << int(S::Failed) << "дольше";
        QTest::newRow("sent to another host") << "away" << int(S::Failed) << "другой адрес";
        QTest::newRow("sent on the same host") << "moved" << int(S::Listed) << "";
        QTest::newRow("thousands of packs") << "many" << int(S::Listed) << "";
    }
    void aHostileListIsHeldInBounds() {
        QFETCH(QString, how);
        QFETCH(int, state);
        QFETCH(QString, said);
        LocalHttpServer server;
        QVERIFY(server.listen());
        const int port = server.address().port();
        server.respond = [&](const HttpRequest& request) {
            HttpResponse r;
            // Each entry is valid by itself; the same hash and link serve them all, because no
            // pack is downloaded in this test.
            const auto entry = [](int i) {
                return QJsonObject{{"name", QStringLiteral("Набор %1.pak").arg(i)},
                                   {"pages", 3},
                                   {"size", 1000},
                                   {"sha256", QString(64, QLatin1Char('a'))},
                                   {"url", "pak/n.pak"}};
            };
            QJsonArray packs{entry(0)};
            // Entry 0 is already there, so this makes 6000 packs, more than the list may keep; the
            // other rows serve a single one.
            if (how == "many")
                for (int i = 1; i < 6000; ++i)
                    packs.append(entry(i));
            const QByteArray list = QJsonDocument(QJsonObject{{"packs", packs}}).toJson();
            // Only the first request, for /packs.json, is slowed or redirected. In the "moved" row
            // it gets a 302 to /l.json, which falls through to the last branch and receives the
            // list.
            if (request.target == "/packs.json" && how == "trickle")
                r.trickleMs = 20, r.trickleLength = 100000;
            else if (request.target == "/packs.json" && how != "many")
                r.status = 302, r.reason = "Found",
                r.headers = {
                    {"Location",
                     how == "away"
                         ? QStringLiteral("http://localhost:%1/l.json").arg(port).toLatin1()
                         : QByteArray("/l.json")}};
            else
                r.body = list;
            return r;
        };
        QNetworkAccessManager network;
        online::PackList list(network);
        // Limits the time in all, not the silence: the trickling body keeps sending, so a silence
        // limit would not end it. It holds for each row, so the long list must also arrive and be
        // read within it.
        list.setTimeLimit(500);
        list.start(server.address());
        QVERIFY(QTest::qWaitFor([&] { return list.isDone(); }, 60000));
        QCOMPARE(int(list.state()), state);
        QVERIFY2(list.failure().contains(said), qPrintable(list.failure()));
        // The redirect names localhost with this server's own port, so following it would lead
        // back here and show as a second request.
        if (how == "away")
            QCOMPARE(server.requests.size(), size_t(1)); // never asked the other host
        // "moved" must give the one pack behind the redirect, "many" exactly the limit and not the
        // 6000 served.
        if (state == int(online::PackList::State::Listed))
            QCOMPARE(list.packs().size(), how == "many" ? online::MaxSitePacks : 1);
    }

    // The list is read strictly: what is wrong in one pack leaves that pack out, an answer that
    // is no list is none. Packs and pictures come only from the site's own host, and a name must
    // read as it is: no direction or invisible characters, no odd spaces, not blank.
    void readsTheListStrictly_data() {
        QTest::addColumn<QUrl>("site");
        // Plain URL resolution would drop the last part here: pak/aa.pak against /raskraska gives
        // /pak/aa.pak. Both rows expect /raskraska/pak/aa.pak, so the missing slash has to be made
        // up for.
        QTest::newRow("as the settings keep it")
            << QUrl(QStringLiteral("http://example.org/raskraska"));
        QTest::newRow("with the final slash")
            << QUrl(QStringLiteral("http://example.org/raskraska/"));
    }
    void readsTheListStrictly() {
        QFETCH(QUrl, site);
        // The defaults are valid, so a call spoils just what it passes. The size is a double, as
        // JSON numbers are, which lets 1e12 through. Of the three pictures only the relative one
        // is on the site.
        const auto entry = [](const QString& name, const QString& url, double size = 1000,
                              const QString& sha = QString(64, QLatin1Char('a'))) {
            return QJsonObject{{"name", name},
                               {"title", "T"},
                               {"pages", 3},
                               {"size", size},
                               {"sha256", sha},
                               {"url", url},
                               {"pictures", QJsonArray{"pak/a/1.png", "file:///etc/x.png",
                                                       "https://cdn.example.net/1.png"}}};
        };
        // Only the first and the last entry are good. Those between have a bad name, ending,
        // scheme, size or hash, repeat the first name in other letter case, or point to another
        // host or port; "//cdn.example.net" has no scheme and takes the site's, but still leaves
        // its host.
        const QJsonArray entries{entry("Звери.pak", "pak/aa.pak"),
                                 entry("../Звери2.pak", "pak/b.pak"),
                                 entry(".Тайный.pak", "pak/b.pak"),
                                 entry("Звери.exe", "pak/b.pak"),
                                 entry("Звери3.pak", "file:///etc/passwd"),
                                 entry("Звери4.pak", "javascript:alert(1)"),
                                 entry("Звери5.pak", "pak/b.pak", -5),
                                 entry("Звери6.pak", "pak/b.pak", 1e12),
                                 entry("Звери7.pak", "pak/b.pak", 1000, "not hex"),
                                 entry("звери.PAK", "pak/b.pak"),
                                 entry("Птицы.pak", "https://cdn.example.net/p.pak"),
                                 entry("Птицы2.pak", "http://example.org:8080/p.pak"),
                                 entry("Птицы3.pak", "//cdn.example.net/p.pak"),
                                 entry(u"Зве\u202Eкап.pak"_qs, "pak/b.pak"),
                                 entry(u"\u200BЗвери.pak"_qs, "pak/b.pak"),
                                 entry(u"Звери\u00A0два.pak"_qs, "pak/b.pak"),
                                 entry(u"Звери\u2028.pak"_qs, "pak/b.pak"),
                                 entry(" Звери8.pak", "pak/b.pak"),
                                 entry("   .pak", "pak/b.pak"),
                                 entry("Рыбы и птицы.pak", "https://example.org/raskraska/r.pak")};
        const QByteArray list = QJsonDocument(QJsonObject{{"packs", entries}}).toJson();
        const std::optional<QList<online::SitePack>> packs = online::parseSitePacks(list, site);
        QVERIFY(packs);
        QCOMPARE(packs->size(), 2);
        QCOMPARE(packs->at(0).url, QUrl("http://example.org/raskraska/pak/aa.pak"));
        // The local file and the picture on the other host are dropped singly; they do not cost
        // the pack its place.
        QCOMPARE(packs->at(0).pictures,
                 QList<QUrl>{QUrl("http://example.org/raskraska/pak/a/1.png")});
        QCOMPARE(packs->at(1).name, QStringLiteral("Рыбы и птицы.pak")); // on https, same host

        // A title that shows nothing gives the name; a list of thousands gives its first packs.
        QJsonArray many;
        for (int i = 0; i < 3 * online::MaxSitePacks; ++i) {
            QJsonObject e = entry(QStringLiteral("Набор %1.pak").arg(i), "pak/n.pak");
            // The first title consists of a direction override, a zero-width space and a space, so
            // nothing of it is visible. The name without its ending, "Набор 0", must stand in.
            e["title"] = i == 0 ? u"\u202E\u200B "_qs : QStringLiteral("Набор");
            many.append(e);
        }
        const auto first =
            online::parseSitePacks(QJsonDocument(QJsonObject{{"packs", many}}).toJson(), site);
        QVERIFY(first);
        QCOMPARE(first->size(), online::MaxSitePacks);
        QCOMPARE(first->at(0).title, QStringLiteral("Набор 0"));
        // With the size checked above, this shows that the packs kept are the first ones in their
        // order: indexes 0 to MaxSitePacks - 1.
        QCOMPARE(first->back().name, QStringLiteral("Набор %1.pak").arg(online::MaxSitePacks - 1));

        // Among these are JSON of the wrong shape (an array at the top, an object for "packs"),
        // JSON cut off midway and a web page. The text itself is the failure message, so it shows
        // which one was accepted.
        for (const char* wrong : {"", "[]", "{\"packs\":{}}", "{\"packs\":[", "<html>"})
            QVERIFY2(!online::parseSitePacks(wrong, site), wrong);
        // A site without packs is a valid answer: a list of size 0, to be told apart from no list
        // at all.
        QCOMPARE(online::parseSitePacks(R"({"packs":[]})", site)->size(), 0);
    }
};
RASKRASKA_TEST(TestPackDownload)

#include "test_pack_download.moc"
