#include "local_http_server.h"
#include "online/send_sequence.h"
#include "online/upload_picture.h"
#include "test_registry.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using online::SendSequence;
using State = SendSequence::State;

namespace {

// A 20 x 15 picture saved as the program saves it, and the job that sends it.
struct Fixture {
    QTemporaryDir dir;
    LocalHttpServer server;
    QNetworkAccessManager network;
    online::UploadPicture picture;
    QByteArray jpeg;

    Fixture() {
        QImage image(20, 15, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 30));
        picture = *online::saveUploadPicture(image, dir.path());
        QFile f(picture.path);
        f.open(QIODevice::ReadOnly);
        jpeg = f.readAll();
        server.listen();
    }
    SendSequence::Job job(const QString& name = "Маша", const QString& age = "5") const {
        return {server.address(), picture.fileName, picture.path, name, age};
    }
    bool run(SendSequence& sequence, const SendSequence::Job& j) {
        sequence.start(j);
        return QTest::qWaitFor([&] { return sequence.isDone(); }, 10000);
    }
};

} // namespace

class TestSendSequence : public QObject {
    Q_OBJECT
private slots:
    // What arrives at the site, byte for byte: the announcement's query and headers, then the
    // form with the JPEG under its own name.
    void sendsTheAnnouncementThenTheUpload_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QByteArray>("query"); // after "filename=<file>"
        QTest::newRow("cyrillic") << "Маша"
                                  << "5"
                                  << QByteArray("&rebenok=%D0%9C%D0%B0%D1%88%D0%B0&vozrast=5");
        QTest::newRow("spaces and delimiters")
            << "Ann & Bob+1=2"
            << "5 лет"
            << QByteArray("&rebenok=Ann%20%26%20Bob%2B1%3D2&vozrast=5%20%D0%BB%D0%B5%D1%82");
    }
    void sendsTheAnnouncementThenTheUpload() {
        QFETCH(QString, name);
        QFETCH(QString, age);
        QFETCH(QByteArray, query);
        Fixture f;
        SendSequence sequence(f.network);
        QVERIFY(f.run(sequence, f.job(name, age)));
        QCOMPARE(sequence.state(), State::Sent);
        QCOMPARE(f.server.requests.size(), 2u);

        const HttpRequest& get = f.server.requests[0];
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.target, "/write_image.php?filename=" + f.picture.fileName.toLatin1() + query);
        for (const HttpRequest& r : f.server.requests) {
            QCOMPARE(r.header("User-Agent"),
                     QByteArray("Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)"));
            QCOMPARE(r.header("Accept-Language"), QByteArray("ru"));
        }

        const HttpRequest& post = f.server.requests[1];
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.target, QByteArray("/get_image.php"));
        const QByteArray type = post.header("Content-Type");
        const QByteArray prefix = "multipart/form-data; boundary=";
        QVERIFY2(type.startsWith(prefix), type.constData());
        const QByteArray boundary = type.mid(prefix.size());
        QVERIFY(!boundary.isEmpty());
        QCOMPARE(post.body, "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"filename\"; "
                                "filename=\"" +
                                f.picture.fileName.toLatin1() +
                                "\"\r\nContent-Type: image/jpeg\r\n\r\n" + f.jpeg + "\r\n--" +
                                boundary + "--\r\n");
        QVERIFY(!post.body.contains(f.dir.path().toUtf8())); // the local folder stays home
        const QImage sent = QImage::fromData(f.jpeg, "JPEG");
        QCOMPARE(sent.size(), QSize(20, 15));
    }

    // Each failure ends the sequence with a reason for the user; nothing after a failed step
    // is sent.
    void failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArrayList>("arrived"); // method and path of each request
        QTest::addColumn<QString>("reason");
        const int failed = int(State::Failed), sent = int(State::Sent);
        QTest::newRow("refused") << "refused" << failed << QByteArrayList{} << "нет связи";
        QTest::newRow("announcement 500")
            << "announce500" << failed << QByteArrayList{"GET /write_image.php"} << "500";
        QTest::newRow("upload 500")
            << "upload500" << failed
            << QByteArrayList{"GET /write_image.php", "POST /get_image.php"} << "500";
        QTest::newRow("slow site")
            << "slow" << failed << QByteArrayList{"GET /write_image.php"} << "не ответил";
        QTest::newRow("announcement redirected")
            << "announce302" << sent
            << QByteArrayList{"GET /write_image.php", "GET /moved/write_image.php",
                              "POST /get_image.php"}
            << "";
        QTest::newRow("upload redirected")
            << "upload307" << sent
            << QByteArrayList{"GET /write_image.php", "POST /get_image.php",
                              "POST /moved/get_image.php"}
            << "";
    }
    void failures() {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QFETCH(QByteArrayList, arrived);
        QFETCH(QString, reason);
        Fixture f;
        f.server.respond = [kind](const HttpRequest& r) {
            HttpResponse answer;
            const bool announce = r.target.startsWith("/write_image.php");
            const bool upload = r.target == "/get_image.php";
            if ((kind == "announce500" && announce) || (kind == "upload500" && upload)) {
                answer.status = 500;
                answer.reason = "Internal Server Error";
            } else if (kind == "slow") {
                answer.hang = true;
            } else if ((kind == "announce302" && announce) || (kind == "upload307" && upload)) {
                answer.status = kind == "announce302" ? 302 : 307;
                answer.reason = "Moved";
                answer.headers.append({"Location", "/moved" + r.target});
            }
            return answer;
        };
        if (kind == "refused")
            f.server.close();
        SendSequence sequence(f.network, kind == "slow" ? 150 : 10000);
        QVERIFY(f.run(sequence, f.job()));
        QCOMPARE(int(sequence.state()), state);
        QByteArrayList seen;
        for (const HttpRequest& r : f.server.requests)
            seen.append(r.method + ' ' + r.target.split('?').first());
        QCOMPARE(seen, arrived);
        QVERIFY2(sequence.failure().contains(reason), qPrintable(sequence.failure()));
        if (kind == "upload307")
            QCOMPARE(f.server.requests[2].body, f.server.requests[1].body);
        QVERIFY(QFile::exists(f.picture.path));
    }

    void cancelStopsTheRequestUnderWay() {
        Fixture f;
        f.server.respond = [](const HttpRequest&) {
            HttpResponse hang;
            hang.hang = true;
            return hang;
        };
        SendSequence sequence(f.network);
        QSignalSpy finished(&sequence, &SendSequence::finished);
        sequence.start(f.job());
        QTRY_COMPARE(f.server.requests.size(), 1u);
        QCOMPARE(sequence.state(), State::Announcing);
        sequence.cancel();
        QCOMPARE(sequence.state(), State::Cancelled);
        QCOMPARE(finished.size(), 1);
        QTest::qWait(50);
        QCOMPARE(f.server.requests.size(), 1u); // no upload follows
    }
};

RASKRASKA_TEST(TestSendSequence)
#include "test_send_sequence.moc"
