#include "site/admin_area.h"

#include "site/admin_views.h"
#include "site/auth.h"
#include "site/family_pages.h"
#include "site/http_util.h"
#include "site/site_context.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>

namespace site::admin {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;

bool validVersion(const QString& version) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,4}(\\.[0-9]{1,4}){0,3}")));
    return pattern.match(version).hasMatch();
}

bool validDownload(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

// Who passed the gate: the secret of a live session.
struct Session {
    QByteArray token;
    QByteArray formToken() const { return auth::formToken(token); }
};

class Area : public std::enable_shared_from_this<Area> {
public:
    // What the gate guards: a page, a form that changes something, or a picture.
    enum class Guarded { Page, Form, Picture };
    using Handler = void (Area::*)(const Req&, Res&, const Session&);

    explicit Area(SiteContext& context)
        : m_context(context) {}

    // The one gate in front of every handler of the area: a live session, and for a form that
    // session's form token. A refusal answers in the way of what was asked for.
    std::function<void(const Req&, Res&)> behindGate(Guarded guarded, Handler handler) {
        return [self = shared_from_this(), guarded, handler](const Req& req, Res& res) {
            const QByteArray token = self->validSession(req);
            if (token.isEmpty())
                return self->refuseWithoutSession(guarded, req, res);
            const Session session{token};
            if (guarded == Guarded::Form && !self->formTokenMatches(req, session.formToken()))
                return self->showDashboard(req, res, 403, session,
                                           QStringLiteral("Форма устарела: ничего не изменено. "
                                                          "Попробуйте еще раз."));
            (self.get()->*handler)(req, res, session);
        };
    }

    void dashboard(const Req& req, Res& res, const Session& session) {
        showDashboard(req, res, 200, session, QString());
    }

    // The forms of the dashboard, by their action.
    void act(const Req& req, Res& res, const Session& session) {
        static const std::pair<const char*, Handler> actions[] = {
            {"approve", &Area::approve},     {"reject", &Area::remove}, {"delete", &Area::remove},
            {"version", &Area::saveVersion}, {"logout", &Area::logout},
        };
        const std::string action = req.get_param_value("action");
        for (const auto& [name, handler] : actions)
            if (action == name)
                return (this->*handler)(req, res, session);
        showDashboard(req, res, 400, session, QStringLiteral("Неизвестное действие."));
    }

    void picture(const Req& req, Res& res, const Session&) {
        const qint64 id = http::positiveNumber(req.matches[1]);
        Store& store = m_context.store();
        const std::optional<Work> work = store.work(id);
        const std::optional<QByteArray> bytes =
            work ? store.picture(id, req.matches[2].matched, true) : std::nullopt;
        if (!bytes)
            return http::text(res, 404, QStringLiteral("Такой картинки нет"));
        http::bytes(res, *bytes, work->kind == WorkKind::Drawing ? "image/png" : "image/jpeg",
                    http::cache::Never);
    }

    void login(const Req& req, Res& res) {
        // The login form's token must match its cookie: another site cannot post it.
        if (!formTokenMatches(req, http::cookie(req, LoginCookie)))
            return showLogin(req, res, 403,
                             QStringLiteral("Форма устарела. Введите пароль еще раз."));
        Store& store = m_context.store();
        const QString address = m_context.clientKey(req);
        const qint64 now = m_context.now();
        // Counted as wrong before it is checked, so parallel guesses cannot pass the limit.
        if (!store.admitLogin(address, now, now - LockSeconds, FailuresPerAddress, FailuresForAll))
            return showLogin(req, res, 429,
                             QStringLiteral("Слишком много неверных паролей с этого адреса. "
                                            "Вход с него закрыт на 15 минут."));
        const QString hash = store.setting(PasswordKey);
        const QByteArray password = QByteArray::fromStdString(req.get_param_value("password"));
        if (!auth::verifyPassword(hash, password))
            return showLogin(req, res, 403, QStringLiteral("Неверный пароль."));
        store.clearLoginFailures(address);
        const QByteArray token = auth::newToken();
        store.addSession(auth::tokenHash(token), now + SessionSeconds, now);
        const bool secure = m_context.viaHttps(req);
        res.set_header("Set-Cookie",
                       http::cookieHeader(SessionCookie, token, SessionSeconds, secure));
        res.set_header("Set-Cookie", http::cookieHeader(LoginCookie, "", 0, secure));
        res.set_redirect("admin", 303);
    }

private:
    void approve(const Req& req, Res& res, const Session&) {
        m_context.store().approve(http::positiveNumber(req.get_param_value("id")), m_context.now());
        res.set_redirect("admin", 303);
    }

    void remove(const Req& req, Res& res, const Session&) {
        m_context.store().remove(http::positiveNumber(req.get_param_value("id")));
        res.set_redirect("admin", 303);
    }

    void logout(const Req& req, Res& res, const Session& session) {
        m_context.store().removeSession(auth::tokenHash(session.token));
        res.set_header("Set-Cookie",
                       http::cookieHeader(SessionCookie, "", 0, m_context.viaHttps(req)));
        res.set_redirect("admin", 303);
    }

    // An empty version takes the notice off /version.json.
    void saveVersion(const Req& req, Res& res, const Session& session) {
        const QString version = QString::fromStdString(req.get_param_value("version")).trimmed();
        const std::optional<QString> date =
            http::visitorText(req.get_param_value("version_date"), 60);
        const std::optional<QString> changes =
            http::visitorText(req.get_param_value("version_changes"), 4000, true);
        const QString download = QString::fromStdString(req.get_param_value("download")).trimmed();
        QString problem;
        if (!version.isEmpty()) {
            if (!validVersion(version))
                problem = QStringLiteral("Версия - это числа через точку, например 3.9 или 4.0.1.");
            else if (!date)
                problem = QStringLiteral("Напишите дату версии, например «1 марта 2025».");
            else if (!validDownload(download))
                problem = QStringLiteral(
                    "Адрес для скачивания должен начинаться с https:// или http://.");
        }
        if (!problem.isEmpty())
            return showDashboard(req, res, 400, session, problem);
        m_context.store().setSettings({{family::key::Version, version},
                                       {family::key::VersionDate, date.value_or(QString())},
                                       {family::key::VersionChanges, changes.value_or(QString())},
                                       {family::key::Download, download}});
        res.set_redirect("admin", 303);
    }

    void refuseWithoutSession(Guarded guarded, const Req& req, Res& res) {
        switch (guarded) {
        case Guarded::Page:
            return showLogin(req, res, 200, QString());
        case Guarded::Form:
            return showLogin(req, res, 403, QStringLiteral("Войдите заново."));
        case Guarded::Picture:
            return http::text(res, 403, QStringLiteral("Нужно войти"));
        }
    }

    // The session's secret when the cookie names a live session, else empty.
    QByteArray validSession(const Req& req) {
        const QByteArray token = http::cookie(req, SessionCookie);
        if (!auth::wellFormed(token) ||
            !m_context.store().hasSession(auth::tokenHash(token), m_context.now()))
            return {};
        return token;
    }

    bool formTokenMatches(const Req& req, const QByteArray& expected) {
        return req.get_param_value_count("csrf") == 1 &&
               auth::sameToken(QByteArray::fromStdString(req.get_param_value("csrf")), expected);
    }

    void showLogin(const Req& req, Res& res, int status, const QString& problem) {
        if (m_context.store().setting(PasswordKey).isEmpty())
            return http::html(res, 503, noPasswordPage(), http::cache::Never);
        const QByteArray token = auth::newToken();
        res.set_header("Set-Cookie",
                       http::cookieHeader(LoginCookie, token, 3600, m_context.viaHttps(req)));
        http::html(res, status, loginPage(token, problem), http::cache::Never);
    }

    void showDashboard(const Req& req, Res& res, int status, const Session& session,
                       const QString& problem) {
        Store& store = m_context.store();
        Dashboard d;
        d.problem = problem;
        d.waiting = store.waiting(200);
        d.waitingDrawings = store.waitingCount(WorkKind::Drawing);
        d.pagination = Pagination::fromQuery(req, ListPage);
        d.works =
            store.approved(WorkKind::ChildWork, d.pagination.skipped(), d.pagination.fetchCount());
        d.pagination.keep(d.works);
        d.drawings = store.approved(WorkKind::Drawing, 0, 200);
        d.version = store.setting(family::key::Version);
        d.versionDate = store.setting(family::key::VersionDate);
        d.versionChanges = store.setting(family::key::VersionChanges);
        d.download = store.setting(family::key::Download);
        http::html(res, status, dashboardPage(d, session.formToken()), http::cache::Never);
    }

    SiteContext& m_context;
};

} // namespace

void route(Router& router, SiteContext& context) {
    auto area = std::make_shared<Area>(context);
    using Guarded = Area::Guarded;
    router.Get("/admin", area->behindGate(Guarded::Page, &Area::dashboard));
    const auto act = area->behindGate(Guarded::Form, &Area::act);
    router.Post("/admin", [area, act](const Req& req, Res& res) {
        // The login is the one form without a session.
        if (req.get_param_value("action") == "login")
            return area->login(req, res);
        act(req, res);
    });
    router.Get(R"(/admin/img/(\d{1,18})(-small)?)",
               area->behindGate(Guarded::Picture, &Area::picture));
}

} // namespace site::admin
