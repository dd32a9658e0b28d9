// The program's pack shop against a real raskraska-site: the list with its pictures, a download
// that lands whole in the pack folder, and against a plain local server every way a pack can be
// wrong (cut, longer than said, other bytes, not a pack, a name leaving the folder, a cancel),
// each leaving nothing in the folder and an older pack of that name as it was.
#include "core/file_replacer.h"
#include "library/pack_fixture.h"
#include "online/local_http_server.h"
#include "online/pack_download.h"
#include "online/site_packs.h"
#include "site_fixture.h"
#include "test_registry.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

namespace {

// Gives lower-case hex, 64 characters. The tests compare it directly with the sha256 of a SitePack
// and also put it there as a promise, so both sides must keep this form.
QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Everything in the folder, hidden files (a temporary file left behind) included.
QStringList everything(const QString& folder) {
    // Without the Hidden flag a name starting with a dot would be left out and a leftover could go
    // unseen. The callers compare the whole list, so one extra entry fails them. A folder that
    // does not exist gives an empty list too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Waits with the event loop running, which the network replies need in order to arrive. Done
// covers stored, failed and cancelled alike, so every caller checks state() afterwards. False
// means two minutes passed without an end.
bool finish(online::PackDownload& download) {
    return QTest::qWaitFor([&] { return download.isDone(); }, 120000);
}

} // namespace

// Qt Test runs each private slot as a test of its own, and the slot ending in _data fills the
// table for the one it is named after. The tests go from a whole download off a running site,
// through one broken promise at a time from a local server, to the list parser alone with no
// network. Each test makes its own folder or server, so none depends on another having run.
class TestPackDownload : public QObject {
    Q_OBJECT
private slots:
    // The site's list names its packs with the right hash, size and pages; their pictures come;
    // a download stores the very bytes, and the pack then counts as here.
    void fromTheRealSite() {
        // Declared before the site, so it is destroyed after it: the process is stopped before its
        // database, log and packs are removed.
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("packs"));
        const QString packs = dir.filePath(QStringLiteral("packs"));
        const QString sample = QStringLiteral(RASKRASKA_SOURCE_DIR "/resources/pak/Транспорт.pak");
        QVERIFY(QFile::copy(sample, packs + QStringLiteral("/Транспорт.pak")));
        const QByteArray fish = fixture::pagePack(3);
        fixture::write(packs + QStringLiteral("/Аквариум.pak"), fish);
        SiteProcess site(dir, dir.filePath(QStringLiteral("site.sqlite")),
                         {QStringLiteral("--packs"), packs});
        // The address is built after this call because the port is picked at start: the site is
        // given port 0, and start() reads the real one from the log.
        QVERIFY(site.start());
        const QUrl address(site.address());

        QNetworkAccessManager network;
        online::Fetch list(network, online::MaxPackListBytes);
        list.start(QUrl(site.address() + online::page::PackList));
        QVERIFY(QTest::qWaitFor([&] { return list.isDone(); }, 60000));
        QCOMPARE(list.state(), online::Fetch::State::Done);
        const std::optional<QList<online::SitePack>> offered =
            online::parseSitePacks(list.bytes(), address);
        QVERIFY(offered);
        QCOMPARE(offered->size(), 2);
        // The aquarium comes first although it was put in the folder second, so the list's order
        // is not that of copying. This is a reference into the offered list, which must live as
        // long as it is used.
        const online::SitePack& aquarium = offered->at(0);
        QCOMPARE(aquarium.name, QStringLiteral("Аквариум.pak"));
        QCOMPARE(aquarium.title, QStringLiteral("Аквариум"));
        QCOMPARE(aquarium.pages, 3);
        QCOMPARE(aquarium.size, qint64(fish.size()));
        QCOMPARE(aquarium.sha256, sha256(fish));
        QCOMPARE(aquarium.url.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(offered->at(1).sha256, sha256(fixture::read(sample)));
        QCOMPARE(offered->at(1).pages, 25);
        // Guards the call of first() below, which must not be made on an empty list.
        QVERIFY(!aquarium.pictures.isEmpty());
        online::Fetch picture(network, 1024 * 1024);
        picture.start(aquarium.pictures.first());
        QVERIFY(QTest::qWaitFor([&] { return picture.isDone(); }, 60000));
        QCOMPARE(picture.state(), online::Fetch::State::Done);
        QVERIFY(!QImage::fromData(picture.bytes(), "PNG").isNull());

        // Only a path so far: nothing here creates the folder. Its pack counts as missing, and the
        // download has to make the folder itself.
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
        QCOMPARE(online::packHolding(aquarium, {QString(), mine}), online::PackHolding::Same);
        // The same name with other bytes is another version.
        QVERIFY(core::FileReplacer::write(download.path(), fixture::pagePack(2)));
        QCOMPARE(online::packHolding(aquarium, {mine}), online::PackHolding::Other);
        // The parent's copy is the one read: an installed pack of the name does not count.
        QCOMPARE(online::packHolding(aquarium, {packs, mine}), online::PackHolding::Other);
        // The last folder holding the name decides. The packs folder has the promised three pages
        // and mine now has two, so with mine last the answer is Other, and with packs last it is
        // Same.
        QCOMPARE(online::packHolding(aquarium, {mine, packs}), online::PackHolding::Same);
    }

    // Each wrong pack is refused in its own words; the folder keeps only the older pack, as it
    // was.
    void refusesWhatIsNotThePromisedPack_data() {
        // The served bytes and closeDelimited describe what the server sends, the promised columns
        // what the list claimed. The last column is a piece of the failure text, which tells the
        // refusals apart: a pack refused for another reason fails its row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<bool>("closeDelimited");
        QTest::addColumn<qint64>("promisedSize");
        QTest::addColumn<int>("promisedPages");
        QTest::addColumn<QString>("why");
        const QByteArray pack = fixture::pagePack(3);
        const qint64 size = pack.size();
        QTest::newRow("cut short")
            << "Аквариум.pak" << pack.left(size - 100) << false << size << 3 << "пришел не целиком";
        QTest::newRow("longer than said") << "Аквариум.pak" << pack + QByteArray(500, 'x') << false
                                          << size << 3 << "больше, чем сказано";
        // The same surplus bytes as in the row above, but the end of the body is marked by closing
        // the connection, so the surplus shows only as the bytes come.
        QTest::newRow("longer, no length") << "Аквариум.pak" << pack + QByteArray(500, 'x') << true
                                           << size << 3 << "больше, чем сказано";
        QByteArray flipped = pack;
        // One changed bit keeps the length right, so the size check passes and the hash has to
        // catch it.
        flipped[size - 10] = char(flipped[size - 10] ^ 1);
        QTest::newRow("other bytes")
            << "Аквариум.pak" << flipped << false << size << 3 << "пришел с ошибками";
        // Size and hash both match these 3000 bytes, so the refusal must come from reading them as
        // a pack.
        QTest::newRow("not a pack") << "Аквариум.pak" << QByteArray(3000, '\xff') << false
                                    << qint64(3000) << 3 << "не подходит программе";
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
        server.respond = [&](const HttpRequest&) {
            HttpResponse r;
            r.body = served;
            r.closeDelimited = closeDelimited;
            return r;
        };
        QTemporaryDir dir;
        // A subfolder, so that a name with "../" would land in the temporary folder above it,
        // where the last listing below would show it.
        const QString folder = dir.filePath(QStringLiteral("pak"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray older = fixture::pagePack(1, QStringLiteral("Старая"));
        QVERIFY(core::FileReplacer::write(QDir(folder).filePath("Аквариум.pak"), older));

        online::SitePack promised;
        promised.name = name;
        promised.title = QStringLiteral("Аквариум");
        promised.pages = promisedPages;
        promised.size = promisedSize;
        // The hash is taken from what is really served, up to the promised size, so that it is not
        // the reason for refusal. For the pack cut by 100 bytes it is the hash of the cut bytes,
        // and the length alone is wrong; for the one with 500 extra it is the hash of the good
        // part.
        promised.sha256 = sha256(served.left(promisedSize));
        // In this row the hash of the served bytes would match the damaged pack, so the promise
        // takes that of the undamaged one.
        if (QTest::currentDataTag() == QLatin1String("other bytes"))
            promised.sha256 = sha256(fixture::pagePack(3)); // what the site listed
        // The server answers every path alike. The last part differs from the promised name, which
        // is the one the file is to be stored under.
        promised.url = server.address().resolved(QUrl(QStringLiteral("/pak/x.pak")));
        QNetworkAccessManager network;
        online::PackDownload download(network);
        download.start(promised, folder);
        QVERIFY(finish(download));
        QCOMPARE(download.state(), online::PackDownload::State::Failed);
        QVERIFY2(download.failure().contains(why), qPrintable(download.failure()));
        // The exact listing also rules out a temporary file left next to the older pack.
        QCOMPARE(everything(folder), QStringList{QStringLiteral("Аквариум.pak")});
        QCOMPARE(fixture::read(QDir(folder).filePath("Аквариум.pak")), older);
        QCOMPARE(everything(dir.path()), QStringList{QStringLiteral("pak")});
        if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
            QVERIFY(server.requests.empty()); // refused before anything was asked
    }

    // Cancelled while the bytes come, or given up when the site falls silent: nothing stays.
    void cancelledOrSilentLeavesNothing() {
        LocalHttpServer server;
        QVERIFY(server.listen());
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
        // The hash is a filler of the right length: neither download below gets as far as a whole
        // file.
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
            // A failed comparison leaves only this lambda, not the test. The count then stays at 0
            // and the wait below runs out.
            QCOMPARE(total, qint64(5000));
            received = bytes;
        });
        download.start(pack, dir.path());
        // Cancelling after a few of the 5000 bytes makes sure that the transfer is under way and
        // far from its end.
        QVERIFY(QTest::qWaitFor([&] { return received >= 3; }, 60000));
        download.cancel();
        QVERIFY(finish(download));
        QCOMPARE(download.state(), online::PackDownload::State::Cancelled);
        QCOMPARE(everything(dir.path()), QStringList());

        // The same download object is started again, so start() must clear the cancelled state;
        // otherwise finish() would return at once and the state would still be Cancelled.
        pack.url = server.address().resolved(QUrl("/silent"));
        download.setSilenceLimit(300);
        download.start(pack, dir.path());
        QVERIFY(finish(download));
        QCOMPARE(download.state(), online::PackDownload::State::Failed);
        QVERIFY2(download.failure().contains("не отвечает"), qPrintable(download.failure()));
        QCOMPARE(everything(dir.path()), QStringList());
    }

    // The list is read strictly: what is wrong in one pack leaves that pack out, an answer that
    // is no list is none.
    void readsTheListStrictly() {
        // The closing slash matters: with it "pak/aa.pak" resolves below /raskraska/, without it
        // the last part would be replaced and give /pak/aa.pak.
        const QUrl site(QStringLiteral("http://example.org/raskraska/"));
        // The defaults make a valid pack, so each call below spoils one thing. The size is a
        // double, as JSON numbers are in Qt, which also lets 1e12 through. Each entry has one good
        // picture and one with a file address.
        const auto entry = [](const QString& name, const QString& url, double size = 1000,
                              const QString& sha = QString(64, QLatin1Char('a'))) {
            return QJsonObject{{"name", name},
                               {"title", "T"},
                               {"pages", 3},
                               {"size", size},
                               {"sha256", sha},
                               {"url", url},
                               {"pictures", QJsonArray{"pak/a/1.png", "file:///etc/x.png"}}};
        };
        // Of these eleven entries the first and the last are kept. "звери.PAK" differs from the
        // first in letter case alone and is dropped too.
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
                                 entry("Птицы.pak", "https://cdn.example.net/p.pak")};
        const QByteArray list = QJsonDocument(QJsonObject{{"packs", entries}}).toJson();
        const std::optional<QList<online::SitePack>> packs = online::parseSitePacks(list, site);
        QVERIFY(packs);
        QCOMPARE(packs->size(), 2);
        QCOMPARE(packs->at(0).url, QUrl("http://example.org/raskraska/pak/aa.pak"));
        // A bad picture address costs the pack that picture, not its place in the list.
        QCOMPARE(packs->at(0).pictures,
                 QList<QUrl>{QUrl("http://example.org/raskraska/pak/a/1.png")});
        // An absolute https address on another host is accepted, unlike the file and javascript
        // ones.
        QCOMPARE(packs->at(1).name, QStringLiteral("Птицы.pak"));

        for (const char* wrong : {"", "[]", "{\"packs\":{}}", "{\"packs\":[", "<html>"})
            QVERIFY2(!online::parseSitePacks(wrong, site), wrong);
        // A list with no packs is still a valid list, unlike the answers above, so the result
        // holds a value of size 0.
        QCOMPARE(online::parseSitePacks(R"({"packs":[]})", site)->size(), 0);
    }
};
RASKRASKA_TEST(TestPackDownload)

#include "test_pack_download.moc"
