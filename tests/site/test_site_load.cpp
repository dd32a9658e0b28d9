// Many clients at once against a real raskraska-site, then the site killed in the middle of
// their uploads: every upload that was answered 200 is in the store once, whole, and the
// database checks clean. Loopback only; the number of uploads is fixed, not the time.
#include "site_fixture.h"
#include "test_registry.h"

#include <QSet>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Pairs = 2000;
constexpr int Clients = 32;

struct Run {
    QSet<QString> answered; // uploads that got a 200
    int failures = 0;       // requests refused or broken
    QString firstFailure;   // what the first of them was, for the failure message
};

QString describe(const char* request, const httplib::Result& result) {
    if (!result)
        return QStringLiteral("%1: %2").arg(
            QLatin1String(request), QString::fromStdString(httplib::to_string(result.error())));
    return QStringLiteral("%1: %2 %3")
        .arg(QLatin1String(request))
        .arg(result->status)
        .arg(QString::fromStdString(result->body));
}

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
                if (run.failures++ == 0)
                    run.firstFailure =
                        sent ? describe("upload", uploaded) : describe("announcement", announced);
                if (!announced || (sent && !uploaded))
                    return; // the site is gone
            }
        });
    for (std::thread& t : clients)
        t.join();
    return run;
}

// A client's socket connecting without waiting for it.
struct Connecting {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);

    explicit Connecting(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    ~Connecting() { ::close(fd); }
    Connecting(const Connecting&) = delete;
    Connecting& operator=(const Connecting&) = delete;

    bool connected() const {
        pollfd pfd{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLOUT) &&
               ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }

    // Sends a request for the home page and reads the answer's status line.
    QByteArray statusLine() {
        const char request[] = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) != ssize_t(sizeof request - 1))
            return {};
        QByteArray answer;
        char buffer[4096];
        while (!answer.contains("\r\n")) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 120000) <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            answer.append(buffer, n);
        }
        return answer.left(answer.indexOf("\r\n"));
    }
};

} // namespace

class TestSiteLoad : public QObject {
    Q_OBJECT
private slots:
    void answeredUploadsSurviveAKill_data() { addEngineRows(); }
    void answeredUploadsSurviveAKill() {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        QString whyNot;
        const std::optional<TestDatabase> database = TestDatabase::make(engine, dir, &whyNot);
        if (!database)
            QSKIP(qPrintable(QStringLiteral("PostgreSQL cannot start here: ") + whyNot));
        const QString db = database->argument;
        const QStringList options = {QStringLiteral("--uploads-per-hour"),
                                     QStringLiteral("1000000"), QStringLiteral("--threads"),
                                     QStringLiteral("16")};
        auto site = std::make_unique<SiteProcess>(dir, db, options);
        QVERIFY(site->start());

        const Run first = sendPairs(*site, QStringLiteral("A"), Pairs);
        QVERIFY2(first.failures == 0, qPrintable(QStringLiteral("%1 failed, the first %2")
                                                     .arg(first.failures)
                                                     .arg(first.firstFailure)));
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
        site::Store store(database->address);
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

    // A burst of clients while the site cannot take them (stopped here, busy in life) waits in
    // the kernel's queue and is served when the site goes on, instead of losing its handshakes.
    void aBurstOfClientsWaitsForTheSite() {
        QTemporaryDir dir;
        SiteProcess site(dir, dir.filePath(QStringLiteral("site.sqlite")));
        QVERIFY(site.start());
        const pid_t pid = pid_t(site.pid());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        struct GoOn {
            pid_t pid;
            ~GoOn() { ::kill(pid, SIGCONT); }
        } goOn{pid};

        constexpr int Burst = 64;
        std::vector<std::unique_ptr<Connecting>> clients;
        for (int i = 0; i < Burst; ++i)
            clients.push_back(std::make_unique<Connecting>(site.port()));
        const auto connected = [&] {
            return int(std::count_if(clients.begin(), clients.end(),
                                     [](const auto& c) { return c->connected(); }));
        };
        // The kernel completes queued handshakes at once; dropped ones would only try again
        // after one, three, seven seconds, so the deadline is a bound, not a measure.
        const bool all = QTest::qWaitFor([&] { return connected() == Burst; }, 30000);
        QVERIFY2(all, qPrintable(QStringLiteral("%1 of %2 connected").arg(connected()).arg(Burst)));

        QCOMPARE(::kill(pid, SIGCONT), 0);
        for (const auto& client : clients)
            QCOMPARE(client->statusLine(), QByteArray("HTTP/1.1 200 OK"));
    }
};
RASKRASKA_TEST(TestSiteLoad)

#include "test_site_load.moc"
