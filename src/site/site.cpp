#include "site/site.h"

#include "site/admin_area.h"
#include "site/family_pages.h"
#include "site/family_views.h"
#include "site/http_util.h"
#include "site/program_requests.h"
#include "site/worker_pool.h"

#include <QDateTime>
#include <cstdio>
#include <mutex>

namespace site {

namespace {

ConnectionLimits limitsOf(const SiteOptions& options) {
    ConnectionLimits limits;
    limits.slowClientSeconds = options.slowClientSeconds;
    // The largest request is an 8 MB picture with its form around it.
    limits.maxRequestBytes = 8 * 1024 * 1024 + 64 * 1024;
    return limits;
}

bool isUploadPath(const std::string& path) {
    return path == "/write_image.php" || path == "/get_image.php";
}

// What a refusal that httplib made itself (a request it could not read) tells the client.
QString statusText(int status) {
    switch (status) {
    case 400:
        return QStringLiteral("Запрос оборван или поврежден");
    case 404:
        return QStringLiteral("Такой страницы нет");
    case 405:
        return QStringLiteral("Так этот адрес не открывают");
    case 413:
        return QStringLiteral("Запрос слишком большой: рисунок должен быть не больше 8 МБ");
    case 414:
        return QStringLiteral("Адрес слишком длинный");
    default:
        return QStringLiteral("Ошибка %1").arg(status);
    }
}

} // namespace

Site::Site(SiteOptions options)
    : m_context(std::move(options))
    , m_server(limitsOf(m_context.options())) {
    const SiteOptions& o = m_context.options();
    const DatabaseAddress database = o.database;
    const int threads = o.threads;
    m_server.new_task_queue = [database, threads] { return new WorkerPool(threads, database); };
    m_server.set_keep_alive_max_count(100);
    m_server.set_default_headers({
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "same-origin"},
        // No script runs on any page; images, styles and forms only from the site itself.
        {"Content-Security-Policy",
         "default-src 'none'; img-src 'self'; style-src 'self'; form-action 'self'; "
         "frame-ancestors 'none'; base-uri 'none'"},
    });
    program::route(m_server, m_context);
    family::route(m_server, m_context);
    admin::route(m_server, m_context);

    m_server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty() || res.has_header("Content-Length"))
            return;
        if (res.status == 404 && !isUploadPath(req.path))
            return http::html(res, 404,
                              family::messagePage(QStringLiteral("Такой страницы нет"),
                                                  html::Markup::literal("Загляните на <a href="
                                                                        "\"./\">главную "
                                                                        "страницу</a>.")));
        http::text(res, res.status, statusText(res.status));
    });
    m_server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            QString detail;
            bool database = false;
            try {
                std::rethrow_exception(error);
            } catch (const StoreError& e) {
                database = true;
                detail = e.text() + QStringLiteral(": ") + e.detail();
            } catch (const std::exception& e) {
                detail = QString::fromLocal8Bit(e.what());
            } catch (...) {
                detail = QStringLiteral("?");
            }
            std::fprintf(stderr, "raskraska-site: %s\n", detail.toUtf8().constData());
            http::text(res, database ? 503 : 500,
                       database ? QStringLiteral("Сайт сейчас не может сохранить или прочитать "
                                                 "работы, попробуйте позже")
                                : QStringLiteral("Ошибка на сайте"));
        });
    m_server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        const double ms = std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - HttpServer::requestStart())
                              .count();
        const std::string line = logLine(req, res, m_context.clientAddress(req), ms);
        static std::mutex output;
        std::lock_guard lock(output);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    });
}

Site::~Site() {
    stop();
}

std::string Site::logLine(const httplib::Request& req, const httplib::Response& res,
                          const QString& client, double milliseconds) {
    // Queries are kept only where they hold page numbers; an upload's holds the child's name.
    const bool keepQuery = req.path == "/baby.php" || req.path == "/admin";
    std::string target = keepQuery ? req.target : req.path;
    for (char& c : target)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7f)
            c = '?'; // no line of the log can be forged
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.1fms", milliseconds);
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString() + ' ' +
           client.toStdString() + " \"" + req.method + ' ' + target + "\" " +
           std::to_string(res.status) + ' ' + std::to_string(res.body.size()) + ' ' + timing + '\n';
}

int Site::bind() {
    const SiteOptions& o = m_context.options();
    return m_server.bindListening(o.listen.toStdString(), o.port);
}

bool Site::run() {
    return m_server.listen_after_bind();
}

void Site::stop() {
    if (m_server.is_running())
        m_server.stop();
}

} // namespace site
