// raskraska-site-bench: the web site under load on this machine, SQLite and PostgreSQL side by
// side, with 100,000 approved works. Prints Markdown tables:
//  - wrk at 1, 16 and 64 connections against /baby.php, its last page, a work's page and its
//    picture, beside nginx serving the very same bytes from files (the static floor): requests
//    a second, p50 and p99, and the CPU per request of the server and of wrk;
//  - uploads from 16 programs at once (announcement + upload of a 1280 x 800 JPEG at quality
//    60, as the program sends): p50, p99 and the worst, the server's CPU per upload, and the
//    memory 10,000 idle connections cost the site.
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
#include <QTcpServer>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Buffered: nothing reaches the terminal until a flush, so main flushes after the table's head and
// after each measured row of a run that takes minutes.
QTextStream out(stdout);

double loadAverage() {
    // A line such as "0.42 0.36 0.30 1/512 4242" gives 0.42, the one-minute average; -1 stands for
    // a file that could not be opened.
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

// User + system CPU seconds a process has used so far.
double cpuSeconds(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The program's name, field 2, is in parentheses and may itself hold blanks or a ')', so the
    // split starts after the last ')'. Index 0 is then field 3 (the state), index 11 is field 14
    // (user ticks) and index 12 is field 15 (system ticks).
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // At 100 ticks a second, 250 user and 50 system ticks give 3.0 s. All threads of the process
    // are counted but no other process: with PostgreSQL, the CPU of the database's own processes
    // is not in the site's figure.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}

// A child process that ends with this object. In main's loop nginx is declared after the site, so
// it is stopped first, and both are stopped before the next engine's turn.
struct Server {
    QProcess process;
    int port = 0;

    // Starts the program and polls its output until `ready` matches. The first group of `ready`
    // must capture the port, as the callers learn it from nowhere else. False means that it did
    // not start within 60 s or did not report in time.
    bool start(const QString& program, const QStringList& arguments,
               const QRegularExpression& ready, const QString& log) {
        // Files rather than pipes: nobody reads the output during a measurement, and a pipe that
        // filled up would block the server.
        process.setStandardOutputFile(log);
        process.setStandardErrorFile(log + QStringLiteral(".err"));
        process.start(program, arguments);
        if (!process.waitForStarted(60000))
            return false;
        // 6000 rounds of 20 ms sleep: about two minutes before giving up.
        for (int i = 0; i < 6000 && process.state() == QProcess::Running; ++i) {
            QFile file(log);
            file.open(QIODevice::ReadOnly);
            QFile errors(log + QStringLiteral(".err"));
            errors.open(QIODevice::ReadOnly);
            // Both files are read from their start in each round, so a line caught half written is
            // matched whole a round later.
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
    // SIGTERM first, with 30 s to finish in order; only then a kill. The last wait collects the
    // ended process before the QProcess member is destroyed.
    ~Server() {
        process.terminate();
        if (!process.waitForFinished(30000))
            process.kill();
        process.waitForFinished(5000);
    }
};

// A coloured page as the program sends it: JPEG at quality 60 of the drawing area.
QByteArray coloredPage() {
    QImage page(1280, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // A fixed seed draws the same ellipses in every run, so results of different runs are for the
    // same picture.
    QRandomGenerator random(7);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), 200, 240));
        painter.setPen(QPen(Qt::black, 3));
        painter.drawEllipse(random.bounded(1200), random.bounded(720), 40 + random.bounded(200),
                            40 + random.bounded(160));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 60);
    return bytes;
}

// N approved works, filled in large transactions (the site's own path takes one per work).
void fill(const site::DatabaseAddress& address, int works) {
    site::Store store(address);
    store.migrate();
    site::Connection& db = store.connection();
    // Every work shares one small picture: the gallery's page never reads picture bytes.
    QImage picture(QSize(320, 200), QImage::Format_RGB32);
    picture.fill(qRgb(250, 180, 40));
    const QByteArray small = site::PictureMaker::encodeJpeg(picture, 80);
    // A work's picture of the program's size, so its page's picture costs what a real one does.
    QImage full(QSize(1280, 800), QImage::Format_RGB32);
    full.fill(qRgb(40, 120, 230));
    const QByteArray large = site::PictureMaker::encodeJpeg(full, 85);
    // One statement inserts 200 rows: 5 bound values a work make 1000, 3 a picture make 600.
    // 100,000 works take 500 transactions of two statements each.
    constexpr int Batch = 200;
    QString worksSql = QStringLiteral("INSERT INTO works (kind, file_name, child, age, title, "
                                      "width, height, sent_at, approved_at, gallery_rank) "
                                      "VALUES ");
    QString picturesSql = QStringLiteral("INSERT INTO pictures (work_id, image, thumb) VALUES ");
    // The text is built once, a comma before every row but the first, and each batch only binds
    // new values. The order of the question marks must stay the order in which w and p are filled
    // below.
    for (int i = 0; i < Batch; ++i) {
        worksSql += QStringLiteral("%1(1, ?, ?, '5', '', 1280, 800, ?, ?, ?)").arg(i ? "," : "");
        picturesSql += QStringLiteral("%1(?, ?, ?)").arg(i ? "," : "");
    }
    const qint64 base = 1'700'000'000;
    for (int start = 0; start < works; start += Batch) {
        site::Transaction transaction(db);
        QVariantList w, p;
        for (int i = start; i < start + Batch; ++i) {
            // For i = 41 the name is B000000041.jpg, both times are base + 41 and the rank is 42.
            // Times and ranks grow together, so the last work is the newest, which main relies on
            // when it picks a work's page.
            w << QStringLiteral("B%1.jpg").arg(i, 9, 10, QLatin1Char('0'))
              << QStringLiteral("Ребенок%1 Фамилия").arg(i) << base + i << base + i << i + 1;
            // The work's id is assumed, not read back: i + 1 is right only in an empty database
            // whose ids count from 1 in the order of insertion.
            p << i + 1 << large << small;
        }
        db.run(worksSql, w);
        db.run(picturesSql, p);
        // Committed batch by batch, and all of it before the VACUUM below, which PostgreSQL
        // refuses inside a transaction.
        transaction.commit();
    }
    // The statistics a database that grew over time has (autovacuum would make them later, in
    // the middle of the measurement).
    db.exec(db.engine() == site::Engine::Postgres ? QStringLiteral("VACUUM ANALYZE")
                                                  : QStringLiteral("ANALYZE"));
}

// User + system CPU seconds of the children this process has waited for (wrk).
double childrenCpuSeconds() {
    rusage usage{};
    // Only children that have ended and been waited for are counted. The servers still running are
    // therefore left out, and the CPU of wrk shows up once its process has been collected.
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

qint64 residentKb(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // From "VmRSS:   51200 kB" the six characters of the label are cut, and the first word of the
    // rest is 51200.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

struct WrkRun {
    // Zero also stands for "not measured": a report without the figure, or nginx that did not
    // start.
    double perSecond = 0, p50 = 0, p99 = 0, serverCpuMs = 0, clientCpuMs = 0;
    qint64 errors = 0;
};

double milliseconds(const QString& value) {
    // "850.00us" gives 0.85, "3.10ms" stays 3.1 and "1.20s" gives 1200. Text without a match, such
    // as the empty string of a missing line, gives 0.
    static const QRegularExpression number(QStringLiteral("([0-9.]+)(us|ms|s)"));
    const QRegularExpressionMatch m = number.match(value);
    const double v = m.captured(1).toDouble();
    return m.captured(2) == QLatin1String("us")  ? v / 1000
           : m.captured(2) == QLatin1String("s") ? v * 1000
                                                 : v;
}

// wrk against one address: requests a second, p50 and p99 of its latency, and the CPU of both
// sides per request.
WrkRun wrk(int port, const QString& path, int connections, int seconds, qint64 serverPid) {
    // Both counters only ever grow, so the run's share is the difference between here and the
    // reading after wrk has ended.
    const double serverBefore = cpuSeconds(serverPid), clientBefore = childrenCpuSeconds();
    QProcess process;
    // wrk refuses to run with fewer connections than threads: 1 connection gets one thread, 16 and
    // 64 get two.
    process.start(QStringLiteral("wrk"),
                  {QStringLiteral("-t%1").arg(std::min(connections, 2)),
                   QStringLiteral("-c%1").arg(connections), QStringLiteral("-d%1s").arg(seconds),
                   QStringLiteral("--timeout"), QStringLiteral("10s"), QStringLiteral("--latency"),
                   QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)});
    // A minute more than the run itself should take. This wait also collects the ended wrk,
    // without which childrenCpuSeconds below would not include it.
    process.waitForFinished(seconds * 1000 + 60000);
    const QString report = QString::fromUtf8(process.readAllStandardOutput());
    WrkRun run;
    // The first group of the pattern, or an empty string when the report has no such line; the
    // conversions below turn that into 0.
    const auto field = [&](const QString& pattern) {
        return QRegularExpression(pattern).match(report).captured(1);
    };
    run.perSecond = field(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).toDouble();
    // The line break and blanks in front tie the match to a line of the latency distribution, such
    // as "     50%  850.00us", and away from the percentages in the thread statistics.
    run.p50 = milliseconds(field(QStringLiteral("\\n\\s+50%\\s+(\\S+)")));
    run.p99 = milliseconds(field(QStringLiteral("\\n\\s+99%\\s+(\\S+)")));
    const double requests = field(QStringLiteral("(\\d+) requests in")).toDouble();
    // wrk prints these lines only when there is something to report, so a missing one counts as
    // none.
    run.errors = field(QStringLiteral("Non-2xx or 3xx responses: (\\d+)")).toLongLong() +
                 field(QStringLiteral("timeout (\\d+)")).toLongLong();
    // Without a single request there is nothing to divide by. Otherwise 2 s of server CPU over
    // 40,000 requests make 0.05 ms a request.
    if (requests > 0) {
        run.serverCpuMs = (cpuSeconds(serverPid) - serverBefore) * 1000 / requests;
        run.clientCpuMs = (childrenCpuSeconds() - clientBefore) * 1000 / requests;
    }
    return run;
}

// nginx serving files from a folder on a free port, one process (its CPU is one /proc entry).
bool startNginx(Server& nginx, const QString& root, const QString& folder) {
    // With no port given the system picks a free one. The probe has to close before nginx starts,
    // as nginx binds the same port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    QDir().mkpath(folder + QStringLiteral("/logs"));
    QFile config(folder + QStringLiteral("/nginx.conf"));
    config.open(QIODevice::WriteOnly);
    // "daemon off" keeps nginx in the very process started here, so processId() names the one that
    // serves. The temporary paths lie in the bench's folder, as the built-in ones may need rights
    // it does not have. Each arg() replaces all places with its number, so the folder goes into
    // every %1 at once.
    config.write(QStringLiteral(
                     "daemon off; master_process off; worker_processes 1; pid %1/nginx.pid;\n"
                     "error_log %1/logs/error.log notice;\nevents { worker_connections 4096; }\n"
                     "http { access_log off; sendfile on; tcp_nopush on; keepalive_requests 100;\n"
                     "  types { text/html php html; image/jpeg jpg; }\n"
                     "  client_body_temp_path %1/body; proxy_temp_path %1/proxy;\n"
                     "  fastcgi_temp_path %1/fastcgi; uwsgi_temp_path %1/uwsgi;\n"
                     "  scgi_temp_path %1/scgi;\n"
                     "  server { listen 127.0.0.1:%2; root %3; } }\n")
                     .arg(folder)
                     .arg(port)
                     .arg(root)
                     .toUtf8());
    config.close();
    // Set by hand because Server::start is not used: the port is known beforehand, and readiness
    // is asked over HTTP instead of read from a log.
    nginx.port = port;
    nginx.process.setStandardOutputFile(folder + QStringLiteral("/out.log"));
    nginx.process.setStandardErrorFile(folder + QStringLiteral("/err.log"));
    nginx.process.start(QStringLiteral("/usr/sbin/nginx"),
                        {QStringLiteral("-p"), folder, QStringLiteral("-c"),
                         folder + QStringLiteral("/nginx.conf")});
    if (!nginx.process.waitForStarted(30000))
        return false;
    // At least 10 s of tries. Any HTTP answer ends the wait, an error status too, since the result
    // only tells whether a response came.
    for (int i = 0; i < 500; ++i) {
        httplib::Client client("127.0.0.1", port);
        if (client.Get("/baby.php"))
            return true;
        QThread::msleep(20);
    }
    return false;
}

struct UploadRun {
    // Times are in milliseconds; cpuPerUpload is the server's CPU, in milliseconds too.
    double p50 = 0, p99 = 0, worst = 0, announceP99 = 0, cpuPerUpload = 0, perSecond = 0;
    int failures = 0;
};

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Of 1600 values, 0.5 takes index 800 and 0.99 index 1584. A share of 1.0 would give 1600, one
    // past the end, and is held at 1599, the largest: this is how uploads() gets its worst time.
    return values[std::min(values.size() - 1, size_t(double(values.size()) * share))];
}

// `clients` programs sending at once, each an announcement and an upload after another.
UploadRun uploads(int port, qint64 serverPid, int clients, int count, const QByteArray& jpeg) {
    // The threads draw upload numbers from one counter, so each number below `count` is sent once,
    // and a client held up by a slow answer simply takes fewer.
    std::atomic<int> next{0}, failures{0};
    std::mutex mutex;
    std::vector<double> upload, announce;
    const double cpuBefore = cpuSeconds(serverPid);
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            // One client per thread; a shared one would send the requests one after another
            // instead of at once.
            httplib::Client client("127.0.0.1", port);
            // Two minutes, so that a slow answer is measured as slow rather than counted as
            // failed.
            client.set_read_timeout(120, 0);
            const QUrl site(QStringLiteral("http://127.0.0.1"));
            for (int i = next++; i < count; i = next++) {
                const QString name = QStringLiteral("U%1.jpg").arg(i, 9, 10, QLatin1Char('0'));
                const QUrl url =
                    online::announceUrl(site, name, QStringLiteral("Маша"), QStringLiteral("5"));
                const auto t0 = std::chrono::steady_clock::now();
                // httplib wants only path and query, as the client already has the host. They go
                // fully encoded because the child's name is Cyrillic.
                const httplib::Result a = client.Get(
                    url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded)
                        .toStdString()
                        .c_str());
                const auto t1 = std::chrono::steady_clock::now();
                // Built after t1, so putting the form together is part of the upload's time.
                const online::MultipartForm form = online::uploadForm(name, jpeg);
                const httplib::Result u =
                    client.Post("/get_image.php", form.body.constData(), size_t(form.body.size()),
                                form.contentType.toStdString());
                const auto t2 = std::chrono::steady_clock::now();
                if (!a || a->status != 200 || !u || u->status != 200) {
                    // Reading and raising the counter is one atomic step, so exactly one thread
                    // prints, however many fail together. A status of -1 means that no response
                    // came at all.
                    if (failures++ == 0)
                        std::fprintf(stderr, "the first failed upload: %d %d %s\n",
                                     a ? a->status : -1, u ? u->status : -1,
                                     u   ? u->body.c_str()
                                     : a ? a->body.c_str()
                                         : "");
                }
                // The vectors are shared by all clients. The times of failed pairs go in as well,
                // so the percentiles have to be read beside the count of failures.
                std::lock_guard lock(mutex);
                announce.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                upload.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
            }
        });
    // After the joins the vectors can be read without the lock, and the clock below covers the
    // last upload too.
    for (std::thread& t : threads)
        t.join();
    UploadRun run;
    run.perSecond = count / (double(timer.nsecsElapsed()) / 1e9);
    // The announcement's CPU is included, as one upload here means the pair: 40 s over 1600 pairs
    // make 25 ms.
    run.cpuPerUpload = (cpuSeconds(serverPid) - cpuBefore) * 1000.0 / count;
    run.p50 = percentile(upload, 0.5);
    run.p99 = percentile(upload, 0.99);
    run.worst = percentile(upload, 1.0);
    run.announceP99 = percentile(announce, 0.99);
    run.failures = failures.load();
    return run;
}

// The site's resident memory with `count` connections open and idle, beside none.
std::pair<qint64, qint64> idleConnectionsKb(int port, qint64 pid, int count) {
    const qint64 before = residentKb(pid);
    std::vector<int> sockets;
    // The connections stay open and send nothing. The first one that fails ends the loop, and the
    // figure then stands for fewer than `count`.
    for (int i = 0; i < count; ++i) {
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(sock);
            break;
        }
        sockets.push_back(sock);
    }
    QThread::msleep(500); // the server accepts what the kernel queued
    // Read while the sockets are still open; after closing them the site could already have given
    // memory back.
    const qint64 after = residentKb(pid);
    for (const int sock : sockets)
        ::close(sock);
    return {before, after};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The web site's speed on this machine."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("works"), QStringLiteral("Works in the gallery."), QStringLiteral("n"),
         QStringLiteral("100000")},
        {QStringLiteral("seconds"), QStringLiteral("Seconds of each wrk run."), QStringLiteral("n"),
         QStringLiteral("5")},
        {QStringLiteral("uploads"), QStringLiteral("Uploads per engine."), QStringLiteral("n"),
         QStringLiteral("1600")},
        {QStringLiteral("idle"), QStringLiteral("Idle connections for the memory figure."),
         QStringLiteral("n"), QStringLiteral("10000")},
        {QStringLiteral("engines"), QStringLiteral("sqlite,postgresql or one of them."),
         QStringLiteral("list"), QStringLiteral("sqlite,postgresql")},
        {QStringLiteral("parts"), QStringLiteral("pages,idle,uploads or some of them."),
         QStringLiteral("list"), QStringLiteral("pages,idle,uploads")},
    });
    parser.process(app);
    rlimit limit{};
    // Thousands of idle connections need a descriptor each, here and in the site. The soft limit
    // is raised to the hard one before any server starts, because child processes inherit it.
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/raskraska-site");
    const int works = parser.value(QStringLiteral("works")).toInt();
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    const int uploadCount = parser.value(QStringLiteral("uploads")).toInt();
    QTemporaryDir dir;
    // Made once, so both engines receive the same bytes.
    const QByteArray jpeg = coloredPage();
    out << "Upload picture: 1280 x 800 JPEG at quality 60, " << jpeg.size() / 1024 << " KB; "
        << works << " works; " << std::thread::hardware_concurrency()
        << " cores; load average at start " << loadAverage() << "\n\n";
    out << "| engine | page | connections | site req/s | p50 ms | p99 ms | site CPU ms/req | "
           "wrk CPU ms/req | nginx req/s | p50 ms | p99 ms | nginx CPU ms/req | wrk CPU ms/req "
           "| errors |\n|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    out.flush();
    // Rows of the second table, kept until the end: printed as they come, they would land in the
    // middle of the first one.
    QStringList otherRows;
    // The slash after the digits matters: the log is read while it is being written, and without
    // the slash a port written only in part could match.
    const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
    for (const QString& engine : parser.value(QStringLiteral("engines")).split(QLatin1Char(','))) {
        const bool postgres = engine == QLatin1String("postgresql");
        // Null when no cluster can be started; the engine then gets a row with the reason, and the
        // others are still measured.
        PostgresCluster* cluster = postgres ? PostgresCluster::shared() : nullptr;
        if (postgres && !cluster) {
            out << "| postgresql | cannot start: " << PostgresCluster::whyNot() << " |\n";
            continue;
        }
        const site::DatabaseAddress database =
            postgres
                ? cluster->createDatabase()
                : site::DatabaseAddress::parse(dir.filePath(engine + QStringLiteral(".sqlite")));
        const QString argument = postgres ? cluster->url(database.name) : database.path;
        // Filled before the site starts, so none of this work is in the site's CPU.
        fill(database, works);
        Server site;
        // Port 0 leaves the choice to the system, and `listening` finds it in the log. The two
        // limits are set far above what the bench sends, as all its traffic comes from the one
        // address 127.0.0.1.
        if (!site.start(program,
                        {QStringLiteral("--data"), dir.path(), QStringLiteral("--db"), argument,
                         QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--uploads-per-hour"), QStringLiteral("10000000"),
                         QStringLiteral("--connections-per-address"), QStringLiteral("100000")},
                        listening, dir.filePath(engine + QStringLiteral("-site.log")))) {
            out << "| " << engine << " | the site did not start |\n";
            continue;
        }
        const qint64 pid = site.process.processId();
        // Rounded up at 24 works a page: 100,000 works give 4167, the last page holding the
        // remaining 16.
        const int lastPage = (works + 23) / 24;
        const int newest = works; // ids are 1..works, the newest approved last
        // Each address of the site with the name its answer is saved under. nginx ignores the
        // query when it looks for a file, so the addresses that differ only there need names of
        // their own.
        const QList<std::pair<QString, QString>> pages = {
            {QStringLiteral("/baby.php"), QStringLiteral("/baby.php")},
            {QStringLiteral("/baby.php?page=%1").arg(lastPage), QStringLiteral("/last.php")},
            {QStringLiteral("/baby.php?id=%1").arg(newest), QStringLiteral("/work.php")},
            {QStringLiteral("/img/%1.jpg").arg(newest), QStringLiteral("/work.jpg")},
        };
        // The floor: nginx serving the very bytes the site answered.
        const QString root = dir.filePath(engine + QStringLiteral("-root"));
        QDir().mkpath(root);
        httplib::Client client("127.0.0.1", site.port);
        // Has to come before startNginx, which asks for one of these files to see whether nginx is
        // up.
        for (const auto& [path, file] : pages) {
            QFile saved(root + file);
            saved.open(QIODevice::WriteOnly);
            saved.write(QByteArray::fromStdString(client.Get(path.toStdString().c_str())->body));
        }
        Server nginx;
        const bool floor = startNginx(nginx, root, dir.filePath(engine + QStringLiteral("-nginx")));
        const QStringList parts = parser.value(QStringLiteral("parts")).split(QLatin1Char(','));
        // Four pages, three connection counts and two servers at 5 s each: about two minutes per
        // engine.
        for (const auto& [path, file] : pages)
            for (const int connections : {1, 16, 64}) {
                if (!parts.contains(QStringLiteral("pages")))
                    break;
                const WrkRun ours = wrk(site.port, path, connections, seconds, pid);
                // The two servers are loaded in turn, never together, so neither takes CPU from
                // the other's run.
                const WrkRun theirs =
                    floor ? wrk(nginx.port, file, connections, seconds, nginx.process.processId())
                          : WrkRun();
                out << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 ")
                           .arg(engine, path.startsWith(QLatin1String("/baby.php?page"))
                                            ? QStringLiteral("last page")
                                            : path)
                           .arg(connections)
                           .arg(ours.perSecond, 0, 'f', 0)
                           .arg(ours.p50, 0, 'f', 2)
                           .arg(ours.p99, 0, 'f', 2)
                           .arg(ours.serverCpuMs, 0, 'f', 3)
                           .arg(ours.clientCpuMs, 0, 'f', 3)
                           .arg(theirs.perSecond, 0, 'f', 0)
                    << QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                           .arg(theirs.p50, 0, 'f', 2)
                           .arg(theirs.p99, 0, 'f', 2)
                           .arg(theirs.serverCpuMs, 0, 'f', 3)
                           .arg(theirs.clientCpuMs, 0, 'f', 3)
                           .arg(ours.errors + theirs.errors);
                out.flush();
            }
        // Done before the uploads, so memory the site takes for those is in neither reading. When
        // not asked for, both are 0 and the table shows 0.0 MB.
        const auto [idleBefore, idleAfter] =
            parts.contains(QStringLiteral("idle"))
                ? idleConnectionsKb(site.port, pid, parser.value(QStringLiteral("idle")).toInt())
                : std::pair<qint64, qint64>{0, 0};
        if (!parts.contains(QStringLiteral("uploads")))
            continue;
        const UploadRun run = uploads(site.port, pid, 16, uploadCount, jpeg);
        // The last column is the growth in KB turned into MB: 20,480 KB more with the connections
        // open prints as 20.0 MB for all of them together.
        otherRows << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 MB |")
                         .arg(engine)
                         .arg(run.perSecond, 0, 'f', 1)
                         .arg(run.p50, 0, 'f', 1)
                         .arg(run.p99, 0, 'f', 1)
                         .arg(run.worst, 0, 'f', 1)
                         .arg(run.announceP99, 0, 'f', 1)
                         .arg(run.cpuPerUpload, 0, 'f', 1)
                         .arg(run.failures)
                         .arg(double(idleAfter - idleBefore) / 1024, 0, 'f', 1);
    }
    // The head names the number of idle connections asked for, not the number that could be
    // opened.
    out << "\n| engine | uploads/s (16 clients) | upload p50 ms | p99 ms | worst ms | "
           "announcement p99 ms | site CPU ms/upload | failed | memory of "
        << parser.value(QStringLiteral("idle"))
        << " idle connections |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n"
        << otherRows.join(QLatin1Char('\n')) << "\n\nLoad average at the end: " << loadAverage()
        << "\n";
    return 0;
}
