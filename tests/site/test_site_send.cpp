// The program's own sending code sends a child's work to a real raskraska-site; an adult
// approves it through /admin; then it is on /baby.php with the child's first name, age and
// picture. On SQLite and on PostgreSQL.
#include "online/send_sequence.h"
#include "online/upload_picture.h"
#include "site_fixture.h"
#include "test_registry.h"

#include <QNetworkAccessManager>

namespace {

// Follows one picture from the program's sending code to the public gallery, once for each
// database engine. The test starts a site on a fresh database, sends a plain coloured picture, and
// reads the store directly to learn the id the site gave it. With that id it checks that the page
// and image answer 404, approves the work through the admin form, and checks that both now answer
// 200. The order matters: the same addresses are asked before and after approval, so the change
// can only come from it.
const QRgb WorkColour = qRgb(40, 150, 230);

// Compares channel by channel, because JPEG is lossy and a plain fill may come back slightly
// changed. With the default tolerance a red of 40 accepts 28 to 52.
bool near(QRgb a, QRgb b, int tolerance = 12) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class TestSiteSend : public QObject {
    Q_OBJECT
private slots:
    void sentApprovedAndShown_data() { addEngineRows(); }
    void sentApprovedAndShown() {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        QString whyNot;
        const std::optional<TestDatabase> db = TestDatabase::make(engine, dir, &whyNot);
        if (!db)
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot start here: ") + whyNot));
        QVERIFY(SiteProcess::setPassword(dir, db->argument, "секретный пароль"));
        SiteProcess site(dir, db->argument);
        QVERIFY(site.start());

        // The parent sends: the picture the program saves, the two requests it makes.
        QImage shown(240, 180, QImage::Format_RGB32);
        shown.fill(WorkColour);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("upload"))));
        const std::optional<online::UploadPicture> picture =
            online::saveUploadPicture(shown, dir.filePath(QStringLiteral("upload")));
        QVERIFY(picture);
        QNetworkAccessManager network;
        online::SendSequence sequence(network);
        sequence.start({QUrl(site.address()), picture->fileName, picture->path,
                        QStringLiteral("Маша Иванова"), QStringLiteral("5")});
        QVERIFY(QTest::qWaitFor([&] { return sequence.isDone(); }, 120000));
        QCOMPARE(sequence.failure(), QString());
        QCOMPARE(sequence.state(), online::SendSequence::State::Sent);

        // Nothing is public before an adult looked at it.
        auto client = site.client();
        httplib::Result gallery = client->Get("/baby.php");
        QVERIFY(gallery);
        QVERIFY(!QString::fromStdString(gallery->body).contains(QStringLiteral("Маша")));
        site::Store store(db->address);
        const QList<site::Work> waiting = store.waiting(site::Store::AnyGroup, 0, 10);
        QCOMPARE(waiting.size(), 1);
        const qint64 id = waiting[0].id;
        QCOMPARE(waiting[0].fileName, picture->fileName);
        // The parent's receipt came with the answer, and waits beside the picture.
        QCOMPARE(sequence.receipt().path(), QStringLiteral("/w/%1").arg(id));
        QVERIFY(QFileInfo(sequence.receiptFile()).isFile());
        const std::string path = "/img/" + std::to_string(id) + ".jpg";
        QCOMPARE(client->Get(path.c_str())->status, 404);
        QCOMPARE(client->Get(("/baby.php?id=" + std::to_string(id)).c_str())->status, 404);

        // The adult logs in and approves, with the forms' own tokens.
        AdminBrowser admin(site);
        QCOMPARE(admin.login("секретный пароль"), 303);
        const httplib::Result dashboard = admin.get("/admin");
        QVERIFY(QString::fromStdString(dashboard->body).contains(QStringLiteral("Маша Иванова")));
        QCOMPARE(admin.act("approve", id), 303);

        gallery = client->Get("/baby.php");
        const QString page = QString::fromStdString(gallery->body);
        QVERIFY2(page.contains(QStringLiteral("Маша, 5 лет")), qPrintable(page));
        QVERIFY(!page.contains(QStringLiteral("Иванова"))); // the first name only
        QVERIFY(page.contains(QStringLiteral("baby.php?id=%1").arg(id)));
        const httplib::Result own = client->Get(("/baby.php?id=" + std::to_string(id)).c_str());
        QCOMPARE(own->status, 200);
        QVERIFY(QString::fromStdString(own->body).contains(QStringLiteral("img/%1.jpg").arg(id)));

        const httplib::Result full = client->Get(path.c_str());
        QCOMPARE(full->status, 200);
        QCOMPARE(full->get_header_value("Content-Type"), std::string("image/jpeg"));
        const QImage image = QImage::fromData(QByteArray::fromStdString(full->body), "JPEG");
        QCOMPARE(image.size(), shown.size());
        QVERIFY(near(image.pixel(120, 90), WorkColour));
        const QImage small = QImage::fromData(QByteArray::fromStdString(
            client->Get(("/img/" + std::to_string(id) + "-small.jpg").c_str())->body));
        QCOMPARE(small.size(), QSize(240, 180)); // already within 320

        // The log shows the requests, never the child.
        const QString log = QString::fromUtf8(site.log());
        QVERIFY(log.contains(QStringLiteral("\"GET /write_image.php\" 200")));
        QVERIFY(log.contains(QStringLiteral("\"POST /get_image.php\" 200")));
        QVERIFY(!log.contains(QStringLiteral("Маша")));
        QVERIFY(!log.contains(QStringLiteral("%D0%9C")));
        QVERIFY(!log.contains(QStringLiteral("rebenok")));
        QVERIFY(site.stop()); // SIGTERM ends it cleanly
    }
};
RASKRASKA_TEST(TestSiteSend)

#include "test_site_send.moc"
