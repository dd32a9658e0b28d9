// The new-version check: the site's answer read strictly, versions compared as numbers, the
// daily limit, and a local server for the answers a real site never gives.
#include "local_http_server.h"
#include "online/version_check.h"
#include "test_registry.h"

#include <QNetworkAccessManager>
#include <QTest>

using online::VersionCheck;
using Outcome = VersionCheck::Outcome;

namespace {

// There is no slash after "shop", which matters for relative downloads: the last segment is
// replaced, not extended.
const QUrl Site("https://sample.example.net/shop");

// Builds a complete answer with all four keys, so a row can spoil one value and leave the rest
// good. The arguments are pasted in without JSON escaping; a quote or backslash in them would
// change the structure.
QByteArray answer(const QByteArray& version,
                  const QByteArray& download = "https://d.example/r.deb") {
    return "{\"version\":\"" + version +
           "\",\"date\":\"1 марта 2026\",\"changes\":[\"Новые "
           "раскраски\",\"Быстрее заливка\"],\"download\":\"" +
           download + "\"}";
}

} // namespace

// The first tests call the parsing, comparing and due-date functions directly. From answers() on,
// a VersionCheck runs against a local server, and each test waits in the event loop because the
// network reply arrives through it.
class TestVersionCheck : public QObject {
    Q_OBJECT
private slots:
    void compareVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The other values are the sign of the comparison of a with b: -1, 0 or 1.
        QTest::addColumn<int>("order"); // 2: not versions
        // As text "3.10" would sort before "3.9", because '1' comes before '9'; as numbers 10 is
        // above 9.
        QTest::newRow("ten after nine") << "3.10"
                                        << "3.9" << 1;
        QTest::newRow("nine before ten") << "3.9"
                                         << "3.10" << -1;
        QTest::newRow("equal") << "3.9"
                               << "3.9" << 0;
        // The shorter version is filled up with zeros, so 3.9 counts as 3.9.0 and is below 3.9.1.
        QTest::newRow("a missing zero") << "3.9.0"
                                        << "3.9" << 0;
        QTest::newRow("a third number") << "3.9.1"
                                        << "3.9" << 1;
        QTest::newRow("leading zero") << "3.09"
                                      << "3.9" << 0;
        QTest::newRow("major first") << "4.0"
                                     << "3.99" << 1;
        QTest::newRow("a word") << "3.9beta"
                                << "3.9" << 2;
        QTest::newRow("empty") << ""
                               << "3.9" << 2;
        QTest::newRow("a trailing dot") << "3.9."
                                        << "3.8" << 2;
        // Qt's own number conversion accepts a sign, so a part has to be checked for being digits
        // only.
        QTest::newRow("a sign") << "-4"
                                << "3.8" << 2;
        // Refused outright, not cut down to its leading parts and compared.
        QTest::newRow("too many parts") << "1.2.3.4.5"
                                        << "1.2" << 2;
    }
    void compareVersions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const std::optional<int> got = online::compareVersions(a, b);
        if (order == 2) {
            QVERIFY(!got);
        } else {
            // A failed QVERIFY leaves the function, so the value below is read only when there is
            // one.
            QVERIFY(got);
            QCOMPARE(*got, order);
        }
    }

    // Only a whole, well-formed answer offers anything.
    void parseIsStrict_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("download"); // empty: nothing offered
        QTest::newRow("the site's own") << answer("3.9") << "https://d.example/r.deb";
        QTest::newRow("a relative download")
            << answer("3.9", "/files/r-3.9.deb") << "https://sample.example.net/files/r-3.9.deb";
        // Resolved like a link on a page at Site: "r.deb" takes the place of "shop", while
        // "/files/r-3.9.deb" in the row above starts at the host's root.
        QTest::newRow("a download beside the site")
            << answer("3.9", "r.deb") << "https://sample.example.net/r.deb";
        QTest::newRow("plain http")
            << answer("3.9", "http://d.example/r.deb") << "http://d.example/r.deb";
        // This row and the next two are well-formed JSON with a good version; the scheme of the
        // download alone makes them fail. Only http and https pass in this table.
        QTest::newRow("javascript") << answer("3.9", "javascript:alert(1)") << "";
        QTest::newRow("a local file") << answer("3.9", "file:///etc/passwd") << "";
        QTest::newRow("ftp") << answer("3.9", "ftp://d.example/r.deb") << "";
        // An empty reference would resolve to the site's own address, which is a valid https URL,
        // so it has to be refused before resolving can hide it.
        QTest::newRow("no download") << answer("3.9", "") << "";
        QTest::newRow("a version in words") << answer("три") << "";
        QTest::newRow("a version with a suffix") << answer("3.9-beta") << "";
        // Forty bytes end inside the date, after a readable version: the Cyrillic letters take two
        // bytes each. A version that can be read is not enough.
        QTest::newRow("cut short") << answer("3.9").left(40) << "";
        QTest::newRow("not an object") << QByteArray("[\"3.9\"]") << "";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("html") << QByteArray("<html><body>3.9</body></html>") << "";
        // The version must be a JSON string. As a number, 3.10 and 3.1 would be the same value.
        QTest::newRow("a number for the version")
            << QByteArray(
                   "{\"version\":3.9,\"date\":\"\",\"changes\":[],\"download\":\"https://d/\"}")
            << "";
        QTest::newRow("no date")
            << QByteArray("{\"version\":\"3.9\",\"changes\":[],\"download\":\"https://d/\"}") << "";
        QTest::newRow("no changes")
            << QByteArray("{\"version\":\"3.9\",\"date\":\"\",\"download\":\"https://d/\"}") << "";
        // One wrong entry refuses the whole answer; it is not skipped, unlike the empty text in
        // textsArePlainLines().
        QTest::newRow("a change that is not a text")
            << QByteArray("{\"version\":\"3.9\",\"date\":\"\",\"changes\":[\"a\",{\"b\":1}],"
                          "\"download\":\"https://d/\"}")
            << "";
    }
    void parseIsStrict() {
        QFETCH(QByteArray, json);
        QFETCH(QString, download);
        const std::optional<online::VersionOffer> offer = online::parseVersionAnswer(json, Site);
        // Checks both directions: an empty column demands no offer, a filled one demands an offer
        // whose address is then compared.
        QCOMPARE(bool(offer), !download.isEmpty());
        if (offer)
            QCOMPARE(offer->download.toString(), download);
    }

    // The site's texts become plain single lines: no line ends, controls or direction marks.
    void textsArePlainLines() {
        // The doubled backslashes leave JSON escapes in the bytes, so the parser itself produces
        // the control characters. Put in raw, they would make the JSON invalid and the test would
        // never reach the cleaning of texts.
        const QByteArray json = "{\"version\":\"3.9\",\"date\":\"1 марта\\n2026\\u202e\","
                                "\"changes\":[\"<b>Жирно</b>\",\"\",\"Два\\r\\nряда\\u0007\"],"
                                "\"download\":\"https://d.example/r.deb\"}";
        const std::optional<online::VersionOffer> offer = online::parseVersionAnswer(json, Site);
        QVERIFY(offer);
        // The line end inside the date became one space, and the direction mark at its end is
        // gone.
        QCOMPARE(offer->versionText(), QStringLiteral("3.9 от 1 марта 2026"));
        // Three changes went in and two come out, the empty one being dropped. The pair \r\n gives
        // a single space, not two, and the bell character vanishes. Tags are kept as ordinary
        // characters, so whoever shows these texts must show them as plain text.
        QCOMPARE(offer->changes, QStringList({"<b>Жирно</b>", "Два ряда"}));
    }

    void onceADay_data() {
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        // A fixed moment in UTC, so no change to summer time can shift the day's length.
        const QDateTime t(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
        // A null time stands for no earlier check.
        QTest::newRow("never checked") << QDateTime() << t << true;
        QTest::newRow("an hour later") << t << t.addSecs(3600) << false;
        QTest::newRow("a second short of a day") << t << t.addSecs(86399) << false;
        // 86400 seconds are 24 hours, and the limit itself already counts as due; one second less
        // does not.
        QTest::newRow("a day later") << t << t.addSecs(86400) << true;
        QTest::newRow("a week later") << t << t.addDays(7) << true;
        // A last check that lies in the future counts as due. Otherwise a clock once set far ahead
        // would hold off checks until that time came round.
        QTest::newRow("the clock put back") << t << t.addSecs(-60) << true;
    }
    void onceADay() {
        QFETCH(QDateTime, last);
        QFETCH(QDateTime, now);
        QTEST(VersionCheck::isDue(last, now), "due");
    }

    // What a local server answers, and what the check makes of it.
    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unannounced");
        QTest::addColumn<int>("outcome");
        // Outcomes travel through the table as ints, a type it can already store and print.
        const auto o = [](Outcome x) { return int(x); };
        QTest::newRow("newer") << 200 << answer("3.10") << false << o(Outcome::Newer);
        QTest::newRow("equal") << 200 << answer("3.9") << false << o(Outcome::NotNewer);
        QTest::newRow("older") << 200 << answer("3.8.7") << false << o(Outcome::NotNewer);
        // A 404 is taken as "nothing to offer", not as a failure, whereas the 500 further down
        // fails even with a perfect body.
        QTest::newRow("no version set") << 404 << QByteArray("") << false << o(Outcome::NotNewer);
        QTest::newRow("malformed json") << 200 << QByteArray("{\"version\":\"4.0\",\"changes\":[")
                                        << false << o(Outcome::Failed);
        // The version alone would be newer than 3.9, but the answer is judged as a whole before
        // the versions count.
        QTest::newRow("newer but a bad address")
            << 200 << answer("4.0", "javascript:alert(1)") << false << o(Outcome::Failed);
        QTest::newRow("a server error") << 500 << answer("4.0") << false << o(Outcome::Failed);
        QTest::newRow("newer, no length announced")
            << 200 << answer("4.0") << true << o(Outcome::Newer);
    }
    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unannounced);
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.respond = [&](const HttpRequest&) {
            HttpResponse r;
            r.status = status;
            r.body = body;
            // The end of the body is then marked by closing the connection, so the check can't
            // learn the size beforehand.
            r.closeDelimited = unannounced;
            return r;
        };
        QNetworkAccessManager network;
        VersionCheck check(network, "3.9");
        check.start(server.address());
        // The 30 seconds are only an upper bound for slow machines; the wait ends as soon as the
        // check is done.
        QVERIFY(QTest::qWaitFor([&] { return check.isDone(); }, 30000));
        QFETCH(int, outcome);
        QCOMPARE(int(check.outcome()), outcome);
        // Exactly one request, so a failed answer is not asked for again.
        QCOMPARE(server.requests.size(), 1u);
        QCOMPARE(server.requests[0].method, QByteArray("GET"));
        QCOMPARE(server.requests[0].target, QByteArray("/version.json"));
        // The offer and the raw answer are kept for a newer version only; with any other outcome
        // both are empty.
        QCOMPARE(check.offer().has_value(), check.outcome() == Outcome::Newer);
        QCOMPARE(check.answer(), check.outcome() == Outcome::Newer ? body : QByteArray());
    }

    // A 10 MB answer is cut off at the cap and ignored, whether its length is announced or not.
    void aLargeAnswerIsCutOff_data() {
        QTest::addColumn<bool>("unannounced");
        QTest::newRow("announced") << false;
        QTest::newRow("unannounced") << true;
    }
    void aLargeAnswerIsCutOff() {
        QFETCH(bool, unannounced);
        LocalHttpServer server;
        QVERIFY(server.listen());
        // A valid answer at its start, padded with spaces JSON would skip.
        const QByteArray huge = answer("4.0") + QByteArray(10 * 1024 * 1024, ' ');
        server.respond = [&](const HttpRequest&) {
            HttpResponse r;
            r.body = huge;
            r.closeDelimited = unannounced;
            return r;
        };
        QNetworkAccessManager network;
        VersionCheck check(network, "3.9");
        check.start(server.address());
        QVERIFY(QTest::qWaitFor([&] { return check.isDone(); }, 60000));
        QCOMPARE(check.outcome(), Outcome::Failed);
        QVERIFY(!check.offer());
        // One byte beyond the limit is enough to tell an answer that is too long from one that
        // just fills it.
        QVERIFY2(check.bytesRead() <= VersionCheck::MaxAnswerBytes + 1, // not read whole
                 qPrintable(QString::number(check.bytesRead())));
    }

    // A site that never answers is given up at the time limit.
    void aSilentSiteIsGivenUp() {
        LocalHttpServer server;
        QVERIFY(server.listen());
        server.respond = [&](const HttpRequest&) {
            HttpResponse r;
            r.hang = true;
            return r;
        };
        QNetworkAccessManager network;
        // A limit of 300 keeps the test short and well inside the 30-second wait below, so it is
        // the check that gives up, not the test.
        VersionCheck check(network, "3.9", 300);
        check.start(server.address());
        QVERIFY(QTest::qWaitFor([&] { return check.isDone(); }, 30000));
        QCOMPARE(check.outcome(), Outcome::Failed);
    }

    void noSiteFails() {
        LocalHttpServer server;
        QVERIFY(server.listen());
        // The address is read while the server still listens; after close() the same port has
        // nobody behind it, so the connection fails.
        const QUrl gone = server.address();
        server.close();
        QNetworkAccessManager network;
        VersionCheck check(network, "3.9");
        check.start(gone);
        QVERIFY(QTest::qWaitFor([&] { return check.isDone(); }, 30000));
        QCOMPARE(check.outcome(), Outcome::Failed);
    }
};

RASKRASKA_TEST(TestVersionCheck)
#include "test_version_check.moc"
