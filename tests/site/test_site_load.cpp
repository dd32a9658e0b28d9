// Many clients at once against a real raskraska-site, then the site killed in the middle of
// their uploads: every upload that was answered 200 is in the store once, whole, and the
// database checks clean. Loopback only; the number of uploads is fixed, not the time.
#include "site_fixture.h"
#include "test_registry.h"

#include <QSet>
#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

namespace {

constexpr int Pairs = 2000;
constexpr int Clients = 32;

struct Run {
    QSet<QString> answered; // uploads that got a 200
    int failures = 0;       // requests refused or broken
};

// Clients send announcement + upload pairs named prefix + number until `pairs` are taken or
// the site stops answering; onAnswered sees the count of answered uploads as it grows.
Run sendPairs(const SiteProcess& site, const QString& prefix, int pairs,
              const std::function<void(int)>& onAnswered = {}) {
    const QByteArray jpeg = jpegOf(QSize(64, 48), qRgb(230, 120, 20));
    Run run;
    std::mutex mutex;
    std::atomic<int> next{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < Clients; ++c)
        clients.emplace_back([&] {
            auto client = site.client();
            ProgramClient program{*client, {}};
            for (int i = next++; i < pairs; i = next++) {
                const QString name =
                    prefix + QStringLiteral("%1.jpg").arg(i, 9, 10, QLatin1Char('0'));
                const httplib::Result announced =
                    program.announce(name, QStringLiteral("Дима"), QStringLiteral("7"));
                const bool sent = announced && announced->status == 200;
                const httplib::Result uploaded =
                    sent ? program.upload(name, jpeg)
                         : httplib::Result(nullptr, httplib::Error::Canceled);
                std::lock_guard lock(mutex);
                if (uploaded && uploaded->status == 200) {
                    run.answered.insert(name);
                    if (onAnswered)
                        onAnswered(int(run.answered.size()));
                    continue;
                }
                ++run.failures;
                if (!announced || (sent && !uploaded))
                    return; // the site is gone
            }
        });
    for (std::thread& t : clients)
        t.join();
    return run;
}

} // namespace

class TestSiteLoad : public QObject {
    Q_OBJECT
private slots:
    void answeredUploadsSurviveAKill() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("site.sqlite"));
        const QStringList options = {QStringLiteral("--uploads-per-hour"),
                                     QStringLiteral("1000000"), QStringLiteral("--threads"),
                                     QStringLiteral("16")};
        auto site = std::make_unique<SiteProcess>(dir, db, options);
        QVERIFY(site->start());

        const Run first = sendPairs(*site, QStringLiteral("A"), Pairs);
        QCOMPARE(first.failures, 0);
        QCOMPARE(first.answered.size(), Pairs);

        // The second run is cut by SIGKILL once a good part of it was answered.
        std::atomic<bool> killed{false};
        const qint64 pid = site->pid();
        const Run second = sendPairs(*site, QStringLiteral("B"), Pairs, [&](int answered) {
            if (answered >= Pairs / 5 && !killed.exchange(true))
                ::kill(pid_t(pid), SIGKILL);
        });
        QVERIFY(killed);
        site->kill(); // collects the dead process
        QVERIFY(second.answered.size() < Pairs);

        site = std::make_unique<SiteProcess>(dir, db, options);
        QVERIFY(site->start());
        site::Store store(site::DatabaseAddress::parse(db));
        QCOMPARE(store.integrityCheck(), QStringLiteral("ok"));
        for (const QSet<QString>* answered : {&first.answered, &second.answered})
            for (const QString& name : *answered) {
                site::Rows rows = store.connection().run(
                    QStringLiteral("SELECT COUNT(*) FROM works WHERE file_name = ?"), {name});
                QVERIFY(rows.next());
                QVERIFY2(rows.integer(0) == 1, qPrintable(name));
            }
        // Whatever was stored, answered or not, is whole: its picture decodes.
        int works = 0;
        {
            site::Rows rows = store.connection().run(QStringLiteral(
                "SELECT w.file_name, p.image, p.thumb FROM works w JOIN pictures p ON "
                "p.work_id = w.id"));
            while (rows.next()) {
                ++works;
                QVERIFY2(!QImage::fromData(rows.value(1).toByteArray(), "JPEG").isNull(),
                         qPrintable(rows.text(0)));
                QVERIFY(!QImage::fromData(rows.value(2).toByteArray(), "JPEG").isNull());
            }
        }
        QCOMPARE(works, store.count(QStringLiteral("works")));
        QVERIFY(works >= Pairs + second.answered.size());
        QVERIFY(works <= 2 * Pairs);

        // The site that was killed serves again.
        auto client = site->client();
        ProgramClient program{*client, {}};
        QCOMPARE(program.announce(QStringLiteral("C000000000.jpg"), "Дима", "7")->status, 200);
        QCOMPARE(
            program.upload(QStringLiteral("C000000000.jpg"), jpegOf(QSize(8, 8), qRgb(1, 2, 3)))
                ->status,
            200);
        QCOMPARE(client->Get("/baby.php")->status, 200);
    }
};
RASKRASKA_TEST(TestSiteLoad)

#include "test_site_load.moc"
