/*
 * Runs SendSequence against a real HTTP server on the loopback and checks both what arrives there
 * and how the sequence ends. A network test builds a Fixture, sets the server's respond callback
 * if it needs special answers, starts a job and waits for isDone(), then compares the state, the
 * failure text and the recorded requests. A plain success is a GET to /write_image.php that
 * announces the file name, followed by a POST to /get_image.php with the JPEG. The server lives in
 * the test's own thread, so it answers only while the event loop runs; the waiting helpers see to
 * that.
 */
#include "core/cp1251.h"
#include "local_http_server.h"
#include "online/send_sequence.h"
#include "online/upload_picture.h"
#include "test_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using online::SendSequence;
using State = SendSequence::State;

namespace {

// A 20 x 15 picture saved as the program saves it, and the job that sends it.
struct Fixture {
    // Members are destroyed in reverse order: the network manager goes before the server, and the
    // folder with the picture last. The tests declare their SendSequence after the Fixture, so it
    // is gone before the network manager it was given.
    QTemporaryDir dir;
    LocalHttpServer server;
    QNetworkAccessManager network;
    online::UploadPicture picture;
    // The bytes of the saved file, read back so that uploads are compared with the file itself and
    // not with a second encoding.
    QByteArray jpeg;

    Fixture() {
        QImage image(20, 15, QImage::Format_RGB32);
        image.fill(qRgb(200, 30, 30));
        picture = *online::saveUploadPicture(image, dir.path());
        QFile f(picture.path);
        f.open(QIODevice::ReadOnly);
        jpeg = f.readAll();
        // No port is given, so the system picks a free one; address() is useful only after this
        // call.
        server.listen();
    }
    // Asks for the address at the time of the call. That also works after the server's close(),
    // because address() then gives the port that close() remembered.
    SendSequence::Job job(const QString& name = "Маша", const QString& age = "5") const {
        return {server.address(), picture.fileName, picture.path, name, age};
    }
    // Tells whether the sequence ended within 10 seconds, not whether it succeeded: a failed
    // sequence is done too, so callers must check state() themselves. qWaitFor keeps the event
    // loop running while it waits, which the server needs in order to answer.
    bool run(SendSequence& sequence, const SendSequence::Job& j) {
        sequence.start(j);
        return QTest::qWaitFor([&] { return sequence.isDone(); }, 10000);
    }
};

} // namespace

// A slot ending in _data fills the table for the slot named before that ending, which Qt Test then
// runs once per row. Each run builds its own Fixture, so no requests or answers carry over from
// one row to the next.
class TestSendSequence : public QObject {
    Q_OBJECT
private slots:
    // What arrives at the site, byte for byte: the announcement's query and headers, then the
    // form with the JPEG under its own name.
    void sendsTheAnnouncementThenTheUpload_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QByteArray>("query"); // after "filename=<file>"
        // The letters must be percent-encoded as UTF-8, two bytes each: the first one becomes
        // %D0%9C.
        QTest::newRow("cyrillic") << "Маша"
                                  << "5"
                                  << QByteArray("&rebenok=%D0%9C%D0%B0%D1%88%D0%B0&vozrast=5");
        // Left as they are, "&" would start another parameter and "+" could be read as a space.
        // They must arrive as %26 and %2B, and a space as %20.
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
        // Both requests must carry the same browser headers, not just the announcement.
        for (const HttpRequest& r : f.server.requests) {
            QCOMPARE(r.header("User-Agent"),
                     QByteArray("Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)"));
            QCOMPARE(r.header("Accept-Language"), QByteArray("ru"));
        }

        const HttpRequest& post = f.server.requests[1];
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.target, QByteArray("/get_image.php"));
        // The client chooses the boundary, so it is read from the header first and then used to
        // build the expected body. Comparing the whole body also pins the line ends and the
        // closing "--" after the last boundary.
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
        // The comparison above would hold for a broken file as well; decoding it shows that what
        // was sent really is the 20 x 15 picture.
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
        // The empty list means that the server recorded no request at all.
        QTest::newRow("refused") << "refused" << failed << QByteArrayList{} << "нет связи";
        QTest::newRow("announcement 500")
            << "announce500" << failed << QByteArrayList{"GET /write_image.php"} << "500";
        QTest::newRow("upload 500")
            << "upload500" << failed
            << QByteArrayList{"GET /write_image.php", "POST /get_image.php"} << "500";
        QTest::newRow("slow site")
            << "slow" << failed << QByteArrayList{"GET /write_image.php"} << "не ответил";
        // A redirected announcement is followed and the upload still goes to its usual path, so
        // three requests arrive.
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
        // The announcement is matched by its beginning because a query follows the path. Neither
        // test matches a target under /moved, so the repeated request gets the default 200 and the
        // redirect happens just once.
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
                // The query moves along: /write_image.php?filename=x is sent on to
                // /moved/write_image.php?filename=x.
                answer.headers.append({"Location", "/moved" + r.target});
            }
            return answer;
        };
        if (kind == "refused")
            f.server.close();
        // The slow row gets a limit of 150 ms, so the unanswered announcement fails long before
        // run() stops waiting after 10 seconds.
        SendSequence sequence(f.network, kind == "slow" ? 150 : 10000);
        QVERIFY(f.run(sequence, f.job()));
        QCOMPARE(int(sequence.state()), state);
        // Queries are cut off, since the table lists paths only. Comparing the whole list then
        // checks the order of the requests and that no further one was sent.
        QByteArrayList seen;
        for (const HttpRequest& r : f.server.requests)
            seen.append(r.method + ' ' + r.target.split('?').first());
        QCOMPARE(seen, arrived);
        // Only the failed rows test the text here: any string contains the empty reason of the
        // other two.
        QVERIFY2(sequence.failure().contains(reason), qPrintable(sequence.failure()));
        // The list compared above has three entries for this row, so both indexes exist. A 307
        // asks for the same method and body again.
        if (kind == "upload307")
            QCOMPARE(f.server.requests[2].body, f.server.requests[1].body);
        // The saved picture must still be there after a success as well as after a failure.
        QVERIFY(QFile::exists(f.picture.path));
    }

    // The site moved: whatever the status, the upload goes again as a POST with the picture to
    // the new address on the same host, and only a success answering that POST counts.
    void uploadRedirectsSendThePictureAgain_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location"); // %1: the server's port
        // HTTP clients commonly turn a POST into a GET without a body after 301, 302 or 303; only
        // 307 and 308 oblige them to keep it. The upload has to stay a POST for all five.
        for (int status : {301, 302, 303, 307, 308})
            QTest::newRow(qPrintable(QString::number(status)))
                << status << QString("/moved/get_image.php");
        QTest::newRow("302 to an absolute address of the same host")
            << 302 << QString("http://127.0.0.1:%1/moved/get_image.php");
        // Scheme and host are compared without regard to case, so this is still the same place.
        QTest::newRow("301 with the host in capitals")
            << 301 << QString("HTTP://127.0.0.1:%1/moved/get_image.php");
    }
    void uploadRedirectsSendThePictureAgain() {
        QFETCH(int, status);
        QFETCH(QString, location);
        Fixture f;
        // Puts the server's port in place of %1. The rows with a bare path have no marker, and
        // arg() returns them unchanged apart from a warning in the log.
        const QByteArray target = location.arg(f.server.address().port()).toLatin1();
        f.server.respond = [status, target](const HttpRequest& r) {
            HttpResponse answer;
            // Only the old path redirects. The moved one falls through to the default 200, the
            // success that lets the sequence end as Sent.
            if (r.target == "/get_image.php") {
                answer.status = status;
                answer.reason = "Moved";
                answer.headers.append({"Location", target});
            }
            return answer;
        };
        SendSequence sequence(f.network);
        QVERIFY(f.run(sequence, f.job()));
        QCOMPARE(sequence.state(), State::Sent);
        // The announcement, the redirected upload and its repetition.
        QCOMPARE(f.server.requests.size(), 3u);
        const HttpRequest& first = f.server.requests[1];
        const HttpRequest& again = f.server.requests[2];
        QCOMPARE(first.method + ' ' + first.target, QByteArray("POST /get_image.php"));
        QCOMPARE(again.method + ' ' + again.target, QByteArray("POST /moved/get_image.php"));
        QCOMPARE(again.body, first.body);
        QVERIFY(again.body.contains(f.jpeg));
        // The header names the boundary used inside the body, so a repeated body needs the same
        // header to be readable.
        QCOMPARE(again.header("Content-Type"), first.header("Content-Type"));
    }

    // Where the upload may not go, or what is no success: each fails with our reason, and
    // nothing reaches another host.
    void uploadRedirectsThatFail_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location"); // %1: our port, %2: the other server's
        QTest::addColumn<QString>("reason");
        QTest::newRow("another host") << 302 << "http://localhost:%2/get_image.php"
                                      << "на другой адрес (localhost)";
        QTest::newRow("another port") << 307 << "http://127.0.0.1:%2/get_image.php"
                                      << "на другой адрес (127.0.0.1)";
        QTest::newRow("another scheme") << 301 << "ftp://127.0.0.1:%1/get_image.php"
                                        << "на другой адрес";
        QTest::newRow("no address") << 302 << ""
                                    << "код ответа 302";
        QTest::newRow("not modified is no success") << 304 << ""
                                                    << "код ответа 304";
        // The path redirects to itself, so only the limit on redirects can end the sequence.
        QTest::newRow("round and round") << 302 << "/get_image.php"
                                         << "слишком много раз";
    }
    void uploadRedirectsThatFail() {
        QFETCH(int, status);
        QFETCH(QString, location);
        QFETCH(QString, reason);
        Fixture f;
        // Really listens, so that a request sent to the wrong place would be recorded and not
        // merely refused.
        LocalHttpServer other;
        QVERIFY(other.listen());
        // arg() would not do here: it fills the lowest marker present, so in a row with only %2
        // our own port would land where the other server's belongs.
        const QByteArray target = QString(location)
                                      .replace("%1", QString::number(f.server.address().port()))
                                      .replace("%2", QString::number(other.address().port()))
                                      .toLatin1();
        f.server.respond = [status, target](const HttpRequest& r) {
            HttpResponse answer;
            if (r.target == "/get_image.php") {
                answer.status = status;
                answer.reason = "Moved";
                // The rows without an address send no Location header at all, not an empty one.
                if (!target.isEmpty())
                    answer.headers.append({"Location", target});
            }
            return answer;
        };
        SendSequence sequence(f.network);
        QVERIFY(f.run(sequence, f.job()));
        QCOMPARE(sequence.state(), State::Failed);
        QVERIFY2(sequence.failure().contains(reason), qPrintable(sequence.failure()));
        // An entry is added to openings as soon as a connection is accepted, so this also rules
        // out a connection that never sent a request.
        QVERIFY(other.requests.empty() && other.openings.isEmpty());
        const qsizetype posts =
            std::count_if(f.server.requests.begin(), f.server.requests.end(),
                          [](const HttpRequest& r) { return r.method == "POST"; });
        // In the endless row the first POST is followed by one more for each redirect allowed,
        // hence MaxRedirects + 1. In the other rows the upload goes out once and is not repeated.
        QCOMPARE(posts, location == "/get_image.php" ? SendSequence::MaxRedirects + 1 : 1);
    }

    // From http to https of the same host is followed: the picture goes again over TLS (here
    // to a server that only speaks plain HTTP, so the greeting arrives and the sending fails).
    void uploadFollowsTheSameHostToHttps() {
        Fixture f;
        // The same port as before, so the TLS greeting reaches the plain server, where openings
        // keeps its first bytes.
        const QByteArray target =
            QString("https://127.0.0.1:%1/get_image.php").arg(f.server.address().port()).toLatin1();
        f.server.respond = [target](const HttpRequest& r) {
            HttpResponse answer;
            if (r.target == "/get_image.php") {
                answer.status = 301;
                answer.headers.append({"Location", target});
            }
            return answer;
        };
        // The plain server goes on waiting for the end of a request header and answers nothing, so
        // the limit of 2 seconds keeps the test short.
        SendSequence sequence(f.network, 2000);
        QVERIFY(f.run(sequence, f.job()));
        QCOMPARE(sequence.state(), State::Failed);
        // The sending fails, but not with the sentence for a forbidden address: the redirect
        // itself was accepted.
        QVERIFY2(!sequence.failure().contains("другой адрес"), qPrintable(sequence.failure()));
        // Any of the connections may hold the greeting, as the ones before it brought ordinary
        // HTTP requests.
        QVERIFY(std::any_of(f.server.openings.begin(), f.server.openings.end(),
                            [](const QByteArray& b) { return b.startsWith("\x16\x03"); }));
    }

    void redirectAllowed_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("same address") << "http://a.ru/get_image.php"
                                      << "http://a.ru/x.php" << true;
        // 80 is the default port of http, so leaving it out and writing it mean the same.
        QTest::newRow("default port spelt out") << "http://a.ru/get_image.php"
                                                << "http://a.ru:80/x.php" << true;
        QTest::newRow("host in capitals") << "https://a.ru/g"
                                          << "https://A.RU/g" << true;
        QTest::newRow("http to https") << "http://a.ru/g"
                                       << "https://a.ru/g" << true;
        // When http changes to https the ports need not match: 8080 may become 8443. Within one
        // scheme a different port is refused, as the row with port 81 shows.
        QTest::newRow("http to https on its own port") << "http://a.ru:8080/g"
                                                       << "https://a.ru:8443/g" << true;
        // The picture would leave an encrypted connection for an open one.
        QTest::newRow("https to http") << "https://a.ru/g"
                                       << "http://a.ru/g" << false;
        QTest::newRow("another port") << "http://a.ru/g"
                                      << "http://a.ru:81/g" << false;
        QTest::newRow("another host") << "http://a.ru/g"
                                      << "http://b.ru/g" << false;
        QTest::newRow("a subdomain") << "http://a.ru/g"
                                     << "http://www.a.ru/g" << false;
        // What stands before the "@" is a user name; the host of this address is b.ru.
        QTest::newRow("a user name") << "http://a.ru/g"
                                     << "http://a.ru@b.ru/g" << false;
        QTest::newRow("another scheme") << "http://a.ru/g"
                                        << "ftp://a.ru/g" << false;
        QTest::newRow("no host") << "http://a.ru/g"
                                 << "file:///etc/passwd" << false;
    }
    void redirectAllowed() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTEST(SendSequence::redirectAllowed(QUrl(from), QUrl(to)), "allowed");
    }

    // The site's reason phrase is never shown, whatever it holds: our sentence for the status,
    // and the status itself for whoever helps.
    void anErrorStatusIsToldInOurWords_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<QString>("failure");
        const QByteArray markup = "<h1 style=\"font-size:60px;color:red\">\xd0\x92\xd0\xb8\xd1\x80"
                                  "\xd1\x83\xd1\x81!</h1><img src=\"/etc/x.png\"><a href=\"x\">";
        QTest::newRow("404 with markup")
            << 404 << markup << "на сайте нет страницы для приёма рисунков (код ответа 404)";
        QTest::newRow("500") << 500 << QByteArray("Internal Server Error")
                             << "на сайте произошла ошибка (код ответа 500)";
        // The bytes are a terminal sequence that clears the screen and a bell; neither may reach
        // the text shown to the user.
        QTest::newRow("503 with control bytes") << 503 << QByteArray("Busy\x1b[2J\x07")
                                                << "сайт сейчас недоступен, попробуйте позже "
                                                   "(код ответа 503)";
        // 451 and 599 get the general sentences for their classes, 4xx and 5xx, with their own
        // number in brackets.
        QTest::newRow("an unknown 4xx") << 451 << QByteArray("Unavailable")
                                        << "сайт отказался принять рисунок (код ответа 451)";
        QTest::newRow("an unknown 5xx") << 599 << QByteArray("")
                                        << "на сайте произошла ошибка "
                                           "(код ответа 599)";
        QTest::newRow("413") << 413 << QByteArray("Too Large")
                             << "рисунок слишком большой для сайта (код ответа 413)";
    }
    void anErrorStatusIsToldInOurWords() {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        Fixture f;
        f.server.respond = [status, reason](const HttpRequest& r) {
            HttpResponse answer;
            // Only the upload is refused. The announcement gets the default 200, otherwise the
            // sequence would end before the POST.
            if (r.method == "POST") {
                answer.status = status;
                answer.reason = reason;
                // The same text goes into the status line and the body, so a leak from either
                // would show up in the comparison with the exact sentence.
                answer.body = reason;
            }
            return answer;
        };
        SendSequence sequence(f.network);
        QVERIFY(f.run(sequence, f.job()));
        QCOMPARE(sequence.state(), State::Failed);
        QTEST(sequence.failure(), "failure");
        QCOMPARE(SendSequence::statusSentence(status), sequence.failure());
    }

    // A refusal's body is shown only when it is what our site sends: a short Russian sentence as
    // UTF-8 plain text. Everything else leaves our own sentence alone.
    void refusalReason_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        const QByteArray plain = "text/plain; charset=utf-8";
        const QByteArray age = "Возраст не подходит: нужно от 1 до 20 знаков";
        QTest::newRow("our site's") << 400 << plain << age << QString::fromUtf8(age);
        // Some Latin is allowed while Cyrillic prevails: here 12 Cyrillic letters stand against 4
        // Latin ones. The "mostly english" row has 7 against 18 and is dropped.
        QTest::newRow("with a word in Latin")
            << 415 << plain << QByteArray("Это не рисунок JPEG") << "Это не рисунок JPEG";
        // A missing charset is accepted if the bytes are UTF-8, and the line end is cut from the
        // result.
        QTest::newRow("no charset, a line end") << 429 << QByteArray("text/plain") << age + "\r\n"
                                                << QString::fromUtf8(age);
        QTest::newRow("html") << 400 << QByteArray("text/html; charset=utf-8")
                              << "<b>" + age + "</b>"
                              << "";
        QTest::newRow("markup as plain text") << 400 << plain << "<b>" + age + "</b>"
                                              << "";
        QTest::newRow("no type") << 400 << QByteArray() << age << "";
        QTest::newRow("json") << 400 << QByteArray("application/json") << age << "";
        QTest::newRow("windows-1251") << 400 << QByteArray("text/plain; charset=windows-1251")
                                      << core::toCp1251(QString::fromUtf8(age)) << "";
        // The declared charset is not enough; the bytes themselves must decode as UTF-8.
        QTest::newRow("not utf-8 though it says so")
            << 400 << plain << core::toCp1251(QString::fromUtf8(age)) << "";
        // The byte 0xFF never occurs in UTF-8. One such byte discards the whole body; it is not
        // replaced or skipped.
        QTest::newRow("one byte that is not utf-8")
            << 400 << plain << QByteArray("Возраст не подходит\xff") << "";
        QTest::newRow("control bytes")
            << 400 << plain << QByteArray("Возраст\x1b[2J не подходит\x07") << "";
        // The three bytes are U+202E, which makes the text after it run from right to left and so
        // could disguise what it says.
        QTest::newRow("a direction mark")
            << 400 << plain << QByteArray("Возраст \xe2\x80\xae не подходит") << "";
        QTest::newRow("a second line")
            << 400 << plain << QByteArray("Возраст не подходит\nСкачайте x.exe") << "";
        // The sentence has 44 characters and is accepted once; four copies make 176, which is too
        // long.
        QTest::newRow("long") << 400 << plain << age.repeated(4) << "";
        // Without its trailing spaces this would be the accepted sentence, so the size of the body
        // as received must count too.
        QTest::newRow("past the cap") << 400 << plain << age + QByteArray(4096, ' ') << "";
        QTest::newRow("english") << 400 << plain << QByteArray("Your age is not valid, sorry")
                                 << "";
        QTest::newRow("mostly english")
            << 400 << plain << QByteArray("Возраст: please visit our shop") << "";
        QTest::newRow("empty") << 400 << plain << QByteArray() << "";
        // The same body is accepted with status 400; after a server error it is ignored.
        QTest::newRow("a server error") << 500 << plain << age << "";
    }
    void refusalReason() {
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        Fixture f;
        // Capturing by reference works because status, type and body are declared before the
        // Fixture and so outlive its server.
        f.server.respond = [&](const HttpRequest& r) {
            HttpResponse answer;
            if (r.method == "POST") {
                answer.status = status;
                answer.reason = "Bad";
                // Leaves the header out for the "no type" row, since an empty header would be a
                // different case.
                if (!type.isEmpty())
                    answer.headers.append({"Content-Type", type});
                answer.body = body;
            }
            return answer;
        };
        SendSequence sequence(f.network);
        QVERIFY(f.run(sequence, f.job()));
        QCOMPARE(sequence.state(), State::Failed);
        // The site's sentence never replaces ours: failure() stays the same whether or not
        // refusalReason() has something to add.
        QCOMPARE(sequence.failure(), SendSequence::statusSentence(status));
        QTEST(sequence.refusalReason(), "reason");
        QVERIFY(QFileInfo(f.picture.path).isFile());
    }

    // A site that answers a byte now and then resets the silence limit for ever; the limit of
    // the whole sending ends it.
    void aTricklingSiteMeetsTheOverallLimit() {
        Fixture f;
        f.server.respond = [](const HttpRequest&) {
            HttpResponse answer;
            answer.trickleMs = 50;
            return answer;
        };
        // The silence limit is 60 seconds, the overall one 1 second. With a byte every 50 ms the
        // silence limit never runs out, and it lies beyond the 10 seconds run() waits anyway, so
        // only the overall limit can make this test pass.
        SendSequence sequence(f.network, 60000, 1000);
        QVERIFY(f.run(sequence, f.job()));
        QCOMPARE(sequence.state(), State::Failed);
        // The "1 с" in the sentence is the overall limit of 1000 ms given above.
        QCOMPARE(sequence.failure(),
                 QString("сайт не принял рисунок за 1 с, связь слишком медленная"));
        QCOMPARE(f.server.requests.size(), 1u); // the announcement never ended: no upload
    }

    void cancelStopsTheRequestUnderWay() {
        Fixture f;
        f.server.respond = [](const HttpRequest&) {
            HttpResponse hang;
            // Keeps the announcement open, so that cancel() finds a request still waiting for its
            // answer.
            hang.hang = true;
            return hang;
        };
        SendSequence sequence(f.network);
        // Attached before start(), so that no signal can be missed.
        QSignalSpy finished(&sequence, &SendSequence::finished);
        sequence.start(f.job());
        // Waits with the event loop running until the announcement has arrived; cancelling
        // straight after start() would test a request that might not have been sent yet.
        QTRY_COMPARE(f.server.requests.size(), 1u);
        QCOMPARE(sequence.state(), State::Announcing);
        sequence.cancel();
        // Checked without returning to the event loop: cancel() must set the state and emit
        // finished, exactly once, before it returns.
        QCOMPARE(sequence.state(), State::Cancelled);
        QCOMPARE(finished.size(), 1);
        // Gives a sequence that wrongly carried on the time to send its upload, which the next
        // line would then count.
        QTest::qWait(50);
        QCOMPARE(f.server.requests.size(), 1u); // no upload follows
    }
};

RASKRASKA_TEST(TestSendSequence)
#include "test_send_sequence.moc"
