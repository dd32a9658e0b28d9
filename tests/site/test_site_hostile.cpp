// Requests a careless or hostile client sends to a real raskraska-site: each is refused with the
// right status and leaves nothing behind.
#include "site_fixture.h"
#include "test_registry.h"

#include <QBuffer>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Starts real site processes, sends them requests they must turn down, and checks both the HTTP
// status and the database afterwards. The table-driven test pairs an enumerator with a status,
// prepares what that case needs, takes the table counts, sends one request and takes the counts
// again. Bodies that need exact control of their bytes are built by hand and go through a raw
// socket; other requests use the fixture's client helpers. The table cases and the password test
// share one site and one store, opened in initTestCase, while the upload limit and slow client
// tests start their own site with other options.
enum class Hostile {
    Unannounced,
    SecondUpload,
    DotDotName,
    NineCharacters,
    CyrillicName,
    UploadUnderAnotherName,
    NotJpeg,
    HugeJpegHeader,
    NineMegabytes,
    TruncatedMultipart,
    NoPicturePart,
    EmptyChild,
    ControlCharacter,
    RepeatedKey,
    PackPathOutOfSite,
    PicturePathOutOfSite,
    AdminFormWithoutToken,
    AdminFormWithAnotherSessionsToken,
    LoginWithoutItsCookie,
};

// A JPEG whose header claims 20000 x 20000 pixels: a few hundred bytes that would decode into
// 1.2 GB.
QByteArray hugeJpegHeader() {
    QByteArray jpeg = jpegOf(QSize(16, 16), qRgb(200, 0, 0));
    // FF C0 opens the baseline frame header. After the marker come two bytes of length and one of
    // precision, so the height is at offset 5 and the width at offset 7.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    Q_ASSERT(frame > 0);
    for (const qsizetype at : {frame + 5, frame + 7}) { // height, width
        // JPEG stores these numbers high byte first: 20000 is 0x4E20, written as 4E and then 20.
        jpeg[at] = char(20000 >> 8);
        jpeg[at + 1] = char(20000 & 0xff);
    }
    return jpeg;
}

// Builds a body with a single file part. What follows the content is the boundary plus 8 bytes: CR
// LF and two dashes before it, two dashes and CR LF after it. The truncated case relies on that
// length.
QByteArray multipart(const QByteArray& boundary, const QByteArray& field,
                     const QByteArray& fileName, const QByteArray& content) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
           "\"; filename=\"" + fileName + "\"\r\nContent-Type: image/jpeg\r\n\r\n" + content +
           "\r\n--" + boundary + "--\r\n";
}

// A negative declaredLength means the body's real size. "Connection: close" matters to
// rawExchange, which reads until the site closes.
QByteArray postRequest(const QByteArray& path, const QByteArray& boundary, const QByteArray& body,
                       qsizetype declaredLength = -1) {
    return "POST " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: multipart/form-data; boundary=" +
           boundary + "\r\nContent-Length: " +
           QByteArray::number(declaredLength < 0 ? body.size() : declaredLength) + "\r\n\r\n" +
           body;
}

} // namespace

// Lets a QVariant hold the enum, which the test's data column needs. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Hostile)

class TestSiteHostile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the store and then the site are gone before the
    // directory with their database is removed.
    std::unique_ptr<SiteProcess> m_site;
    std::unique_ptr<site::Store> m_store;
    // Grows over all rows, so a name announced for one row is not already known to the site in a
    // later one.
    int m_names = 0;

    QString freshName() { return uploadName(++m_names); }

    // Every table of the site that a request could write to.
    QList<int> counts() {
        QList<int> list;
        for (const char* table : {"works", "pictures", "announcements", "sessions", "settings"})
            list << m_store->count(QString::fromLatin1(table));
        list << m_store->approved(site::WorkKind::ChildWork, 0, 0, 100).size();
        return list;
    }

private slots:
    void initTestCase() {
        const QString db = m_dir.filePath(QStringLiteral("site.sqlite"));
        QVERIFY(SiteProcess::setPassword(m_dir, db, "пароль взрослого"));
        // The proxy lets each test speak for another client address.
        m_site = std::make_unique<SiteProcess>(
            m_dir, db,
            QStringList{QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--uploads-per-hour"), QStringLiteral("1000")});
        // The hourly limit is raised to 1000 because the rows upload from one address: each should
        // be refused for its own fault and not with a 429.
        QVERIFY(m_site->start());
        // Opens the same database beside the running site, so the checks do not depend on what the
        // site says about itself.
        m_store = std::make_unique<site::Store>(site::DatabaseAddress::parse(db));
    }

    void refusedAndNothingStored_data() {
        QTest::addColumn<Hostile>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("an unannounced upload") << Hostile::Unannounced << 403;
        QTest::newRow("a second upload of one name") << Hostile::SecondUpload << 409;
        QTest::newRow("name ../x.jpg") << Hostile::DotDotName << 400;
        QTest::newRow("name of 9 characters") << Hostile::NineCharacters << 400;
        QTest::newRow("Cyrillic name") << Hostile::CyrillicName << 400;
        QTest::newRow("upload under a path") << Hostile::UploadUnderAnotherName << 400;
        QTest::newRow("not a JPEG") << Hostile::NotJpeg << 415;
        QTest::newRow("a 20000 x 20000 JPEG header") << Hostile::HugeJpegHeader << 413;
        QTest::newRow("a 9 MB body") << Hostile::NineMegabytes << 413;
        QTest::newRow("a truncated multipart") << Hostile::TruncatedMultipart << 400;
        QTest::newRow("no picture in the form") << Hostile::NoPicturePart << 400;
        QTest::newRow("no child's name") << Hostile::EmptyChild << 400;
        QTest::newRow("a control character in the name") << Hostile::ControlCharacter << 400;
        QTest::newRow("a key given twice") << Hostile::RepeatedKey << 400;
        QTest::newRow("a pack path out of the site") << Hostile::PackPathOutOfSite << 404;
        QTest::newRow("a picture path out of the site") << Hostile::PicturePathOutOfSite << 404;
        QTest::newRow("an admin form without its token") << Hostile::AdminFormWithoutToken << 403;
        QTest::newRow("an admin form with another session's token")
            << Hostile::AdminFormWithAnotherSessionsToken << 403;
        QTest::newRow("a login without its cookie") << Hostile::LoginWithoutItsCookie << 403;
    }
    void refusedAndNothingStored() {
        QFETCH(Hostile, request);
        QFETCH(int, status);
        auto client = m_site->client();
        ProgramClient program{*client, {}};
        const QString name = freshName();
        const QByteArray jpeg = jpegOf(QSize(32, 24), qRgb(10, 200, 10));
        const auto announce = [&] {
            QCOMPARE(program.announce(name, QStringLiteral("Петя"), QStringLiteral("6"))->status,
                     200);
        };
        AdminBrowser admin(*m_site), other(*m_site);

        // What the hostile request needs to find in place.
        switch (request) {
        case Hostile::SecondUpload:
            announce();
            QCOMPARE(program.upload(name, jpeg)->status, 200);
            break;
        case Hostile::UploadUnderAnotherName:
        case Hostile::NotJpeg:
        case Hostile::HugeJpegHeader:
        case Hostile::NineMegabytes:
        case Hostile::TruncatedMultipart:
        case Hostile::NoPicturePart:
            announce();
            break;
        case Hostile::AdminFormWithoutToken:
        case Hostile::AdminFormWithAnotherSessionsToken:
            announce();
            QCOMPARE(program.upload(name, jpeg)->status, 200);
            QCOMPARE(admin.login("пароль взрослого"), 303);
            QCOMPARE(other.login("пароль взрослого"), 303);
            break;
        default:
            break;
        }
        const QList<int> before = counts();
        const qint64 waitingId = m_store->waiting(site::Store::AnyGroup, 0, 1000).isEmpty()
                                     ? 0
                                     : m_store->waiting(site::Store::AnyGroup, 0, 1000).last().id;

        int got = -1;
        const QByteArray boundary = "----hostile";
        const QByteArray fileName = name.toLatin1();
        switch (request) {
        case Hostile::Unannounced:
        case Hostile::SecondUpload:
            got = program.upload(name, jpeg)->status;
            break;
        case Hostile::DotDotName:
            got = program.announce("../x.jpg", "Петя", "6")->status;
            break;
        case Hostile::NineCharacters:
            got = program.announce("abcdefghi.jpg", "Петя", "6")->status;
            break;
        case Hostile::CyrillicName:
            got = program.announce(QStringLiteral("абвгдежзик.jpg"), "Петя", "6")->status;
            break;
        case Hostile::UploadUnderAnotherName:
            got = statusOf(rawExchange(
                m_site->port(), postRequest("/get_image.php", boundary,
                                            multipart(boundary, "filename",
                                                      "../" + fileName + "/../x.jpg", jpeg))));
            break;
        case Hostile::NotJpeg:
            got = program.upload(name, encoded(filled(QSize(32, 24), qRgb(255, 255, 255)), "PNG"))
                      ->status;
            break;
        case Hostile::HugeJpegHeader:
            got = program.upload(name, hugeJpegHeader())->status;
            break;
        case Hostile::NineMegabytes: {
            const QByteArray big(9 * 1024 * 1024, 'x');
            got = statusOf(rawExchange(
                m_site->port(), postRequest("/get_image.php", boundary,
                                            multipart(boundary, "filename", fileName, big))));
            break;
        }
        case Hostile::TruncatedMultipart: {
            QByteArray body = multipart(boundary, "filename", fileName, jpeg);
            body.chop(boundary.size() + 8); // the closing boundary never comes
            got = statusOf(
                rawExchange(m_site->port(), postRequest("/get_image.php", boundary, body)));
            break;
        }
        case Hostile::NoPicturePart:
            got = statusOf(rawExchange(
                m_site->port(), postRequest("/get_image.php", boundary,
                                            multipart(boundary, "picture", fileName, jpeg))));
            break;
        case Hostile::EmptyChild:
            got = program.announce(name, "   ", "6")->status;
            break;
        case Hostile::ControlCharacter:
            got = program.announce(name, QStringLiteral("Ма\x1bша"), "6")->status;
            break;
        case Hostile::RepeatedKey:
            got = client
                      ->Get(("/write_image.php?filename=" + fileName +
                             "&rebenok=A&vozrast=5"
                             "&filename=Other12345.jpg")
                                .constData())
                      ->status;
            break;
        case Hostile::PackPathOutOfSite:
            got = client->Get("/pak/..%2F..%2Fsite.sqlite")->status;
            break;
        case Hostile::PicturePathOutOfSite:
            got = client->Get("/img/..%2Fsite.sqlite")->status;
            break;
        case Hostile::AdminFormWithoutToken:
            got = admin.post("/admin", {{"action", "approve"}, {"id", std::to_string(waitingId)}})
                      ->status;
            break;
        case Hostile::AdminFormWithAnotherSessionsToken: {
            const std::string foreign = other.formToken(other.get("/admin")->body);
            got = admin
                      .post("/admin", {{"action", "approve"},
                                       {"id", std::to_string(waitingId)},
                                       {"csrf", foreign}})
                      ->status;
            break;
        }
        case Hostile::LoginWithoutItsCookie: {
            const std::string token = admin.formToken(admin.get("/admin")->body);
            admin.cookies().clear();
            got =
                admin
                    .post("/admin",
                          {{"action", "login"}, {"csrf", token}, {"password", "пароль взрослого"}})
                    ->status;
            QVERIFY(!admin.hasCookie("raskraska_session"));
            break;
        }
        }
        QCOMPARE(got, status);
        QCOMPARE(counts(), before);
        QVERIFY(m_site->running());
    }

    // Wrong passwords: refused, then the address is locked out, even for the right password;
    // another address still gets in.
    void wrongPasswordsLockTheAddressOut() {
        // Each browser here speaks from its own address, so the lockout does not reach the other
        // tests on the shared site.
        AdminBrowser guesser(*m_site, "203.0.113.5");
        QList<int> statuses;
        for (int i = 0; i < 10; ++i)
            statuses << guesser.login("не тот пароль " + std::to_string(i));
        // Five wrong guesses are answered as wrong; from the sixth on the address is locked.
        QCOMPARE(statuses, (QList<int>{403, 403, 403, 403, 403, 429, 429, 429, 429, 429}));
        // The right password gets the same 429, so a locked-out guesser cannot tell that it was
        // right.
        QCOMPARE(guesser.login("пароль взрослого"), 429);
        QVERIFY(!guesser.hasCookie("raskraska_session"));

        AdminBrowser owner(*m_site, "203.0.113.6");
        QCOMPARE(owner.login("пароль взрослого"), 303);
        QVERIFY(owner.hasCookie("raskraska_session"));
        QCOMPARE(owner.get("/admin")->status, 200);
    }

    // The 31st upload of an hour from one address is refused; another address is not held up.
    void thirtyUploadsAnHourFromOneAddress() {
        QTemporaryDir dir;
        // A site of its own without --uploads-per-hour, because the shared one runs with a limit
        // of 1000 and this test is about the default.
        SiteProcess site(dir, dir.filePath(QStringLiteral("site.sqlite")),
                         {QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")});
        QVERIFY(site.start());
        auto client = site.client();
        const QByteArray jpeg = jpegOf(QSize(16, 12), qRgb(0, 0, 200));
        ProgramClient busy{*client, {{"X-Forwarded-For", "198.51.100.7"}}};
        // One of the 30 is refused (not a JPEG): it took the decoder's time and counts too.
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(busy.announce(uploadName(i), "Оля", "4")->status, 200);
            QCOMPARE(busy.upload(uploadName(i),
                                 i == 10 ? encoded(filled(QSize(8, 8), qRgb(255, 255, 255)), "PNG")
                                         : jpeg)
                         ->status,
                     i == 10 ? 415 : 200);
        }
        // Still 200 after 30 uploads: the limit holds for uploads, not for announcements.
        QCOMPARE(busy.announce(uploadName(30), "Оля", "4")->status, 200);
        // The name is announced and the picture is good, so only the limit can explain a refusal.
        const httplib::Result refused = busy.upload(uploadName(30), jpeg);
        QCOMPARE(refused->status, 429);
        QVERIFY(QString::fromStdString(refused->body).contains(QStringLiteral("Слишком много")));
        // The same HTTP client with another forwarded address, which shows that uploads are
        // counted by address and not by connection.
        ProgramClient other{*client, {{"X-Forwarded-For", "198.51.100.8"}}};
        QCOMPARE(other.announce(uploadName(31), "Оля", "4")->status, 200);
        QCOMPARE(other.upload(uploadName(31), jpeg)->status, 200);
        site::Store store(
            site::DatabaseAddress::parse(dir.filePath(QStringLiteral("site.sqlite"))));
        // 29 from the busy address, as the PNG was not stored, none from its 31st upload, and 1
        // from the other address.
        QCOMPARE(store.count(QStringLiteral("works")), 30);
    }

    // Clients that send one byte a second, on the headers or on the body, are cut off; while
    // they were there, more of them than threads, a normal visitor was still answered.
    void slowClientsCannotHoldTheThreads() {
        QTemporaryDir dir;
        SiteProcess site(dir, dir.filePath(QStringLiteral("site.sqlite")),
                         {QStringLiteral("--threads"), QStringLiteral("2"),
                          QStringLiteral("--slow-client-seconds"), QStringLiteral("2")});
        QVERIFY(site.start());
        // Two clients are slow on the headers and two on the body. The GET requests take over a
        // minute at one byte a second, against a limit of two seconds. The bodies hold 5 + 99990 =
        // 99995 of the 100000 bytes declared, so they would never be complete.
        const QByteArray slowRequests[] = {
            "GET /baby.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n\r\n",
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "
            "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\r\n\r\n",
            "POST /get_image.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
            "boundary=x\r\nContent-Length: 100000\r\n\r\n--x\r\n" +
                QByteArray(99990, 'y'),
            "POST /raski.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
            "boundary=x\r\nContent-Length: 100000\r\n\r\n--x\r\n" +
                QByteArray(99990, 'y'),
        };
        std::atomic<bool> giveUp{false};
        std::atomic<int> connected{0}, finished{0};
        struct Outcome {
            bool cutOff = false;
            QByteArray answer;
        };
        // Each thread writes only its own element and the test reads them after the joins, so no
        // lock is needed.
        Outcome outcomes[4];
        std::vector<std::thread> clients;
        for (int i = 0; i < 4; ++i)
            clients.emplace_back([&, i] {
                const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(quint16(site.port()));
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                    return;
                ++connected;
                const QByteArray& request = slowRequests[i];
                // An upload sends its headers at once, then its body one byte a second; the
                // others send everything one byte a second; for as long as the site listens.
                qsizetype at = 0;
                if (request.startsWith("POST")) {
                    // The blank line takes 4 bytes, so this is the index of the first body byte.
                    at = request.indexOf("\r\n\r\n") + 4;
                    ::send(sock, request.constData(), size_t(at), MSG_NOSIGNAL);
                }
                for (; at < request.size() && !giveUp; ++at) {
                    // A failed send means that the connection is gone, which counts as being cut
                    // off.
                    if (::send(sock, request.constData() + at, 1, MSG_NOSIGNAL) != 1) {
                        outcomes[i].cutOff = true;
                        break;
                    }
                    pollfd pfd{sock, POLLIN, 0};
                    // The wait also sets the pace: a quiet second leads to the next byte, while
                    // anything readable ends the client.
                    if (::poll(&pfd, 1, 1000) > 0) { // an answer, or the end
                        char buffer[4096];
                        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
                        // Zero or an error brings no text, but is still the site's end of the
                        // connection.
                        if (n > 0)
                            outcomes[i].answer.append(buffer, n);
                        outcomes[i].cutOff = true;
                        break;
                    }
                }
                ::close(sock);
                ++finished;
            });
        // The visitor comes only after all four are connected, so that it really competes with
        // them for the two threads.
        QVERIFY(QTest::qWaitFor([&] { return connected == 4; }, 60000));
        // Two threads, four slow clients: the visitor is answered once the slow ones are cut.
        auto client = site.client();
        const httplib::Result visitor = client->Get("/baby.php");
        // Kept for later instead of checked here: a failing QVERIFY returns at once, and
        // destroying threads that are not joined would end the whole test program.
        const bool answered = visitor && visitor->status == 200;
        // The slow clients go on sending until the site ends them; the test gives up after a
        // minute and a half only so that a broken site cannot hang it.
        const bool allEnded = QTest::qWaitFor([&] { return finished == 4; }, 90000);
        // Each client looks at this flag between bytes, so the joins below need only about a
        // second more.
        giveUp = true;
        for (std::thread& t : clients)
            t.join();
        QVERIFY(answered);
        QVERIFY(allEnded);
        for (const Outcome& outcome : outcomes) {
            // Stays false for a client that sent its whole request or stopped because of giveUp.
            QVERIFY(outcome.cutOff);
            // An empty answer is accepted, as the site may close without a word; only a success
            // status is wrong.
            QVERIFY2(!outcome.answer.startsWith("HTTP/1.1 2"), outcome.answer.constData());
        }
        site::Store store(
            site::DatabaseAddress::parse(dir.filePath(QStringLiteral("site.sqlite"))));
        // The unfinished uploads left no work behind.
        QCOMPARE(store.count(QStringLiteral("works")), 0);
    }
};
RASKRASKA_TEST(TestSiteHostile)

#include "test_site_hostile.moc"
