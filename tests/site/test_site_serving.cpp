// How a real raskraska-site holds up when it is busy or attacked: connections that wait cost no
// thread, limits that hold under parallel requests, one copy to a port, HTTP's corners answered
// as they should be, pictures that cost what they weigh. Loopback only; every wait is a bound
// that fails only on a lock-out, never a measure of speed.
#include "site_fixture.h"
#include "test_registry.h"

#include <QImageWriter>
#include <QRandomGenerator>
#include <atomic>
#include <mutex>
#include <sys/resource.h>

namespace {

// As many descriptors as the system lets the test have: it holds a thousand sockets.
void moreDescriptors() {
    // An unprivileged process may raise its soft limit as far as its hard one. A usual soft limit
    // of 1024 would not hold the 1,000 idle sockets and the 100 slow ones together.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// One send, with no second try: true only if the kernel took the whole of the bytes, which is
// enough for the short requests here. MSG_NOSIGNAL turns a connection closed by the site into a
// failed send; without it SIGPIPE would end the test program.
bool sendAll(int sock, const QByteArray& bytes) {
    return ::send(sock, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) ==
           ssize_t(bytes.size());
}

// Reads one answer with a Content-Length body from a kept-alive connection.
QByteArray readAnswer(int sock) {
    QByteArray answer;
    char buffer[16384];
    for (;;) {
        // The search starts afresh after every read, as the blank line that ends the headers may
        // arrive split between two reads.
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end >= 0) {
            static const QRegularExpression length(QStringLiteral("Content-Length: (\\d+)"));
            // With no Content-Length the capture is empty and converts to 0, so the answer counts
            // as complete once its headers are in.
            const qsizetype body =
                length.match(QString::fromLatin1(answer.left(end))).captured(1).toLongLong();
            // The 4 is the blank line's own "\r\n\r\n". With the headers ending at 100 and a
            // length of 250, the answer is complete at 354 bytes.
            if (answer.size() >= end + 4 + body)
                return answer;
        }
        // The minute is for each wait, not for the whole answer. A timeout or a closed connection
        // returns whatever has come, perhaps nothing, so callers check how the answer starts.
        pollfd pfd{sock, POLLIN, 0};
        if (::poll(&pfd, 1, 60000) <= 0)
            return answer;
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        if (n <= 0)
            return answer;
        answer.append(buffer, n);
    }
}

// HTTP/1.1 without a Connection header leaves the connection open after the answer, which the idle
// connections rely on.
const QByteArray GetHome = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// A JPEG of the program's kind with bytes of its frame header changed: (offset from the
// frame's marker, value).
QByteArray withFrameBytes(std::initializer_list<std::pair<int, char>> changes) {
    // Offsets count from the 0xFF of the baseline frame marker FF C0: 1 is the marker's second
    // byte, 4 the sample precision, 5 and 6 the height, high byte first. The rest of the file
    // stays a valid JPEG, so a refusal can come only from the bytes changed.
    QByteArray jpeg = jpegOf(QSize(32, 24), qRgb(200, 10, 10));
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    for (const auto& [offset, value] : changes)
        jpeg[frame + offset] = value;
    return jpeg;
}

// A progressive JPEG whose last scan comes again and again: a few kilobytes that would be
// decoded once per scan.
QByteArray scanBomb(int extraScans) {
    const QByteArray jpeg = progressiveJpeg(QSize(400, 300));
    const qsizetype last = jpeg.lastIndexOf(QByteArray("\xff\xda", 2));
    // From the last scan's marker up to the closing FF D9, whose two bytes are left off here and
    // put back once after the copies.
    const QByteArray scan = jpeg.mid(last, jpeg.size() - 2 - last);
    QByteArray bomb = jpeg.left(last);
    // The loop runs extraScans + 1 times because the head was cut before the last scan: 40 extra
    // scans give 41 copies, and 0 would rebuild the original picture.
    for (int i = 0; i <= extraScans; ++i)
        bomb += scan;
    return bomb + QByteArray("\xff\xd9", 2);
}

// A photo-like picture of a megabyte or so: noise does not compress.
QByteArray largeJpeg() {
    QImage image(1600, 1200, QImage::Format_RGB32);
    // A fixed seed gives the same noise on every run, so the size the test checks for does not
    // wander about.
    QRandomGenerator random(3);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        // Format_RGB32 expects 0xff in the top byte; the random number fills only red, green and
        // blue.
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return encoded(image, "JPEG", 90);
}

// Each value is one row of attacksAnsweredAsTheyShouldBe: the row pairs it with the status
// expected, the switch there builds the request. A new value needs both, or the status stays -1.
enum class Attack {
    LargePicture,
    LargeForm,
    ThousandRanges,
    OneRange,
    RangePastTheEnd,
    OneRangeOfAPack,
    FrameHeightZero,
    TwelveBits,
    Lossless,
    ScanBomb,
    ScanBombDrawing,
    TwoContentLengths,
    ContentLengthAndChunked,
    EmptyVersionForm,
};

} // namespace

// QTest's addColumn and QFETCH carry the value in a QVariant, which needs the type declared. The
// macro specialises a Qt template, so it stands outside the unnamed namespace and before the first
// use.
Q_DECLARE_METATYPE(Attack)

class TestSiteServing : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by the tests that don't need options of their own. Members are destroyed in reverse
    // order, so the store and the site go before m_dir removes the files under them.
    std::unique_ptr<SiteProcess> m_site;
    // A second way into the same SQLite file while the site runs: it approves the first work
    // without going through the admin form.
    std::unique_ptr<site::Store> m_store;
    qint64 m_picture = 0; // an approved work
    // What the site itself serves for m_picture, not the bytes uploaded: the range tests compare
    // against this.
    QByteArray m_pictureBytes;
    QString m_packUrl;
    QByteArray m_packBytes;
    // Grows with each upload, so that no two uploads of this class share a name.
    int m_names = 0;

    // Makes the program's two requests, the announcement and then the picture under the same name.
    // Returns the status of the second, or -1 if the announcement was not taken or the upload got
    // no answer, so a -1 never matches an expected status.
    int upload(const QByteArray& jpeg) {
        auto client = m_site->client();
        ProgramClient program{*client, {}};
        const QString name = uploadName(++m_names);
        if (program.announce(name, QStringLiteral("Вера"), QStringLiteral("6"))->status != 200)
            return -1;
        const httplib::Result result = program.upload(name, jpeg);
        return result ? result->status : -1;
    }

private slots:
    void initTestCase() {
        // Comes before the site is started, because a child process inherits the limits its parent
        // has at that moment.
        moreDescriptors();
        const QString db = m_dir.filePath(QStringLiteral("site.sqlite"));
        QVERIFY(SiteProcess::setPassword(m_dir, db, "пароль проверки"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("pak"))));
        QFile pack(m_dir.filePath(QStringLiteral("pak/Пробный.pak")));
        QVERIFY(pack.open(QIODevice::WriteOnly));
        // The round size gives the pack's range test its numbers: the last byte is at 299999.
        m_packBytes = QByteArray(300000, 'p'); // not a readable pack: offered all the same
        pack.write(m_packBytes);
        pack.close();
        // One worker thread: a decoder left broken by one picture would refuse the next.
        m_site = std::make_unique<SiteProcess>(
            m_dir, db,
            QStringList{QStringLiteral("--threads"), QStringLiteral("1"),
                        QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")});
        QVERIFY(m_site->start());
        m_store = std::make_unique<site::Store>(site::DatabaseAddress::parse(db));
        // The database is new, so this is the only work waiting and first() below must be it.
        QCOMPARE(upload(jpegOf(QSize(200, 150), qRgb(10, 20, 200))), 200);
        m_picture = m_store->waiting(site::Store::AnyGroup, 0, 10).first().id;
        // A picture is served only once its work is approved; without this the fetch below would
        // not get a JPEG to compare with.
        QVERIFY(m_store->approve(m_picture, 1'700'000'000));
        auto client = m_site->client();
        m_pictureBytes = QByteArray::fromStdString(
            client->Get(("/img/" + std::to_string(m_picture) + ".jpg").c_str())->body);
        // Rules out an empty or tiny body, and makes sure that the range 10-19 asked for later
        // lies inside the picture.
        QVERIFY(m_pictureBytes.size() > 100);
        // The list offers the pack under 64 hexadecimal digits, not under its file name. The
        // address is relative, so whoever asks for it puts a slash in front. No match leaves
        // m_packUrl empty, which the check below catches.
        static const QRegularExpression url(QStringLiteral("\"url\":\"(pak/[0-9a-f]{64}\\.pak)\""));
        m_packUrl = url.match(QString::fromStdString(client->Get("/packs.json")->body)).captured(1);
        QVERIFY(!m_packUrl.isEmpty());
    }

    // 1,000 idle keep-alive connections and 100 clients sending a byte a second, on a site of
    // two worker threads: eight visitors are answered all the same.
    void idleAndSlowConnectionsLockNobodyOut() {
        // A site of its own, since the thousand connections and the two threads would disturb the
        // tests that share m_site.
        QTemporaryDir dir;
        SiteProcess site(dir, dir.filePath(QStringLiteral("site.sqlite")),
                         {QStringLiteral("--threads"), QStringLiteral("2")});
        QVERIFY(site.start());
        std::vector<int> idle;
        // From twenty addresses, 50 each: under the limit per address.
        for (int i = 0; i < 1000; ++i) {
            const QByteArray source = "127.0.0." + QByteArray::number(2 + i / 50);
            const int sock = connectFrom(site.port(), source.constData());
            QVERIFY2(sock >= 0, "could not connect");
            idle.push_back(sock);
        }
        // Each asks once and keeps its connection.
        for (const int sock : idle)
            QVERIFY(sendAll(sock, GetHome));
        // Reading starts only after all have asked, so a thousand requests are under way at once.
        // A full answer also proves that the connection was accepted and is now truly idle.
        for (const int sock : idle)
            QVERIFY(readAnswer(sock).startsWith("HTTP/1.1 200"));
        std::atomic<bool> done{false};
        std::vector<std::thread> slow;
        for (int i = 0; i < 100; ++i)
            slow.emplace_back([&, i] {
                const QByteArray source = "127.0.0." + QByteArray::number(30 + i / 50);
                const int sock = connectFrom(site.port(), source.constData());
                // The padding makes the request 117 bytes long: at a byte a second it would take
                // almost two minutes, far past the ten seconds a slow client is given.
                const QByteArray request =
                    "GET /baby.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + QByteArray(64, 'z') +
                    "\r\n\r\n";
                for (qsizetype at = 0; at < request.size() && !done; ++at) {
                    // Once the site has cut a slow client off, a send fails and the thread ends;
                    // being cut off is no failure of the test.
                    if (::send(sock, request.constData() + at, 1, MSG_NOSIGNAL) != 1)
                        break;
                    // The wait is the pause between two bytes. It ends early if the site answers
                    // or hangs up.
                    pollfd pfd{sock, POLLIN, 0};
                    ::poll(&pfd, 1, 1000);
                }
                ::close(sock);
            });
        std::atomic<int> answered{0};
        std::vector<std::thread> visitors;
        for (int i = 0; i < 8; ++i)
            visitors.emplace_back([&] {
                // Each visitor has its own client, as the threads must not queue behind one shared
                // connection.
                httplib::Client client("127.0.0.1", site.port());
                // A lock-out lasts the keep-alive time of the idle ones or the budget of the
                // slow ones, five and ten seconds: a fetch waits for less than either.
                client.set_read_timeout(4, 0);
                client.set_connection_timeout(4, 0);
                for (int n = 0; n < 5; ++n) {
                    const httplib::Result result = client.Get("/baby.php");
                    if (result && result->status == 200)
                        ++answered;
                }
            });
        for (std::thread& t : visitors)
            t.join();
        // Set only after the visitors have finished, so the slow clients press on the site
        // throughout. They look at it before each byte and so end about a second later.
        done = true;
        for (std::thread& t : slow)
            t.join();
        for (const int sock : idle)
            ::close(sock);
        // Eight visitors with five fetches each. One fetch that timed out or got another status
        // makes it less than 40.
        QCOMPARE(answered.load(), 40);
        QVERIFY(site.running());
    }

    // More connections than an address may have are refused at once; another address is not.
    // The connections held send half a request, which keeps them open for the slow-client time.
    void connectionsPerAddressAndInAll() {
        // Small limits keep the count easy to follow: four for an address, six in all. The 300
        // seconds outlast the test, so no held connection is dropped and frees a place by itself.
        QTemporaryDir dir;
        SiteProcess site(dir, dir.filePath(QStringLiteral("site.sqlite")),
                         {QStringLiteral("--connections-per-address"), QStringLiteral("4"),
                          QStringLiteral("--connections"), QStringLiteral("6"),
                          QStringLiteral("--slow-client-seconds"), QStringLiteral("300")});
        QVERIFY(site.start());
        std::vector<int> held;
        // Sends the request line without the blank line that ends the headers, so the site has to
        // go on waiting. The socket is kept even if sending failed, for the closing loop below.
        const auto hold = [&](const char* source) {
            held.push_back(connectFrom(site.port(), source));
            return held.back() >= 0 && sendAll(held.back(), "GET / HTTP/1.1\r\n");
        };
        // Sends nothing at all: the 503 has to come on connecting, before any request is read.
        const auto refused = [&](const char* source) {
            const int sock = connectFrom(site.port(), source);
            const bool busy = readAll(sock).startsWith("HTTP/1.1 503");
            ::close(sock);
            return busy;
        };
        for (int i = 0; i < 4; ++i)
            QVERIFY(hold("127.0.0.2"));
        QVERIFY(refused("127.0.0.2"));
        // Two more from elsewhere fill the six in all; the seventh is refused wherever it is.
        QVERIFY(hold("127.0.0.3"));
        QVERIFY(hold("127.0.0.3"));
        // This address holds no connection yet, so only the limit for all of them can refuse it: 4
        // + 2 = 6 are held.
        QVERIFY(refused("127.0.0.4"));
        for (const int sock : held)
            ::close(sock);
        // Once they are gone, the address is welcome again.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The site notices the closed sockets in its own time, so a refusal here is tried
                // again with a fresh connection until the minute is over. Each try closes its
                // socket and so takes up no place for the next.
                const int again = connectFrom(site.port(), "127.0.0.2");
                const bool ok =
                    sendAll(again, GetHome) && readAnswer(again).startsWith("HTTP/1.1 200");
                ::close(again);
                return ok;
            },
            60000));
    }

    void aSecondSiteOnATakenPortRefusesToStart() {
        QTemporaryDir dir;
        QProcess second;
        // Its data folder is its own; the port is all it shares with m_site, so nothing else can
        // be the reason it stops.
        second.start(siteProgram(), {QStringLiteral("--data"), dir.path(),
                                     QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                     QStringLiteral("--port"), QString::number(m_site->port())});
        QVERIFY(second.waitForFinished(120000));
        QVERIFY(second.exitCode() != 0);
        const QString said = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("уже занят")), qPrintable(said));
        // The failed start must not have harmed the site that holds the port.
        QVERIFY(m_site->running());
        auto client = m_site->client();
        QCOMPARE(client->Get("/")->status, 200);
    }

    void helpIsRussianThroughout() {
        QProcess help;
        help.start(siteProgram(), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(60000));
        const QString text = QString::fromUtf8(help.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Использование:")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Параметры:")));
        // These are words of the stock English help in Qt's command line parser: its two headings
        // and the start of its descriptions of --help and --version.
        for (const char* english : {"Usage:", "Options:", "Displays"})
            QVERIFY2(!text.contains(QLatin1String(english)), english);
    }

    void attacksAnsweredAsTheyShouldBe_data() {
        QTest::addColumn<Attack>("attack");
        QTest::addColumn<int>("status");
        // The status is that of the unusual request itself. What must hold besides, such as the
        // good upload afterwards, is checked inside the case.
        QTest::newRow("a picture of a megabyte is taken") << Attack::LargePicture << 200;
        QTest::newRow("an admin form of 100 KB") << Attack::LargeForm << 413;
        QTest::newRow("1,000 ranges of a picture: the whole of it")
            << Attack::ThousandRanges << 200;
        QTest::newRow("one range of a picture") << Attack::OneRange << 206;
        QTest::newRow("a range past the end") << Attack::RangePastTheEnd << 416;
        QTest::newRow("one range of a pack") << Attack::OneRangeOfAPack << 206;
        QTest::newRow("a frame of height 0, then a good upload") << Attack::FrameHeightZero << 400;
        QTest::newRow("12 bits, then a good upload") << Attack::TwelveBits << 415;
        QTest::newRow("lossless, then a good upload") << Attack::Lossless << 415;
        QTest::newRow("a scan bomb") << Attack::ScanBomb << 413;
        QTest::newRow("a scan bomb as a parent's drawing") << Attack::ScanBombDrawing << 413;
        QTest::newRow("two Content-Lengths") << Attack::TwoContentLengths << 400;
        QTest::newRow("Content-Length with chunked") << Attack::ContentLengthAndChunked << 400;
        QTest::newRow("the version form emptied") << Attack::EmptyVersionForm << 303;
    }
    void attacksAnsweredAsTheyShouldBe() {
        QFETCH(Attack, attack);
        QFETCH(int, status);
        auto client = m_site->client();
        const std::string picture = "/img/" + std::to_string(m_picture) + ".jpg";
        const auto ranged = [&](const std::string& path, const std::string& range) {
            return client->Get(path.c_str(), {{"Range", range}});
        };
        // A case that gets no answer leaves a -1, which no row expects.
        int got = -1;
        switch (attack) {
        case Attack::LargePicture: {
            const QByteArray jpeg = largeJpeg();
            // Checks the test's own picture: a smaller one would pass without trying the size
            // meant here.
            QVERIFY(jpeg.size() > 1000000);
            got = upload(jpeg);
            break;
        }
        case Attack::LargeForm:
            // Sent without logging in: 102,400 bytes are refused for their size, whatever they
            // say.
            got = client
                      ->Post("/admin", std::string(100 * 1024, 'a'),
                             "application/x-www-form-urlencoded")
                      ->status;
            break;
        case Attack::ThousandRanges: {
            // Builds "bytes=0-0,1-1," and so on up to 999-999, a thousand ranges of one byte. The
            // answer is the plain picture, which the comparison of the body confirms.
            std::string ranges = "bytes=0-0";
            for (int i = 1; i < 1000; ++i)
                ranges += ',' + std::to_string(i) + '-' + std::to_string(i);
            const httplib::Result result = ranged(picture, ranges);
            got = result->status;
            QCOMPARE(QByteArray::fromStdString(result->body), m_pictureBytes);
            break;
        }
        case Attack::OneRange: {
            const httplib::Result result = ranged(picture, "bytes=10-19");
            got = result->status;
            // Both ends of a range are included: 10-19 is ten bytes, hence mid(10, 10).
            QCOMPARE(result->get_header_value("Content-Range"),
                     "bytes 10-19/" + std::to_string(m_pictureBytes.size()));
            QCOMPARE(QByteArray::fromStdString(result->body), m_pictureBytes.mid(10, 10));
            break;
        }
        case Attack::RangePastTheEnd: {
            const httplib::Result result = ranged(picture, "bytes=99999999-");
            got = result->status;
            // The form with an asterisk goes with 416: no range was served, and the client learns
            // the real size.
            QCOMPARE(result->get_header_value("Content-Range"),
                     "bytes */" + std::to_string(m_pictureBytes.size()));
            break;
        }
        case Attack::OneRangeOfAPack: {
            const httplib::Result result = ranged('/' + m_packUrl.toStdString(), "bytes=200000-");
            got = result->status;
            // The open end is filled in by the site: 300,000 bytes end at 299999, so 100,000 bytes
            // come back.
            QCOMPARE(result->get_header_value("Content-Range"),
                     std::string("bytes 200000-299999/300000"));
            QCOMPARE(QByteArray::fromStdString(result->body), m_packBytes.mid(200000));
            break;
        }
        case Attack::FrameHeightZero:
        case Attack::TwelveBits:
        case Attack::Lossless: {
            // Both height bytes become 0; or the precision becomes 12 bits; or the marker becomes
            // FF C3, which stands for a lossless frame. The compressed data behind it does not
            // change.
            const QByteArray sticky =
                attack == Attack::FrameHeightZero ? withFrameBytes({{5, 0}, {6, 0}})
                : attack == Attack::TwelveBits    ? withFrameBytes({{4, 12}})
                                                  : withFrameBytes({{1, '\xc3'}});
            // The order matters: the odd picture goes first, so that whatever it left behind in
            // the decoder would show in the good upload that follows. Its own status is compared
            // only at the end.
            got = upload(sticky);
            // The one worker thread decodes the next picture as it should.
            QCOMPARE(upload(jpegOf(QSize(40, 30), qRgb(0, 90, 0))), 200);
            break;
        }
        case Attack::ScanBomb: {
            // The same size and kind without the repeated scans is taken, so the 413 below is due
            // neither to the dimensions nor to the picture being progressive.
            QCOMPARE(upload(progressiveJpeg(QSize(400, 300))), 200); // an honest progressive one
            got = upload(scanBomb(40));
            break;
        }
        case Attack::ScanBombDrawing: {
            // The same picture by the other way in, the form for a parent's drawing, which has to
            // hold the limit as well.
            const httplib::Result result = client->Post(
                "/raski.php", httplib::MultipartFormDataItems{
                                  {"title", "Бомба", "", ""},
                                  {"picture", scanBomb(40).toStdString(), "b.jpg", "image/jpeg"}});
            got = result->status;
            break;
        }
        case Attack::TwoContentLengths:
            // The two lengths disagree about where the body ends, after 5 bytes or after 40, so
            // the site must refuse and not choose one. The request is written out by hand to have
            // both headers in it.
            got = statusOf(rawExchange(m_site->port(),
                                       "POST /admin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                                       "application/x-www-form-urlencoded\r\nContent-Length: 5\r\n"
                                       "Content-Length: 40\r\n\r\naction=login&x=yyyyyyyyyyyyyyyyyy"
                                       "yyyyy"));
            break;
        case Attack::ContentLengthAndChunked:
            // The body "0\r\n\r\n" suits both headers: it is five bytes long and also a complete,
            // empty chunked body. So only the pair of headers can be the reason for the 400.
            got = statusOf(rawExchange(m_site->port(),
                                       "POST /admin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                                       "5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"));
            break;
        case Attack::EmptyVersionForm: {
            AdminBrowser admin(*m_site);
            QCOMPARE(admin.login("пароль проверки"), 303);
            const std::string token = admin.formToken(admin.get("/admin")->body);
            // Empty fields are saved like any others, hence the 303; what they do is take the
            // notice down, and /version.json then answers 404.
            got = admin
                      .post("/admin", {{"action", "version"},
                                       {"csrf", token},
                                       {"version", ""},
                                       {"version_date", ""},
                                       {"version_changes", ""},
                                       {"download", ""}})
                      ->status;
            QCOMPARE(client->Get("/version.json")->status, 404);
            break;
        }
        }
        QCOMPARE(got, status);
        // After every row the site must still be running and answer a new client, so a crash is
        // blamed on the row that caused it.
        QVERIFY(m_site->running());
        QCOMPARE(m_site->client()->Get("/")->status, 200);
    }

    // Parallel guesses from one address get exactly the limit; wrong passwords from many
    // addresses slow each of them down to one guess, and never lock out an address that has
    // not guessed; the addresses of one IPv6 /64 count as one.
    void nobodyLocksTheAdministratorOut() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("site.sqlite"));
        QVERIFY(SiteProcess::setPassword(dir, db, "настоящий пароль"));
        // All the connections come from loopback. With that address named as the proxy, the site
        // counts guesses by the address given to each AdminBrowser.
        SiteProcess site(dir, db, {QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1")});
        QVERIFY(site.start());
        std::mutex mutex;
        QList<int> statuses;
        std::vector<std::thread> guessers;
        for (int i = 0; i < 16; ++i)
            guessers.emplace_back([&, i] {
                AdminBrowser guesser(site, "198.51.100.1");
                const int status = guesser.login("догадка " + std::to_string(i));
                // The guessers finish in any order and QList is not made for writing from several
                // threads, so the lock covers the append; the slow login stays outside it.
                std::lock_guard lock(mutex);
                statuses << status;
            });
        for (std::thread& t : guessers)
            t.join();
        // 403 is a guess that was looked at and found wrong, 429 one refused by the limit: 5 + 11
        // = 16. Were checking and counting two separate steps, parallel guesses could slip past
        // and give more than five.
        QCOMPARE(statuses.count(403), 5);
        QCOMPARE(statuses.count(429), 11);
        // Five more addresses guess five times each: thirty wrong passwords in all.
        for (int a = 2; a <= 6; ++a) {
            // Five addresses with five guesses make 25, and the five counted above make thirty.
            // Each address must still get all five of its own.
            AdminBrowser guesser(site, "198.51.100." + std::to_string(a));
            for (int i = 0; i < 5; ++i)
                QCOMPARE(guesser.login("догадка"), 403);
        }
        // Now a new address gets one guess; the administrator's own address gets in.
        AdminBrowser late(site, "198.51.100.7");
        QCOMPARE(late.login("догадка"), 403);
        // The right password is refused too: the limit is looked at before the password, so the
        // answer tells a guesser nothing.
        QCOMPARE(late.login("настоящий пароль"), 429);
        AdminBrowser owner(site, "203.0.113.9");
        QCOMPARE(owner.login("настоящий пароль"), 303);
        // The addresses of one /64 are one guesser: the second address has no guess left.
        QCOMPARE(AdminBrowser(site, "2001:db8:5:6::1").login("догадка"), 403);
        // The first four groups, 2001:db8:5:6, are the /64, and they match the address above. The
        // right password shows that the limit refuses here, not a wrong guess.
        QCOMPARE(AdminBrowser(site, "2001:db8:5:6:abcd::2").login("настоящий пароль"), 429);
        // The fourth group is 7 here, so this is another /64, with no guess against it.
        QCOMPARE(AdminBrowser(site, "2001:db8:5:7::1").login("настоящий пароль"), 303);
    }
};
RASKRASKA_TEST(TestSiteServing)

// 64 uploads at once from one address with a limit of 30: exactly 30 stored, on both engines.
class TestSiteParallelLimits : public QObject {
    Q_OBJECT
private slots:
    void parallelUploadsGetExactlyTheLimit_data() { addEngineRows(); }
    void parallelUploadsGetExactlyTheLimit() {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        QString whyNot;
        const std::optional<TestDatabase> db = TestDatabase::make(engine, dir, &whyNot);
        if (!db)
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot start here: ") + whyNot));
        // Sixteen workers handle uploads side by side, so the limit has to hold between threads
        // and, in the database, between their connections.
        SiteProcess site(dir, db->argument,
                         {QStringLiteral("--uploads-per-hour"), QStringLiteral("30"),
                          QStringLiteral("--threads"), QStringLiteral("16")});
        QVERIFY(site.start());
        constexpr int Parallel = 64;
        {
            auto client = site.client();
            ProgramClient program{*client, {}};
            // All are announced beforehand, one by one, so that only the uploads run in parallel.
            // All 64 succeed, so the limit of 30 does not count announcements.
            for (int i = 0; i < Parallel; ++i)
                QCOMPARE(program.announce(uploadName(i), "Лев", "5")->status, 200);
        }
        const QByteArray jpeg = jpegOf(QSize(64, 48), qRgb(90, 90, 250));
        std::atomic<int> ready{0}, accepted{0}, refused{0};
        std::vector<std::thread> clients;
        for (int i = 0; i < Parallel; ++i)
            clients.emplace_back([&, i] {
                auto client = site.client();
                ProgramClient program{*client, {}};
                ++ready;
                // Each thread has its client ready and spins here until the last of the 64
                // arrives, so the uploads leave as nearly together as can be.
                while (ready < Parallel)
                    std::this_thread::yield();
                const httplib::Result result = program.upload(uploadName(i), jpeg);
                // An upload with no answer or with another status is counted in neither, so 30 and
                // 34 come out only if all 64 were answered as expected.
                if (result && result->status == 200)
                    ++accepted;
                else if (result && result->status == 429)
                    ++refused;
            });
        for (std::thread& t : clients)
            t.join();
        QCOMPARE(accepted.load(), 30);
        QCOMPARE(refused.load(), Parallel - 30);
        // Counts the rows in the database itself: the answers alone would not show a work stored
        // for a refused upload, or one missing for an accepted one.
        site::Store store(db->address);
        QCOMPARE(store.count(QStringLiteral("works")), 30);
    }
};
RASKRASKA_TEST(TestSiteParallelLimits)

// PostgreSQL restarted under a running site: the first request of each worker finds its
// connection gone, opens a new one and is answered.
class TestSiteDatabaseRestart : public QObject {
    Q_OBJECT
private slots:
    void requestsAfterARestartAreAnswered() {
        QTemporaryDir dir;
        QString whyNot;
        const std::optional<TestDatabase> db =
            TestDatabase::make(QStringLiteral("postgresql"), dir, &whyNot);
        // Without a PostgreSQL to start there is nothing to restart, so the test is skipped with
        // the reason.
        if (!db)
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot start here: ") + whyNot));
        SiteProcess site(dir, db->argument, {QStringLiteral("--threads"), QStringLiteral("4")});
        QVERIFY(site.start());
        // Sends 16 requests at once to the four workers and returns how many got a 200. It is run
        // before and after the restart, and there are no second tries: a request lost to a dead
        // connection lowers the number.
        const auto allAnswered = [&] {
            std::atomic<int> answered{0};
            std::vector<std::thread> clients;
            for (int i = 0; i < 16; ++i)
                clients.emplace_back([&] {
                    auto client = site.client();
                    const httplib::Result result = client->Get("/baby.php");
                    if (result && result->status == 200)
                        ++answered;
                });
            for (std::thread& t : clients)
                t.join();
            return answered.load();
        };
        QCOMPARE(allAnswered(), 16); // every worker has its connection
        QVERIFY(PostgresCluster::shared()->restart());
        QCOMPARE(allAnswered(), 16);
    }
};
RASKRASKA_TEST(TestSiteDatabaseRestart)

// A disk that fills up: uploads are refused, and the admin can still log in and delete works.
// The small disk is a tmpfs of its own, which needs root; elsewhere the test is skipped.
class TestSiteFullDisk : public QObject {
    Q_OBJECT
private slots:
    void theAdminLogsInAndDeletesOnAFullDisk() {
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=12m"), QStringLiteral("tmpfs"), disk});
        // A mount that hangs or is not permitted is no fault of the site, so it skips the test and
        // does not fail it.
        if (!mount.waitForFinished(60000) || mount.exitCode() != 0)
            QSKIP("no small file system can be mounted here (it needs root)");
        // The destructor also runs when a failed check returns early. It is declared after dir and
        // before the data folder, the site and the store: they go first, then the disk is
        // unmounted, and only then is dir removed. The -l detaches the disk even if something
        // still uses it.
        struct Unmount {
            QString path;
            ~Unmount() {
                QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path});
            }
        } unmount{disk};
        // The database and all the site's other data lie on the small disk, so filling it stops
        // the site's writes and not the rest of the machine's.
        QTemporaryDir data(disk + QStringLiteral("/site-XXXXXX"));
        const QString db = data.filePath(QStringLiteral("site.sqlite"));
        QVERIFY(SiteProcess::setPassword(data, db, "пароль взрослого"));
        SiteProcess site(data, db);
        QVERIFY(site.start());
        auto client = site.client();
        ProgramClient program{*client, {}};
        // Two works go in while there is room: later one of them is deleted on the full disk.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(program.announce(uploadName(i), "Оля", "4")->status, 200);
            QCOMPARE(
                program.upload(uploadName(i), jpegOf(QSize(300, 200), qRgb(0, 0, 250)))->status,
                200);
        }
        // Everything that is left of the disk goes to a file.
        {
            QFile filler(disk + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(64 * 1024, 'f');
            // QFile buffers its writes, so the flush is what brings out the error of a full disk.
            // The loop ends at the first short write or failed flush. The file is closed after the
            // block but not removed, so the disk stays full.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        // The refusal comes at the announcement already, before the program would send its
        // picture.
        QCOMPARE(program.announce(uploadName(2), "Оля", "4")->status, 503);
        AdminBrowser admin(site);
        QCOMPARE(admin.login("пароль взрослого"), 303);
        site::Store store(site::DatabaseAddress::parse(db));
        const qint64 id = store.waiting(site::Store::AnyGroup, 0, 10).first().id;
        // The 303 alone would not prove the deletion, so the store is then asked for the work and
        // must not find it.
        QCOMPARE(admin.act("reject", id), 303);
        QVERIFY(!store.work(id));
        QVERIFY(site.running());
    }
};
RASKRASKA_TEST(TestSiteFullDisk)

#include "test_site_serving.moc"
