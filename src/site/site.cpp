/*
 * Joins the HTTP server, the worker pool, the router and the shared context into one running site.
 * The server hands its jobs to the pool through the hooks, and a job comes back to serve() on a
 * worker thread, which works out the group, finds the handler and runs it. Whatever a handler
 * throws ends in serve() as a plain 503 or 500 answer, with the detail on stderr only. Refusals
 * with no body of their own get their text from one function, whether they come from a handler or
 * from the server. bind() has to succeed before run() is called.
 */
#include "site/site.h"

#include "site/admin_area.h"
#include "site/family_pages.h"
#include "site/family_views.h"
#include "site/http_util.h"
#include "site/program_requests.h"
#include "site/scoped_path.h"
#include "site/store.h"
#include "site/worker_pool.h"

#include <QDateTime>
#include <cstdio>
#include <mutex>

namespace site {

namespace {

ConnectionLimits limitsOf(const SiteOptions& options) {
    ConnectionLimits limits;
    limits.slowClientSeconds = options.slowClientSeconds;
    limits.connections = options.connections;
    limits.connectionsPerAddress = options.connectionsPerAddress;
    return limits;
}

// The program's requests, at the root or in a group: their refusals are the program's plain text.
bool isUploadPath(std::string_view path) {
    // Compares the path inside the group, so "/g/k7m2qa9x/get_image.php" counts just as
    // "/get_image.php" does.
    const std::string_view rest = ScopedPath::of(path).rest;
    return rest == "/write_image.php" || rest == "/get_image.php";
}

// What a refusal tells the client when the handler said nothing (or the server refused a request
// it could not read).
QString statusText(int status) {
    switch (status) {
    case 400:
        return QStringLiteral("Запрос оборван или поврежден");
    case 404:
        return QStringLiteral("Такой страницы нет");
    case 405:
        return QStringLiteral("Так этот адрес не открывают");
    case 408:
        return QStringLiteral("Запрос шел слишком долго");
    case 413:
        return QStringLiteral("Запрос слишком большой: рисунок должен быть не больше 8 МБ");
    case 414:
        return QStringLiteral("Адрес слишком длинный");
    case 416:
        return QStringLiteral("Такой части файла нет");
    case 431:
        return QStringLiteral("Заголовки запроса слишком длинные");
    case 501:
        return QStringLiteral("Такое кодирование запроса сайт не понимает");
    case 503:
        return QStringLiteral("Сайт сейчас занят, попробуйте через минуту");
    default:
        return QStringLiteral("Ошибка %1").arg(status);
    }
}

// The error page of a refusal whose handler left the body empty.
void fillRefusal(const httplib::Request& req, httplib::Response& res) {
    // A streamed answer has an empty body but a content provider; without the second test its
    // content would be replaced by an error text.
    if (!res.body.empty() || res.content_provider_)
        return;
    // The link "./" is relative: from "/g/CODE/nothing" it leads to "/g/CODE/", the group's own
    // front page, and from "/nothing" to the root.
    if (res.status == 404 && !isUploadPath(req.path))
        return http::html(res, 404,
                          family::messagePage(QStringLiteral("Такой страницы нет"),
                                              html::Markup::literal("Загляните на <a href="
                                                                    "\"./\">главную "
                                                                    "страницу</a>.")));
    http::text(res, res.status, statusText(res.status));
}

} // namespace

// The members are built in the order of their declaration, so the context comes first and the rest
// may read its options. hooks() runs before m_pool exists; that works because the hooks merely
// capture this and are called once requests arrive. Only a SQLite database gets a reserve file,
// named after it with ".reserve" added; any other engine gives an empty path.
Site::Site(SiteOptions options)
    : m_context(std::move(options))
    , m_reserve(m_context.options().database.engine == Engine::Sqlite
                    ? m_context.options().database.path + QStringLiteral(".reserve")
                    : QString())
    , m_server(limitsOf(m_context.options()), hooks())
    , m_pool(m_context.options().threads, m_context.options().database) {
    program::route(m_router, m_context);
    family::route(m_router, m_context);
    admin::route(m_router, m_context);
}

HttpServer::Hooks Site::hooks() {
    HttpServer::Hooks h;
    h.post = [this](std::function<void()> job) { m_pool.enqueue(std::move(job)); };
    h.serve = [this](httplib::Request& req, httplib::Response& res) { serve(req, res); };
    h.refusal = fillRefusal;
    h.log = [this](const httplib::Request& req, const httplib::Response& res, double ms) {
        const std::string line = logLine(req, res, m_context.clientAddress(req), ms);
        // Requests end on several threads, so one lock shared by every caller keeps their lines
        // whole. The line is built before the lock is taken, and the flush makes it visible at
        // once even when stdout is a file or a pipe.
        static std::mutex output;
        std::lock_guard lock(output);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    };
    h.isUpload = carriesPicture;
    h.unlimited = [this](const std::string& peer) {
        return m_context.options().trustedProxies.contains(QString::fromStdString(peer));
    };
    // Sent as defaults with the site's answers. The policy forbids everything and then allows back
    // what the pages use, so a page that needs a new kind of source needs a change here too.
    h.defaultHeaders = {
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "same-origin"},
        // No script runs on any page; images, styles and forms only from the site itself.
        {"Content-Security-Policy",
         "default-src 'none'; img-src 'self'; style-src 'self'; form-action 'self'; "
         "frame-ancestors 'none'; base-uri 'none'"},
    };
    return h;
}

// Two try blocks, one in the other: the inner one gives a request stopped by a full disk a second
// run, the outer one turns every failure into an answer. A throw from the second run, or the
// rethrow, leaves the inner block and lands in the outer handlers.
void Site::serve(httplib::Request& req, httplib::Response& res) {
    QString detail;
    bool database = false;
    try {
        // Under a group's address the same routes serve that group.
        const ScopedPath scoped = ScopedPath::of(req.path);
        Group group = m_context.siteItself();
        if (scoped.inGroup()) {
            const std::optional<Group> found =
                m_context.store().group(QString::fromUtf8(scoped.code.data(), scoped.code.size()));
            if (!found) {
                res.status = 404;
                return fillRefusal(req, res);
            }
            // The target is relative to "/g/", so "/g/k7m2qa9x" goes to "/g/k7m2qa9x/". Without
            // the closing slash the relative links of the page would resolve against "/g/" and
            // lose the code.
            if (scoped.rest.empty()) // "/g/CODE", as a program's site address names it
                return res.set_redirect(std::string(scoped.code) + "/", 301);
            group = *found;
        }
        // The router sees the path inside the group, while req.path keeps the full one; that is
        // why the full-disk retry below, which tests req.path, is for the root's "/admin" and not
        // for a path under a group.
        const std::string path(scoped.rest);
        const Handler* handler = m_router.find(req, path, scoped.inGroup());
        if (!handler) {
            res.status = 404;
            return fillRefusal(req, res);
        }
        try {
            (*handler)(req, res, group);
        } catch (const StoreError& e) {
            // A full disk: once, for the admin, the reserve makes room and the request runs
            // again, so the admin can log in and delete works to make more.
            if (!e.diskFull() || req.path.rfind("/admin", 0) != 0 || !m_reserve.release())
                throw;
            std::fprintf(stderr, "raskraska-site: диск заполнен, запас места отдан\n");
            // The first run may have set headers or part of a body before it failed, so the second
            // starts from an empty response.
            res = httplib::Response();
            (*handler)(req, res, group);
        }
        if (res.status >= 400)
            fillRefusal(req, res);
        return;
    } catch (const StoreError& e) {
        database = true;
        detail = e.text() + QStringLiteral(": ") + e.detail();
    } catch (const std::exception& e) {
        detail = QString::fromLocal8Bit(e.what());
    } catch (...) {
        detail = QStringLiteral("?");
    }
    std::fprintf(stderr, "raskraska-site: %s\n", detail.toUtf8().constData());
    // Drops whatever the handler had already written, so that half a page or its headers do not go
    // out with the error text.
    res = httplib::Response();
    http::text(res, database ? 503 : 500,
               database ? QStringLiteral("Сайт сейчас не может сохранить или прочитать "
                                         "работы, попробуйте позже")
                        : QStringLiteral("Ошибка на сайте"));
}

Site::~Site() {
    stop();
}

std::string Site::logLine(const httplib::Request& req, const httplib::Response& res,
                          const QString& client, double milliseconds) {
    // Queries are kept only where they hold page numbers; an upload's holds the child's name.
    const std::string_view rest = ScopedPath::of(req.path).rest;
    // "/baby.php" keeps its query in a group as well as at the root, "/admin" at the root alone.
    // Any new page that should keep its query has to be named here.
    const bool keepQuery = rest == "/baby.php" || req.path == "/admin";
    std::string target = keepQuery ? req.target : req.path;
    // The cast matters where char is signed: bytes from 0x80 up would be negative, and so below
    // 0x20, and every non-Latin letter would become "?".
    for (char& c : target)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7f)
            c = '?'; // no line of the log can be forged
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.1fms", milliseconds);
    // The size is that of the body held in memory, so a streamed answer is logged with 0 bytes.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString() + ' ' +
           client.toStdString() + " \"" + req.method + ' ' + target + "\" " +
           std::to_string(res.status) + ' ' + std::to_string(res.body.size()) + ' ' + timing + '\n';
}

int Site::bind(QString* problem) {
    const SiteOptions& o = m_context.options();
    return m_server.bind(o.listen.toStdString(), o.port, o.reusePort, problem);
}

void Site::run() {
    m_server.run();
}

void Site::stop() {
    m_server.stop();
}

} // namespace site
