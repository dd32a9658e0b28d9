// The pages of a real raskraska-site: the gallery and a work's page in headless Chromium (the
// picture loads, a hostile name shows as text), the packs and /packs.json, a parent's drawing
// that becomes a page of the pack "От родителей", and /version.json.
#include "chromium.h"
#include "library/pack_reader.h"
#include "library/pack_writer.h"
#include "library/page_encoder.h"
#include "site_fixture.h"
#include "test_registry.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStandardPaths>

namespace {

// initTestCase sets it and each AdminBrowser login below sends it. It is not ASCII, and the two
// sides agree because toUtf8 and toStdString both give UTF-8.
const QString Password = QStringLiteral("пароль для проверки");
// Magenta and Green lie far apart, so the pixels counted near one cannot come from the picture of
// the other.
const QRgb Magenta = qRgb(220, 30, 160);
const QRgb Green = qRgb(40, 170, 60);

// A line drawing: a rectangle in dark grey ink, as a scanner gives it.
QImage drawing(QSize size) {
    // A new QImage holds undefined pixels, so the fill has to come before the painter.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The ink is deliberately not black: black found later in a page can only come from turning
    // the drawing into a page. For a 200 by 150 drawing the left edge runs down column 20 from row
    // 20 to row 130.
    painter.setPen(QPen(QColor(70, 70, 70), 3));
    painter.drawRect(20, 20, size.width() - 40, size.height() - 40);
    return image;
}

// A pack of pages as raskraska-pak writes them.
void writePack(const QString& path, int pages) {
    std::vector<library::PackEntry> entries;
    // Each page has its own name and width: i = 0 gives "Страница 1.bmp" at 120 by 90, i = 4 gives
    // "Страница 5.bmp" at 160 by 90.
    for (int i = 0; i < pages; ++i)
        entries.push_back({QStringLiteral("Страница %1.bmp").arg(i + 1),
                           library::PageEncoder::encode(
                               library::PageEncoder::prepare(drawing(QSize(120 + i * 10, 90))))});
    library::PackWriter::writeFile(path, entries);
}

// Asks the running site each time, so a test sees the packs as they are at that moment. The result
// is used without a check for a broken connection, so the site has to be up. A body without a
// "packs" array gives an empty array.
QJsonArray packsOf(httplib::Client& client) {
    const httplib::Result result = client.Get("/packs.json");
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
        .object()
        .value(QStringLiteral("packs"))
        .toArray();
}

} // namespace

// One site process, one folder and one database serve all the tests, which Qt Test runs in the
// order they are declared. What a test leaves behind is seen by the next: the pack test empties
// the pak folder again, and the works of the gallery test are approved, because the drawing test
// counts both packs and waiting works from zero. Uploads and administration go over HTTP, while
// m_store reads the same database directly to find the ids of waiting works.
class TestSitePages : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed before it: the folder is removed only when the
    // site process object and the store are gone.
    std::unique_ptr<SiteProcess> m_site;
    std::unique_ptr<site::Store> m_store;
    // Raised before each use, so no two works of this class share an upload name.
    int m_names = 0;

    // A work sent as the program sends it and approved by the adult; its id.
    qint64 approvedWork(const QString& child, const QString& age, QRgb colour) {
        auto client = m_site->client();
        ProgramClient program{*client, {}};
        // The announcement and the upload must carry the same name. The upload is sent only if the
        // announcement got a 200, as || stops at the first failure.
        const QString name = uploadName(++m_names);
        if (program.announce(name, child, age)->status != 200 ||
            program.upload(name, jpegOf(QSize(400, 300), colour))->status != 200)
            return 0;
        // Each call approves its work before the next call sends one, so the last waiting work is
        // the one just uploaded.
        const qint64 id = m_store->waiting(site::Store::AnyGroup, 0, 100).last().id;
        // Both the login and the approval answer with a redirect, 303, when they succeed. Any
        // other status makes the result 0, which the caller checks before it uses the id.
        AdminBrowser admin(*m_site);
        if (admin.login(Password.toStdString()) != 303 || admin.act("approve", id) != 303)
            return 0;
        return id;
    }

private slots:
    void initTestCase() {
        const QString db = m_dir.filePath(QStringLiteral("site.sqlite"));
        // The packs written by packsListedAndDownloaded go here, and the folder has to exist
        // before a file can be created in it.
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("pak"))));
        // The password is stored before the site starts, so the first login already finds it.
        QVERIFY(SiteProcess::setPassword(m_dir, db, Password.toUtf8()));
        m_site = std::make_unique<SiteProcess>(m_dir, db);
        QVERIFY(m_site->start());
        // Parsed from the same string the site was given, so both work on one database.
        m_store = std::make_unique<site::Store>(site::DatabaseAddress::parse(db));
    }

    void galleryAndWorkPageInChromium() {
        Chromium phone, desktop, dom;
        // Checked before anything is sent. A skip leaves no works in the database, and the later
        // tests do not need them.
        if (phone.program.isEmpty())
            QSKIP("chromium is not installed (scripts/setup.sh installs it)");
        // Without a space the whole name is the first name, so the whole of it reaches the page.
        const qint64 hostile = approvedWork(QStringLiteral("<img/src=x/onerror=alert(1)>"),
                                            QStringLiteral("6"), Green);
        // This name has a space, so the page shows only what stands before it: "<img", with the
        // age 5.
        const qint64 magenta = approvedWork(QStringLiteral("<img src=x onerror=alert(1)>"),
                                            QStringLiteral("5"), Magenta);
        QVERIFY(hostile && magenta);

        // Outside m_dir on purpose: the screenshots are still there to look at after the test's
        // own folder is removed.
        const QString shots = QDir::temp().filePath(QStringLiteral("raskraska-site-screenshots"));
        QVERIFY(QDir().mkpath(shots));
        const QString phoneShot = shots + QStringLiteral("/baby-phone.png");
        const QString desktopShot = shots + QStringLiteral("/work-desktop.png");
        // A screenshot left by an earlier run would satisfy the colour counts below even if
        // Chromium wrote nothing this time.
        QFile::remove(phoneShot);
        QFile::remove(desktopShot);
        const QString base = m_site->address();
        phone.start(
            {QStringLiteral("--window-size=390,1400"), QStringLiteral("--screenshot=") + phoneShot},
            base + QStringLiteral("/baby.php"));
        desktop.start({QStringLiteral("--window-size=1280,900"),
                       QStringLiteral("--screenshot=") + desktopShot},
                      base + QStringLiteral("/baby.php?id=%1").arg(magenta));
        // The dump is the tree the browser built, written out as HTML, so it tells text from
        // elements whatever the page's source looked like.
        dom.start({QStringLiteral("--dump-dom")}, base + QStringLiteral("/baby.php"));
        // All three browsers were started before the first wait, so they run side by side.
        QVERIFY(phone.finish());
        QVERIFY(desktop.finish());
        QVERIFY(dom.finish());
        qInfo("Screenshots: %s", qPrintable(shots));

        // The pictures loaded: their colours fill the places the pages keep for them.
        const QImage gallery(phoneShot), work(desktopShot);
        QVERIFY(!gallery.isNull() && !work.isNull());
        QVERIFY2(pixelsNear(gallery, Magenta) > 20000, "the gallery's small picture did not load");
        QVERIFY2(pixelsNear(gallery, Green) > 20000, "the gallery's small picture did not load");
        // The picture sent is 400 by 300, 120000 pixels. A small copy with a long side of 320
        // would be 320 by 240, 76800 pixels, so at its own size it could not reach this bound.
        QVERIFY2(pixelsNear(work, Magenta) > 80000, "the work's picture did not load");
        const QString log = QString::fromUtf8(m_site->log());
        // Colours alone do not tell which file was fetched. The log does: the gallery takes the
        // small copy, the work's page the full picture.
        QVERIFY(log.contains(QStringLiteral("\"GET /img/%1-small.jpg\" 200").arg(magenta)));
        QVERIFY(log.contains(QStringLiteral("\"GET /img/%1.jpg\" 200").arg(magenta)));

        // The names are text on the page, never markup: each is the text of its caption, and
        // the page holds no element but the logo and the two small pictures.
        const QString page = QString::fromUtf8(dom.process.readAllStandardOutput());
        QVERIFY2(page.contains(QStringLiteral(
                     "<p class=\"who\">&lt;img/src=x/onerror=alert(1)&gt;, 6 лет</p>")),
                 qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("<p class=\"who\">&lt;img, 5 лет</p>")));
        // A name kept as text is dumped as "&lt;img" and is not counted here. A name that became
        // an element would make it four.
        QCOMPARE(page.count(QStringLiteral("<img")), 3);
        // The dump puts attribute values in double quotes, so a real handler would read onerror="
        // while the name's own text has onerror=alert.
        QVERIFY(!page.contains(QStringLiteral("onerror=\"")));
    }

    void packsListedAndDownloaded() {
        const QString folder = m_dir.filePath(QStringLiteral("pak"));
        const QString packPath = folder + QStringLiteral("/Тест.pak");
        writePack(packPath, 5);
        // A file of no bytes is still listed, with no pages and no pictures, and does not spoil
        // the list for its neighbour.
        QFile empty(folder + QStringLiteral("/Пустой.pak"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        auto client = m_site->client();

        QJsonArray packs = packsOf(*client);
        QCOMPARE(packs.size(), 2);
        // Written second but expected first, as П comes before Т. The indexes 0 and 1 used below
        // depend on this order.
        QCOMPARE(packs[0][QStringLiteral("title")].toString(), QStringLiteral("Пустой"));
        QCOMPARE(packs[0][QStringLiteral("pages")].toInt(), 0);
        QCOMPARE(packs[0][QStringLiteral("pictures")].toArray().size(), 0);
        const QJsonObject test = packs[1].toObject();
        QFile file(packPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The size and the hash are compared with the file as it lies on the disk, not with what
        // was handed to the writer.
        const QByteArray bytes = file.readAll();
        const QString sha = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        QCOMPARE(test[QStringLiteral("name")].toString(), QStringLiteral("Тест.pak"));
        QCOMPARE(test[QStringLiteral("title")].toString(), QStringLiteral("Тест"));
        QCOMPARE(test[QStringLiteral("pages")].toInt(), 5);
        QCOMPARE(test[QStringLiteral("size")].toInteger(), bytes.size());
        QCOMPARE(test[QStringLiteral("sha256")].toString(), sha);
        // The address comes from the content, not from the name, so a changed pack gets a new one.
        // It has no leading slash, which is why "/" is put before it for each request.
        QCOMPARE(test[QStringLiteral("url")].toString(), QStringLiteral("pak/%1.pak").arg(sha));
        const QJsonArray pictures = test[QStringLiteral("pictures")].toArray();
        // Five pages give four pictures, so the length of this array is not the number of pages.
        QCOMPARE(pictures.size(), 4);
        for (const QJsonValue& picture : pictures) {
            const httplib::Result result =
                client->Get(("/" + picture.toString()).toStdString().c_str());
            QCOMPARE(result->status, 200);
            // With the format named, bytes of another kind give a null image, so this also checks
            // that a PNG was served.
            const QImage small = QImage::fromData(QByteArray::fromStdString(result->body), "PNG");
            QVERIFY(!small.isNull() && small.width() <= 240 && small.height() <= 240);
        }

        const httplib::Result download =
            client->Get(("/" + test[QStringLiteral("url")].toString()).toStdString().c_str());
        QCOMPARE(download->status, 200);
        QCOMPARE(QByteArray::fromStdString(download->body), bytes);
        // (httplib's client hands header values over percent-decoded)
        QVERIFY2(QString::fromStdString(download->get_header_value("Content-Disposition"))
                     .contains(QStringLiteral("filename*=UTF-8''Тест.pak")),
                 download->get_header_value("Content-Disposition").c_str());
        const QString page = QString::fromStdString(client->Get("/raskraski.php")->body);
        QVERIFY(page.contains(QStringLiteral("5 страниц")));
        QVERIFY(page.contains(QStringLiteral("Скачать «Тест»")));

        // The owner replaces the pack: the list follows, the old address is gone.
        writePack(packPath, 3);
        // Same path, new contents, no restart. Пустой.pak is still there, so the replaced pack
        // stays at index 1.
        packs = packsOf(*client);
        QCOMPARE(packs[1][QStringLiteral("pages")].toInt(), 3);
        QVERIFY(packs[1][QStringLiteral("sha256")].toString() != sha);
        QCOMPARE(client->Get(("/pak/" + sha + ".pak").toStdString().c_str())->status, 404);
        // Both files go, so that parentsDrawingBecomesAPage starts with no pack listed.
        QVERIFY(QFile::remove(packPath));
        QVERIFY(QFile::remove(empty.fileName()));
        QCOMPARE(packsOf(*client).size(), 0);
    }

    void parentsDrawingBecomesAPage() {
        auto client = m_site->client();
        const QImage picture = drawing(QSize(200, 150));
        // The fields are name, content, file name and type. An empty file name makes the title an
        // ordinary form field.
        const httplib::MultipartFormDataItems form = {
            {"title", "Кот <b>и</b> мышь", "", ""},
            {"picture", encoded(picture, "PNG").toStdString(), "cat.png", "image/png"}};
        const httplib::Result sent = client->Post("/raski.php", form);
        QCOMPARE(sent->status, 200);
        QVERIFY(QString::fromStdString(sent->body)
                    .contains(QStringLiteral("Кот &lt;b&gt;и&lt;/b&gt; мышь")));
        // The name and the type both claim a PNG, but the content is plain text. The 415 shows
        // that the content decides.
        const httplib::Result refused =
            client->Post("/raski.php", {{"title", "Не картинка", "", ""},
                                        {"picture", "just text", "x.png", "image/png"}});
        QCOMPARE(refused->status, 415);
        const QList<site::Work> waiting = m_store->waiting(site::Store::AnyGroup, 0, 100);
        // One and not two: the refused file left nothing in the queue.
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting[0].kind, site::WorkKind::Drawing);
        QCOMPARE(packsOf(*client).size(), 0); // nothing public before approval

        AdminBrowser admin(*m_site);
        QCOMPARE(admin.login(Password.toStdString()), 303);
        QCOMPARE(admin.act("approve", waiting[0].id), 303);
        const QJsonArray packs = packsOf(*client);
        QCOMPARE(packs.size(), 1);
        QCOMPARE(packs[0][QStringLiteral("title")].toString(), QStringLiteral("От родителей"));
        QCOMPARE(packs[0][QStringLiteral("pages")].toInt(), 1);
        const httplib::Result download =
            client->Get(("/" + packs[0][QStringLiteral("url")].toString()).toStdString().c_str());
        QCOMPARE(download->status, 200);

        // The page as the program will read it: a safe name, outlines of pure black.
        QByteArray bytes = QByteArray::fromStdString(download->body);
        // The buffer only points at bytes, and the reader at the buffer, so both have to live as
        // long as the reader is used.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        library::PackReader reader(&buffer);
        QVERIFY(reader.open());
        library::PackRecord record;
        QByteArray page;
        QBuffer pageBuffer(&page);
        pageBuffer.open(QIODevice::WriteOnly);
        QVERIFY(reader.next(record, &pageBuffer));
        // The title was "Кот <b>и</b> мышь". The characters <, > and / give way to spaces and runs
        // of spaces shrink to one, which leaves "Кот b и b мышь".
        QCOMPARE(record.name, QStringLiteral("Кот b и b мышь.bmp"));
        QVERIFY(!record.truncated);
        const QImage bmp = QImage::fromData(page, "BMP");
        QCOMPARE(bmp.size(), picture.size());
        // Column 20 is the middle of the rectangle's left edge, drawn in grey 70, and must now be
        // 0. The next point, 100 by 75, is the centre of the picture, where nothing was drawn.
        QCOMPARE(bmp.pixel(20, 75), qRgb(0, 0, 0));
        QCOMPARE(bmp.pixel(100, 75), qRgb(255, 255, 255));
        QVERIFY(!reader.nextHeader(record));

        // With its only drawing deleted the pack disappears from the list instead of staying there
        // empty.
        QCOMPARE(admin.act("delete", waiting[0].id), 303);
        QCOMPARE(packsOf(*client).size(), 0);
    }

    void versionNoticeFromTheSettings() {
        auto client = m_site->client();
        QCOMPARE(client->Get("/version.json")->status, 404);
        AdminBrowser admin(*m_site);
        QCOMPARE(admin.login(Password.toStdString()), 303);
        // Saves the notice as the settings form does and returns the status. The form is fetched
        // anew for each call to take its token; the date and the changes are the same every time.
        const auto save = [&](const std::string& version, const std::string& download) {
            const std::string token = admin.formToken(admin.get("/admin")->body);
            return admin
                .post("/admin", {{"action", "version"},
                                 {"csrf", token},
                                 {"version", version},
                                 {"version_date", "1 марта 2026"},
                                 {"version_changes", "Новые раскраски\r\n\r\nБыстрее заливка\r\n"},
                                 {"download", download}})
                ->status;
        };
        QCOMPARE(save("три", "https://example.ru/r.deb"), 400);
        QCOMPARE(save("3.9", "javascript:alert(1)"), 400);
        // Neither refused save left a part of itself behind: there is still no notice.
        QCOMPARE(client->Get("/version.json")->status, 404);
        QCOMPARE(save("3.9", "https://example.ru/raskraska-3.9.deb"), 303);
        const httplib::Result result = client->Get("/version.json");
        QCOMPARE(result->status, 200);
        QCOMPARE(result->get_header_value("Content-Type"), std::string("application/json"));
        const QJsonObject version =
            QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
        QCOMPARE(version[QStringLiteral("version")].toString(), QStringLiteral("3.9"));
        QCOMPARE(version[QStringLiteral("date")].toString(), QStringLiteral("1 марта 2026"));
        // The field is split at its line ends and the blank line between is dropped, so two
        // entries remain. The parentheses keep the comma inside the braces from splitting the
        // macro's arguments.
        QCOMPARE(
            version[QStringLiteral("changes")].toArray(),
            (QJsonArray{QStringLiteral("Новые раскраски"), QStringLiteral("Быстрее заливка")}));
        QCOMPARE(version[QStringLiteral("download")].toString(),
                 QStringLiteral("https://example.ru/raskraska-3.9.deb"));
        QCOMPARE(save("", ""), 303); // an empty version takes the notice down
        QCOMPARE(client->Get("/version.json")->status, 404);
    }
};
RASKRASKA_TEST(TestSitePages)

#include "test_site_pages.moc"
