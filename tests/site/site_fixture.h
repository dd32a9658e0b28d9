#pragma once
// The real raskraska-site for the tests: started as its own process on 127.0.0.1 (any free
// port) with a database of the test's, and plain HTTP clients that talk to it as a browser or the
// program would (cookies, forms, the admin's login).
#include "online/upload_request.h"
#include "postgres_cluster.h"
#include "site/store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <httplib.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

inline QString siteProgram() {
    return QStringLiteral(RASKRASKA_BIN_DIR "/raskraska-site");
}

// The database of a test: an SQLite file in the folder, or a fresh database of the shared
// PostgreSQL cluster.
struct TestDatabase {
    QString argument; // for --db
    site::DatabaseAddress address;

    static std::optional<TestDatabase> make(const QString& engine, const QTemporaryDir& dir,
                                            QString* whyNot = nullptr) {
        if (engine == QLatin1String("sqlite")) {
            const QString path = dir.filePath(QStringLiteral("site.sqlite"));
            return TestDatabase{path, site::DatabaseAddress::parse(path)};
        }
        PostgresCluster* cluster = PostgresCluster::shared();
        if (!cluster) {
            if (whyNot)
                *whyNot = PostgresCluster::whyNot();
            return std::nullopt;
        }
        const site::DatabaseAddress address = cluster->createDatabase();
        return TestDatabase{cluster->url(address.name), address};
    }
};

// The rows of a test that runs on both engines (its column "engine").
inline void addEngineRows() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

class SiteProcess {
public:
    explicit SiteProcess(const QTemporaryDir& dir, const QString& database,
                         const QStringList& extra = {})
        : m_log(dir.filePath(QStringLiteral("site-%1.log").arg(++counter()))) {
        m_arguments = QStringList{QStringLiteral("--data"),   dir.path(),
                                  QStringLiteral("--db"),     database,
                                  QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                  QStringLiteral("--port"),   QStringLiteral("0")} +
                      extra;
    }
    ~SiteProcess() { stop(); }

    // A site started with exactly these arguments (its log in the folder).
    static std::unique_ptr<SiteProcess> exactly(const QTemporaryDir& dir, QStringList arguments) {
        auto site = std::make_unique<SiteProcess>(dir, QString());
        site->m_arguments = std::move(arguments);
        return site;
    }

    // Sets the admin's password the way the site's owner does (the password on standard input).
    static bool setPassword(const QTemporaryDir& dir, const QString& database,
                            const QByteArray& password) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(siteProgram(), {QStringLiteral("--data"), dir.path(), QStringLiteral("--db"),
                                      database, QStringLiteral("--set-password")});
        process.write(password + '\n');
        process.closeWriteChannel();
        return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    // Starts the site and waits until it says where it listens.
    bool start() {
        m_process = std::make_unique<QProcess>();
        // The log goes to a file: a pipe nobody reads during a long test would fill up and
        // stop the site.
        m_process->setStandardOutputFile(m_log, QIODevice::Append);
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->setStandardErrorFile(m_log + QStringLiteral(".err"), QIODevice::Append);
        const qsizetype logged = log().size();
        m_process->start(siteProgram(), m_arguments);
        if (!m_process->waitForStarted(60000))
            return false;
        static const QRegularExpression listening(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        QRegularExpressionMatch match;
        const bool up = QTest::qWaitFor(
            [&] {
                match = listening.match(QString::fromUtf8(log().mid(logged)));
                return match.hasMatch() || m_process->state() == QProcess::NotRunning;
            },
            120000);
        if (!up || !match.hasMatch())
            return false;
        m_port = match.captured(1).toInt();
        return true;
    }

    // SIGTERM, as systemd stops it; true when it ended by itself with status 0.
    bool stop() {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            return true;
        m_process->terminate();
        const bool ended = m_process->waitForFinished(60000);
        if (!ended)
            m_process->kill();
        m_process->waitForFinished(10000);
        return ended && m_process->exitStatus() == QProcess::NormalExit &&
               m_process->exitCode() == 0;
    }
    void kill() {
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(60000);
    }
    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }

    int port() const { return m_port; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    std::unique_ptr<httplib::Client> client() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", m_port);
        c->set_read_timeout(120, 0);
        c->set_write_timeout(120, 0);
        c->set_connection_timeout(30, 0);
        return c;
    }
    // Everything the site wrote to its standard output (the access log).
    QByteArray log() const {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray errors() const {
        QFile file(m_log + QStringLiteral(".err"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }

    QStringList m_arguments;
    QString m_log;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// A browser's view of /admin: its cookies, its form token, its forms.
class AdminBrowser {
public:
    explicit AdminBrowser(const SiteProcess& site, const std::string& forwardedFor = {})
        : m_client(site.client())
        , m_forwardedFor(forwardedFor) {}

    httplib::Result get(const std::string& path) {
        return remember(m_client->Get(path.c_str(), headers()));
    }
    httplib::Result post(const std::string& path, const httplib::Params& form) {
        return remember(m_client->Post(path.c_str(), headers(), form));
    }

    // The token of the forms on the page last shown.
    std::string formToken(const std::string& page) const {
        static const QRegularExpression token(
            QStringLiteral("name=\"csrf\" value=\"([0-9a-f]{64})\""));
        return token.match(QString::fromStdString(page)).captured(1).toStdString();
    }

    // The login form's status (303 on success); without a name, the administrator's.
    int login(const std::string& password, const std::string& name = {}) {
        const httplib::Result page = get("/admin");
        if (!page)
            return -1;
        httplib::Params form{
            {"action", "login"}, {"csrf", formToken(page->body)}, {"password", password}};
        if (!name.empty())
            form.emplace("login", name);
        const httplib::Result result = post("/admin", form);
        return result ? result->status : -1;
    }
    // Posts an action of the dashboard with the token of the dashboard: about works, or with
    // the fields given.
    int act(const std::string& action, qint64 id) { return act(action, QList<qint64>{id}); }
    int act(const std::string& action, const QList<qint64>& ids, httplib::Params fields = {}) {
        const httplib::Result page = get("/admin");
        if (!page)
            return -1;
        fields.emplace("action", action);
        fields.emplace("csrf", formToken(page->body));
        for (const qint64 id : ids)
            fields.emplace("id", std::to_string(id));
        const httplib::Result result = post("/admin", fields);
        lastLocation = result ? result->get_header_value("Location") : std::string();
        return result ? result->status : -1;
    }
    // Where the last action's answer sent the browser ("admin?show=waiting&...").
    std::string lastLocation;
    bool hasCookie(const std::string& name) const {
        const auto it = m_cookies.find(name);
        return it != m_cookies.end() && !it->second.empty();
    }
    std::map<std::string, std::string>& cookies() { return m_cookies; }

private:
    httplib::Headers headers() const {
        std::string cookie;
        for (const auto& [name, value] : m_cookies)
            if (!value.empty())
                cookie += (cookie.empty() ? "" : "; ") + name + '=' + value;
        httplib::Headers h;
        if (!cookie.empty())
            h.emplace("Cookie", cookie);
        if (!m_forwardedFor.empty())
            h.emplace("X-Forwarded-For", m_forwardedFor);
        return h;
    }
    httplib::Result remember(httplib::Result result) {
        if (!result)
            return result;
        for (size_t i = 0, n = result->get_header_value_count("Set-Cookie"); i < n; ++i) {
            const std::string header = result->get_header_value("Set-Cookie", i);
            const std::string pair = header.substr(0, header.find(';'));
            const size_t equals = pair.find('=');
            if (equals != std::string::npos)
                m_cookies[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
        return result;
    }

    std::unique_ptr<httplib::Client> m_client;
    std::string m_forwardedFor;
    std::map<std::string, std::string> m_cookies;
};

inline QImage filled(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// An image as the bytes of a file of that format.
inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A progressive JPEG of green with yellow stripes, as cameras and editors write them.
inline QByteArray progressiveJpeg(QSize size) {
    QImage image = filled(size, qRgb(30, 160, 90));
    for (int y = 0; y < size.height(); y += 7)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), size.width(), qRgb(250, 250, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// A JPEG as the program makes them: one colour, quality 60.
inline QByteArray jpegOf(QSize size, QRgb colour) {
    return encoded(filled(size, colour), "JPEG", 60);
}

// The program's two requests, built by its own code, sent by a plain client; to the site's
// root, or under the address a base names ("/g/k7m2qa9x").
struct ProgramClient {
    ProgramClient(httplib::Client& c, httplib::Headers headers = {}, QString under = {})
        : client(c)
        , extra(std::move(headers))
        , base(std::move(under)) {}

    httplib::Client& client;
    httplib::Headers extra;
    QString base;

    httplib::Result announce(const QString& fileName, const QString& child, const QString& age) {
        const QUrl url = online::announceUrl(QUrl(QStringLiteral("http://127.0.0.1") + base),
                                             fileName, child, age);
        return client.Get(
            url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded)
                .toStdString()
                .c_str(),
            extra);
    }
    httplib::Result upload(const QString& fileName, const QByteArray& jpeg) {
        const online::MultipartForm form = online::uploadForm(fileName, jpeg);
        return client.Post((base + QStringLiteral("/get_image.php")).toStdString(), extra,
                           form.body.constData(), size_t(form.body.size()),
                           form.contentType.toStdString());
    }
};

// A fresh upload name: ten letters or digits.
inline QString uploadName(int n) {
    return QStringLiteral("T%1.jpg").arg(n, 9, 10, QLatin1Char('0'));
}

// A socket connected to the site on 127.0.0.1 from a loopback address of the test's choosing
// (127.0.0.2 and so on are this machine too, and count as other clients); -1 when it fails.
inline int connectFrom(int port, const char* source = nullptr) {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (source) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &local.sin_addr);
        if (::bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(sock);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

// Reads what the site sends until it closes (or two minutes of silence).
inline QByteArray readAll(int sock) {
    QByteArray answer;
    char buffer[16384];
    for (;;) {
        pollfd pfd{sock, POLLIN, 0};
        if (::poll(&pfd, 1, 120000) <= 0)
            break;
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, n);
    }
    return answer;
}

// A socket to the site that sends raw bytes (all of them, from a thread, whatever the site does)
// and reads the answer until the site closes.
inline QByteArray rawExchange(int port, const QByteArray& request) {
    const int sock = connectFrom(port);
    if (sock < 0)
        return {};
    std::thread writer([&] {
        qsizetype sent = 0;
        while (sent < request.size()) {
            const ssize_t n = ::send(sock, request.constData() + sent,
                                     size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
    });
    const QByteArray answer = readAll(sock);
    ::shutdown(sock, SHUT_RDWR);
    writer.join();
    ::close(sock);
    return answer;
}

inline int statusOf(const QByteArray& answer) {
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : -1;
}
