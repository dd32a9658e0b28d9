// raskraska-site-bench: the web site under load on this machine, SQLite and PostgreSQL side by
// side. Prints a Markdown table:
//  - /baby.php latency (median, 99th percentile, and the server's CPU per request) with 10,000
//    and 100,000 approved works, beside `python3 -m http.server` serving a saved copy of the
//    same page (the floor: what sending these bytes costs at all);
//  - uploads per second from 32 concurrent clients (announcement + upload of a 1280 x 800 JPEG
//    at quality 60, as the program sends), with the server's CPU per upload beside the CPU the
//    re-encode alone takes: what is left is the HTTP and the store.
// The PostgreSQL side runs on a private cluster started in a temporary folder, as the tests do.
#include "online/upload_request.h"
#include "postgres_cluster.h"
#include "site/picture_maker.h"
#include "site/store.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <thread>
#include <unistd.h>

namespace {

// Text goes through this stream's own buffer, so main flushes it before long steps; without that,
// finished rows would stay hidden until the buffer fills or the program ends.
QTextStream out(stdout);

// The first field of /proc/loadavg is the one-minute average. A result of -1 means the file could
// not be opened, so it can't be mistaken for an idle machine.
double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// User + system CPU seconds a process has used so far.
double cpuSeconds(qint64 pid) {
    // The figures cover that one process, so the clients' own work in this program is not counted.
    // A process that is gone reads as 0, so the server must still be running at both ends of a
    // measured span.
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The command name stands in parentheses and may itself hold spaces or brackets, so the split
    // starts two characters after the last ')'. Field 0 is then the state letter, and 11 and 12
    // are the user and system ticks. With 100 ticks a second, 250 + 50 ticks give 3 s.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

// A child process that listens on a port of its own choosing. The object owns the process: leaving
// the scope stops it, so it has to outlive every measurement made against it.
struct Server {
    QProcess process;
    int port = 0;

    // Starts the program and returns true once its output matches `ready`, whose first capture
    // must be the port number. Output goes to files that are read again in full each round, so a
    // line caught half-written is simply matched on a later round.
    bool start(const QString& program, const QStringList& arguments,
               const QRegularExpression& ready, const QString& log) {
        process.setStandardOutputFile(log);
        process.setStandardErrorFile(log + QStringLiteral(".err"));
        process.start(program, arguments);
        if (!process.waitForStarted(60000))
            return false;
        // 6000 rounds with a 20 ms sleep allow about two minutes for the line to appear; a process
        // seen to have ended stops the wait early.
        for (int i = 0; i < 6000 && process.state() == QProcess::Running; ++i) {
            QFile file(log);
            file.open(QIODevice::ReadOnly);
            QFile errors(log + QStringLiteral(".err"));
            errors.open(QIODevice::ReadOnly);
            // Both outputs are searched together, so it does not matter which of the two a server
            // announces its port on.
            const QRegularExpressionMatch match =
                ready.match(QString::fromUtf8(file.readAll() + errors.readAll()));
            if (match.hasMatch()) {
                port = match.captured(1).toInt();
                return true;
            }
            QThread::msleep(20);
        }
        return false;
    }
    // Asks politely first and gives the server 30 s to finish, then kills it. The last wait
    // collects the ended process before the QProcess member is destroyed.
    ~Server() {
        process.terminate();
        if (!process.waitForFinished(30000))
            process.kill();
        process.waitForFinished(5000);
    }
};

// All three values are in milliseconds. All zeros stand for a case that was not measured, and the
// table prints them as 0.00.
struct Latency {
    double p50 = 0, p99 = 0, cpuPerRequest = 0;
};

// Sequential GETs on one client; the first `warm` are not counted.
Latency measure(int port, const std::string& path, int requests, qint64 serverPid,
                QByteArray* body = nullptr) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    // A hundred untimed requests come before the CPU reading, so connection set-up and first-use
    // costs stay out of both the times and the CPU figure.
    for (int i = 0; i < 100; ++i)
        client.Get(path.c_str());
    std::vector<double> ms;
    ms.reserve(size_t(requests));
    const double cpuBefore = cpuSeconds(serverPid);
    for (int i = 0; i < requests; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const httplib::Result result = client.Get(path.c_str());
        // The time is taken before the status check and the copying of the body, so neither adds
        // to the latency.
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        // One failed request drops the whole case: the result is all zeros instead of percentiles
        // over a partial sample.
        if (!result || result->status != 200) {
            std::fprintf(stderr, "GET %s failed\n", path.c_str());
            return {};
        }
        if (body && i == 0)
            *body = QByteArray::fromStdString(result->body);
    }
    const double cpu = cpuSeconds(serverPid) - cpuBefore;
    std::sort(ms.begin(), ms.end());
    // With 2000 sorted times, the median is element 1000 and the 99th percentile element 1980. The
    // server's CPU seconds become milliseconds and are shared over the timed requests only.
    return {ms[ms.size() / 2], ms[size_t(double(ms.size()) * 0.99)], cpu * 1000.0 / requests};
}

// A coloured page as the program sends it: JPEG at quality 60 of the drawing area.
QByteArray coloredPage() {
    QImage page(1280, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The fixed seed draws the same picture each time the program runs, so upload sizes and
    // re-encode times can be compared between runs.
    QRandomGenerator random(7);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 200, 240));
        painter.setPen(QPen(Qt::black, 3));
        painter.drawEllipse(random.bounded(1200), random.bounded(720), 40 + random.bounded(200),
                            40 + random.bounded(160));
    }
    // The painter must let go of the image before it is saved.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 60);
    return bytes;
}

// N approved works, filled in large transactions (the site's own path takes one per work).
void fill(const site::DatabaseAddress& address, int works) {
    // The store, and with it this connection, lives only until the end of the function, so the
    // server started afterwards does not share the database with it.
    site::Store store(address);
    store.migrate();
    site::Connection& db = store.connection();
    // Every work shares one small picture: the gallery's page never reads picture bytes.
    QImage picture(QSize(320, 200), QImage::Format_RGB32);
    picture.fill(qRgb(250, 180, 40));
    const QByteArray small = site::PictureMaker::encodeJpeg(picture, 80);
    // Rows go in whole batches, so the number of works is rounded up to a multiple of 200: 10,000
    // takes 50 transactions, while 250 would give 400 rows. One batch binds 4 x 200 = 800 values
    // for the works and 3 x 200 = 600 for the pictures.
    constexpr int Batch = 200;
    QString worksSql = QStringLiteral("INSERT INTO works (kind, file_name, child, age, title, "
                                      "width, height, sent_at, approved_at) "
                                      "VALUES ");
    QString picturesSql = QStringLiteral("INSERT INTO pictures (work_id, image, thumb) VALUES ");
    for (int i = 0; i < Batch; ++i) {
        worksSql += QStringLiteral("%1(1, ?, ?, '5', '', 1280, 800, ?, ?)").arg(i ? "," : "");
        picturesSql += QStringLiteral("%1(?, ?, ?)").arg(i ? "," : "");
    }
    const qint64 base = 1'700'000'000;
    for (int start = 0; start < works; start += Batch) {
        site::Transaction transaction(db);
        QVariantList w, p;
        for (int i = start; i < start + Batch; ++i) {
            // The order of the values must follow the question marks: file name, child, sent time,
            // approval time. Work 42 becomes B000000042.jpg, and each work is one second later
            // than the one before.
            w << QStringLiteral("B%1.jpg").arg(i, 9, 10, QLatin1Char('0'))
              << QStringLiteral("Ребенок%1 Фамилия").arg(i) << base + i << base + i;
            // The work ids are not read back but taken to be 1, 2, 3 and so on in insertion order,
            // which is why this must run on a newly created database.
            p << i + 1 << small << small;
        }
        // Works go in before the pictures that refer to them by id.
        db.run(worksSql, w);
        db.run(picturesSql, p);
        transaction.commit();
    }
    // The statistics a database that grew over time has (autovacuum would make them later, in
    // the middle of the measurement).
    db.exec(db.engine() == site::Engine::Postgres ? QStringLiteral("VACUUM ANALYZE")
                                                  : QStringLiteral("ANALYZE"));
}

// The rate and the CPU milliseconds are both divided by the number of uploads asked for, failed
// ones included, so read them together with `failures`.
struct UploadRate {
    double perSecond = 0;
    double cpuPerUpload = 0;
    int failures = 0;
};

UploadRate uploads(int port, qint64 serverPid, int count, const QByteArray& jpeg) {
    // The threads share one counter: each `next++` hands out a number once, so no two clients send
    // the same file name and a fast client simply takes more of the work.
    std::atomic<int> next{0}, failures{0};
    const double cpuBefore = cpuSeconds(serverPid);
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> clients;
    for (int c = 0; c < 32; ++c)
        clients.emplace_back([&] {
            // Each thread has its own client, so 32 requests can be under way at the same time.
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(120, 0);
            const QUrl site(QStringLiteral("http://127.0.0.1"));
            for (int i = next++; i < count; i = next++) {
                const QString name = QStringLiteral("U%1.jpg").arg(i, 9, 10, QLatin1Char('0'));
                const QUrl announce =
                    online::announceUrl(site, name, QStringLiteral("Маша"), QStringLiteral("5"));
                // Only the path and query are sent, as the client already knows host and port;
                // that is why `site` above can do without a port. Full encoding turns the Cyrillic
                // name into percent escapes.
                const httplib::Result a = client.Get(
                    announce
                        .toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded)
                        .toStdString()
                        .c_str());
                const online::MultipartForm form = online::uploadForm(name, jpeg);
                const httplib::Result u =
                    client.Post("/get_image.php", form.body.constData(), size_t(form.body.size()),
                                form.contentType.toStdString());
                // An upload counts as failed once, whether the announcement, the picture or both
                // went wrong.
                if (!a || a->status != 200 || !u || u->status != 200)
                    ++failures;
            }
        });
    // The threads use this function's locals by reference, so all must be joined before the
    // results are read and the function returns.
    for (std::thread& t : clients)
        t.join();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return {count / seconds, (cpuSeconds(serverPid) - cpuBefore) * 1000.0 / count, failures.load()};
}

// The re-encode alone (decode, encode, small copy): CPU milliseconds per picture, on one thread.
double reencodeCpuMs(const QByteArray& jpeg, int repeat) {
    // This clock counts the calling thread only, so waiting and other threads' work do not show.
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    for (int i = 0; i < repeat; ++i)
        site::PictureMaker::fromJpeg(jpeg);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    // The nanosecond part may be negative, and the sum still comes out right: from 1.9 s to 2.1 s
    // is 1000 - 800 = 200 ms.
    return ((end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6) / repeat;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The web site's speed on this machine."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("works"), QStringLiteral("Gallery sizes, comma-separated."),
         QStringLiteral("list"), QStringLiteral("10000,100000")},
        {QStringLiteral("requests"), QStringLiteral("Timed /baby.php requests per case."),
         QStringLiteral("n"), QStringLiteral("2000")},
        {QStringLiteral("uploads"), QStringLiteral("Uploads per engine."), QStringLiteral("n"),
         QStringLiteral("600")},
        {QStringLiteral("engines"), QStringLiteral("sqlite,postgresql or one of them."),
         QStringLiteral("list"), QStringLiteral("sqlite,postgresql")},
    });
    parser.process(app);
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/raskraska-site");
    const int requests = parser.value(QStringLiteral("requests")).toInt();
    const int uploadCount = parser.value(QStringLiteral("uploads")).toInt();
    QTemporaryDir dir;
    const double loadBefore = loadAverage();

    const QByteArray jpeg = coloredPage();
    out << "Upload picture: 1280 x 800 JPEG at quality 60, " << jpeg.size() / 1024 << " KB; "
        << std::thread::hardware_concurrency() << " cores; load average at start " << loadBefore
        << "\n\n";
    out.flush();
    // Measured before any server is started, so nothing started here competes for the cores.
    const double reencodeMs = reencodeCpuMs(jpeg, 30);

    out << "| engine | works | /baby.php p50 ms | p99 ms | server CPU ms/request | static floor "
           "p50 ms | "
           "p99 ms | floor CPU ms/request |\n|---|---:|---:|---:|---:|---:|---:|---:|\n";
    // Upload rows are kept until the end, since the latency table is still being printed row by
    // row.
    QStringList uploadRows;
    for (const QString& engine : parser.value(QStringLiteral("engines")).split(QLatin1Char(','))) {
        // Any engine name other than "postgresql" takes the SQLite path.
        const bool postgres = engine == QLatin1String("postgresql");
        PostgresCluster* cluster = postgres ? PostgresCluster::shared() : nullptr;
        if (postgres && !cluster) {
            out << "| postgresql | - | cannot start: " << PostgresCluster::whyNot() << " |\n";
            continue;
        }
        int run = 0;
        // Call it once per server start: `run` also names the logs and the floor's folder. It
        // starts again at 0 for each engine, so the second engine writes over the first one's
        // logs, while the database files carry the engine's name.
        const auto freshDatabase = [&] {
            ++run;
            return postgres ? cluster->createDatabase()
                            : site::DatabaseAddress::parse(dir.filePath(
                                  QStringLiteral("%1-%2.sqlite").arg(engine).arg(run)));
        };
        const auto argument = [&](const site::DatabaseAddress& a) {
            return postgres ? cluster->url(a.name) : a.path;
        };
        // Port 0 lets the system pick a free port, so the server's own address line is the only
        // way to learn it.
        const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        for (const QString& size : parser.value(QStringLiteral("works")).split(QLatin1Char(','))) {
            const site::DatabaseAddress database = freshDatabase();
            fill(database, size.toInt());
            Server site;
            if (!site.start(program,
                            {QStringLiteral("--data"), dir.path(), QStringLiteral("--db"),
                             argument(database), QStringLiteral("--port"), QStringLiteral("0")},
                            listening, dir.filePath(QStringLiteral("site-%1.log").arg(run)))) {
                out << "| " << engine << " | " << size << " | the site did not start |\n";
                continue;
            }
            QByteArray page;
            const Latency ours =
                measure(site.port, "/baby.php", requests, site.process.processId(), &page);
            // The floor: the same bytes from a static file server.
            const QString floorDir = dir.filePath(QStringLiteral("floor-%1").arg(run));
            QDir().mkpath(floorDir);
            // Saved under the same name as the page, so both servers are asked for the same path.
            QFile saved(floorDir + QStringLiteral("/baby.php"));
            saved.open(QIODevice::WriteOnly);
            saved.write(page);
            saved.close();
            Server floor;
            Latency floorLatency;
            // Python's -u turns off output buffering; otherwise the line with the port could sit
            // in its buffer and never reach the log while it is awaited.
            if (floor.start(QStringLiteral("python3"),
                            {QStringLiteral("-u"), QStringLiteral("-m"),
                             QStringLiteral("http.server"), QStringLiteral("0"),
                             QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("--directory"), floorDir},
                            QRegularExpression(QStringLiteral("port (\\d+)")),
                            dir.filePath(QStringLiteral("floor-%1.log").arg(run))))
                floorLatency =
                    measure(floor.port, "/baby.php", requests, floor.process.processId());
            out << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                       .arg(engine, size)
                       .arg(ours.p50, 0, 'f', 2)
                       .arg(ours.p99, 0, 'f', 2)
                       .arg(ours.cpuPerRequest, 0, 'f', 2)
                       .arg(floorLatency.p50, 0, 'f', 2)
                       .arg(floorLatency.p99, 0, 'f', 2)
                       .arg(floorLatency.cpuPerRequest, 0, 'f', 2);
            out.flush();
        }
        // Uploads are measured on a new, empty database, apart from the filled galleries.
        const site::DatabaseAddress database = freshDatabase();
        {
            site::Store store(database);
            store.migrate();
        }
        Server site;
        if (!site.start(program,
                        {QStringLiteral("--data"), dir.path(), QStringLiteral("--db"),
                         argument(database), QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--uploads-per-hour"), QStringLiteral("10000000")},
                        listening, dir.filePath(QStringLiteral("site-%1.log").arg(run)))) {
            std::fprintf(stderr, "the site did not start: %s\n",
                         site.process.readAllStandardError().constData());
            continue;
        }
        const UploadRate rate = uploads(site.port, site.process.processId(), uploadCount, jpeg);
        uploadRows << QStringLiteral("| %1 | %2 | %3 | %4 | %5 % | %6 |")
                          .arg(engine)
                          .arg(rate.perSecond, 0, 'f', 1)
                          .arg(rate.cpuPerUpload, 0, 'f', 1)
                          .arg(reencodeMs, 0, 'f', 1)
                          .arg(100.0 * reencodeMs / rate.cpuPerUpload, 0, 'f', 0)
                          .arg(rate.failures);
    }
    out << "\n| engine | uploads/s (32 clients) | server CPU ms/upload | re-encode alone CPU ms | "
           "re-encode share of the server's CPU | failed |\n|---|---:|---:|---:|---:|---:|\n"
        << uploadRows.join(QLatin1Char('\n')) << "\n\nLoad average at the end: " << loadAverage()
        << "\n";
    return 0;
}
