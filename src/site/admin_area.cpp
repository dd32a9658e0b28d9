/*
 * Serves the adults' page of the site: a login form, the queue of sent works with buttons to show
 * or remove them, the works already on the site, and the notice of a program version. The routes
 * share one Area, which checks the request, reads or changes the Store and hands plain data to the
 * page functions. A session cookie proves the login, and a form token made from it must come back
 * with every form of the dashboard. Before login, a separate short-lived cookie takes the
 * session's place in that check.
 */
#include "site/admin_area.h"

#include "site/auth.h"
#include "site/family_pages.h"
#include "site/html.h"
#include "site/http_util.h"
#include "site/site_context.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace site::admin {

namespace {

using html::escape;
using Req = httplib::Request;
using Res = httplib::Response;

// Every form built here needs this field, because post and login refuse a request without a
// matching one. Its name must stay the one formTokenMatches reads.
QString hidden(const QByteArray& formToken) {
    return QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">")
        .arg(QString::fromLatin1(formToken));
}

// One button that posts an action about one work.
QString actionButton(const char* action, qint64 id, const char* label, const char* style,
                     const QByteArray& formToken) {
    // The field names are those that post reads: action picks the branch, id the work. Label and
    // style go in unescaped, so they must be fixed strings of this code.
    return QStringLiteral("<form class=\"inline\" method=\"post\" action=\"admin\">%1"
                          "<input type=\"hidden\" name=\"action\" value=\"%2\">"
                          "<input type=\"hidden\" name=\"id\" value=\"%3\">"
                          "<button class=\"button %4\" type=\"submit\">%5</button></form>")
        .arg(hidden(formToken), QLatin1String(action))
        .arg(id)
        .arg(QLatin1String(style), QString::fromUtf8(label));
}

// The result is HTML that workList inserts as it is, so the title, name and age text are escaped
// here.
QString describe(const Work& work) {
    if (work.kind == WorkKind::Drawing)
        return QStringLiteral("Раскраска «%1»").arg(escape(work.title));
    // The admin sees the name as it was sent; the public pages show the first name only.
    return QStringLiteral("<strong>%1</strong>, %2")
        .arg(escape(work.child), escape(html::ageText(work.age)));
}

QString workList(const QList<Work>& works, bool waiting, const QByteArray& formToken) {
    QString out = QStringLiteral("<ul class=\"queue\">");
    for (const Work& work : works) {
        const QString actions =
            waiting ? actionButton("approve", work.id, "Показать на сайте", "", formToken) +
                          actionButton("reject", work.id, "Отклонить", "danger", formToken)
                    : actionButton("delete", work.id, "Убрать с сайта", "danger", formToken);
        // The id is filled in first and the texts together in one arg call. That call does not
        // look for markers inside what it inserts, so a child's name containing %4 stays as typed.
        // For work 7 the addresses are admin/img/7 and admin/img/7-small, the two forms that the
        // picture route accepts.
        out += QStringLiteral("<li><a href=\"admin/img/%1\"><img src=\"admin/img/%1-small\" "
                              "alt=\"\"></a><p>%2</p><p class=\"when\">%3 %4</p>"
                              "<div class=\"actions\">%5</div></li>")
                   .arg(work.id)
                   .arg(describe(work),
                        waiting ? QStringLiteral("Прислано") : QStringLiteral("На сайте с"),
                        html::dateText(waiting ? work.sentAt : work.approvedAt), actions);
    }
    return out + QStringLiteral("</ul>");
}

// One to four groups of one to four digits, joined by dots. 3.9 and 4.0.1 pass; an empty text,
// 12345, a trailing dot or a fifth group fail.
bool validVersion(const QString& version) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,4}(\\.[0-9]{1,4}){0,3}")));
    return pattern.match(version).hasMatch();
}

// An address without a scheme, such as example/file, is refused, and so is one without a host or
// with a user name before the host.
bool validDownload(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

// Keeps nothing between requests but the reference to the context, so one object can serve all
// routes. What has to last, such as sessions and login failures, goes through the Store.
class Area {
public:
    explicit Area(SiteContext& context)
        : m_context(context) {}

    void get(const Req& req, Res& res) {
        const QByteArray session = validSession(req);
        if (session.isEmpty())
            return showLogin(req, res, 200, QString());
        showDashboard(req, res, 200, session, QString());
    }

    // The order of the checks matters. Login comes first, since no session exists yet; any other
    // action needs a live session and then the form token made from it, before the store is
    // changed. A failed check or an unknown action answers with a page at once, while a finished
    // action falls through to the redirect.
    void post(const Req& req, Res& res) {
        const std::string action = req.get_param_value("action");
        if (action == "login")
            return login(req, res);
        const QByteArray session = validSession(req);
        if (session.isEmpty())
            return showLogin(req, res, 403, QStringLiteral("Войдите заново."));
        if (!formTokenMatches(req, auth::formToken(session)))
            return showDashboard(req, res, 403, session,
                                 QStringLiteral("Форма устарела: ничего не изменено. "
                                                "Попробуйте еще раз."));
        Store& store = m_context.store();
        const qint64 id = http::positiveNumber(req.get_param_value("id"));
        // Reject and delete do the same: the work leaves the store. The two names only follow the
        // two buttons.
        if (action == "approve")
            store.approve(id, m_context.now());
        else if (action == "reject" || action == "delete")
            store.remove(id);
        else if (action == "version") {
            const QString problem = saveVersion(req);
            if (!problem.isEmpty())
                return showDashboard(req, res, 400, session, problem);
        } else if (action == "logout") {
            // The session is removed from the store as well as from the browser, so a copy of the
            // cookie kept elsewhere no longer names a live session.
            store.removeSession(auth::tokenHash(session));
            res.set_header("Set-Cookie",
                           http::cookieHeader(SessionCookie, "", 0, m_context.viaHttps(req)));
        } else {
            return showDashboard(req, res, 400, session, QStringLiteral("Неизвестное действие."));
        }
        // With 303 the browser fetches the dashboard by GET, so reloading it does not post the
        // action again. The address is relative and therefore also works when the site is served
        // under a path prefix.
        res.set_redirect("admin", 303);
    }

    // The session is checked before the id is looked up, so a visitor who is not logged in gets
    // the same 403 whether the work exists or not.
    void picture(const Req& req, Res& res) {
        if (validSession(req).isEmpty())
            return http::text(res, 403, QStringLiteral("Нужно войти"));
        const qint64 id = http::positiveNumber(req.matches[1]);
        Store& store = m_context.store();
        const std::optional<Work> work = store.work(id);
        const std::optional<QByteArray> bytes =
            work ? store.picture(id, req.matches[2].matched, true) : std::nullopt;
        // Bytes can only be present when the work was found, which is why work may be dereferenced
        // below.
        if (!bytes)
            return http::text(res, 404, QStringLiteral("Такой картинки нет"));
        http::bytes(res, *bytes, work->kind == WorkKind::Drawing ? "image/png" : "image/jpeg",
                    http::cache::Never);
    }

private:
    // The session's secret when the cookie names a live session, else empty.
    QByteArray validSession(const Req& req) {
        // A malformed cookie is turned away before any hashing or lookup. The store is asked about
        // the token's hash and never receives the token itself.
        const QByteArray token = http::cookie(req, SessionCookie);
        if (!auth::wellFormed(token) ||
            !m_context.store().hasSession(auth::tokenHash(token), m_context.now()))
            return {};
        return token;
    }

    // Exactly one field is accepted, so a request that repeats it is refused instead of one of the
    // copies being picked.
    bool formTokenMatches(const Req& req, const QByteArray& expected) {
        return req.get_param_value_count("csrf") == 1 &&
               auth::sameToken(QByteArray::fromStdString(req.get_param_value("csrf")), expected);
    }

    // Without a stored password nobody can log in, so the visitor gets the 503 page, whatever
    // status was asked for, and no cookie. Otherwise the same new token goes into the cookie and
    // the form. Each showing replaces the cookie, so a login form still open in another tab stops
    // matching and is answered with a fresh one.
    void showLogin(const Req& req, Res& res, int status, const QString& problem) {
        if (m_context.store().setting(PasswordKey).isEmpty())
            return http::html(res, 503, noPasswordPage(), http::cache::Never);
        const QByteArray token = auth::newToken();
        res.set_header("Set-Cookie",
                       http::cookieHeader(LoginCookie, token, 3600, m_context.viaHttps(req)));
        http::html(res, status, loginPage(token, problem), http::cache::Never);
    }

    void showDashboard(const Req& req, Res& res, int status, const QByteArray& session,
                       const QString& problem) {
        Store& store = m_context.store();
        Dashboard d;
        d.problem = problem;
        d.waiting = store.waiting(200);
        const qint64 page = http::positiveNumber(req.get_param_value("page"));
        // A page below 1 becomes the first. The upper bound keeps the conversion to int exact and
        // limits the offset computed from it.
        d.page = int(std::clamp<qint64>(page, 1, 1000000));
        // Asks for one work more than a page shows. If it arrives, there is a next page, and the
        // extra work is dropped before display. Page 3 starts after 2 * ListPage works.
        d.works = store.approved(WorkKind::ChildWork, (d.page - 1) * ListPage, ListPage + 1);
        d.hasNext = d.works.size() > ListPage;
        if (d.hasNext)
            d.works.removeLast();
        d.drawings = store.approved(WorkKind::Drawing, 0, 200);
        d.version = store.setting(family::key::Version);
        d.versionDate = store.setting(family::key::VersionDate);
        d.versionChanges = store.setting(family::key::VersionChanges);
        d.download = store.setting(family::key::Download);
        http::html(res, status, dashboardPage(d, auth::formToken(session)), http::cache::Never);
    }

    // The failure counts are checked before the password, so during a lock even the right password
    // is refused and no hash is computed. Only a wrong password adds a failure: a stale form or an
    // attempt during the lock does not, so retrying does not prolong it.
    void login(const Req& req, Res& res) {
        // The login form's token must match its cookie: another site cannot post it.
        if (!formTokenMatches(req, http::cookie(req, LoginCookie)))
            return showLogin(req, res, 403,
                             QStringLiteral("Форма устарела. Введите пароль еще раз."));
        Store& store = m_context.store();
        const QString address = m_context.clientAddress(req);
        const qint64 now = m_context.now();
        // The second count takes in failures from all addresses, so guesses spread over many of
        // them are limited too.
        if (store.loginFailures(address, now - LockSeconds) >= FailuresPerAddress ||
            store.loginFailures(now - LockSeconds) >= FailuresForAll)
            return showLogin(req, res, 429,
                             QStringLiteral("Слишком много неверных паролей. Вход закрыт на "
                                            "15 минут."));
        const QString hash = store.setting(PasswordKey);
        const QByteArray password = QByteArray::fromStdString(req.get_param_value("password"));
        if (!auth::verifyPassword(hash, password)) {
            store.addLoginFailure(address, now);
            return showLogin(req, res, 403, QStringLiteral("Неверный пароль."));
        }
        store.clearLoginFailures(address);
        // The browser gets the token and the store its hash. Both are given SessionSeconds, so the
        // cookie and the stored session run out together.
        const QByteArray token = auth::newToken();
        store.addSession(auth::tokenHash(token), now + SessionSeconds, now);
        const bool secure = m_context.viaHttps(req);
        res.set_header("Set-Cookie",
                       http::cookieHeader(SessionCookie, token, SessionSeconds, secure));
        // In httplib set_header adds a header and does not replace one of the same name, so both
        // cookies reach the browser. The login cookie has done its work and is emptied.
        res.set_header("Set-Cookie", http::cookieHeader(LoginCookie, "", 0, secure));
        res.set_redirect("admin", 303);
    }

    // An empty version takes the notice off /version.json.
    QString saveVersion(const Req& req) {
        // Returns the text of the problem, or an empty string once the settings are stored. A
        // problem returns before setSettings, so the earlier notice stays whole.
        const QString version = QString::fromStdString(req.get_param_value("version")).trimmed();
        const std::optional<QString> date =
            http::visitorText(req.get_param_value("version_date"), 60);
        const std::optional<QString> changes =
            http::visitorText(req.get_param_value("version_changes"), 4000, true);
        const QString download = QString::fromStdString(req.get_param_value("download")).trimmed();
        // With the version left empty the checks are skipped, so a notice can be withdrawn
        // whatever the other fields hold.
        if (!version.isEmpty()) {
            if (!validVersion(version))
                return QStringLiteral("Версия - это числа через точку, например 3.9 или 4.0.1.");
            if (!date)
                return QStringLiteral("Напишите дату версии, например «1 марта 2025».");
            if (!validDownload(download))
                return QStringLiteral(
                    "Адрес для скачивания должен начинаться с https:// или http://.");
        }
        m_context.store().setSettings({{family::key::Version, version},
                                       {family::key::VersionDate, date.value_or(QString())},
                                       {family::key::VersionChanges, changes.value_or(QString())},
                                       {family::key::Download, download}});
        return {};
    }

    SiteContext& m_context;
};

} // namespace

// The token must be the one that showLogin puts into the login cookie in the same answer, or the
// form cannot be accepted.
QByteArray loginPage(const QByteArray& formToken, const QString& problem) {
    QString body = QStringLiteral("<h1>Вход для взрослых</h1>");
    if (!problem.isEmpty())
        body += QStringLiteral("<p class=\"problem\">%1</p>").arg(escape(problem));
    body +=
        QStringLiteral("<form class=\"box\" method=\"post\" action=\"admin\">%1"
                       "<input type=\"hidden\" name=\"action\" value=\"login\">"
                       "<label for=\"password\">Пароль</label><input type=\"password\" "
                       "id=\"password\" name=\"password\" autocomplete=\"current-password\" "
                       "required><button class=\"button\" type=\"submit\">Войти</button></form>")
            .arg(hidden(formToken));
    return html::page(QStringLiteral("Вход"), html::Section::Admin, body);
}

QByteArray noPasswordPage() {
    return html::page(
        QStringLiteral("Вход"), html::Section::Admin,
        QStringLiteral("<h1>Вход для взрослых</h1><p class=\"note\">Пароль администратора еще не "
                       "задан. Задайте его на сервере командой "
                       "<code>raskraska-site --set-password</code>.</p>"));
}

// Builds the page from the Dashboard alone, without touching the store, so the caller must have
// cut the works to one page already. Waiting works get the approve and reject buttons, the two
// lists of shown works only the delete button.
QByteArray dashboardPage(const Dashboard& d, const QByteArray& formToken) {
    QString body = QStringLiteral("<h1>Проверка работ</h1>");
    if (!d.problem.isEmpty())
        body += QStringLiteral("<p class=\"problem\">%1</p>").arg(escape(d.problem));
    body += QStringLiteral("<h2>Ждут проверки: %1</h2>").arg(d.waiting.size());
    body += d.waiting.isEmpty() ? QStringLiteral("<p>Новых работ нет.</p>")
                                : workList(d.waiting, true, formToken);
    body += QStringLiteral("<h2>Работы детей на сайте</h2>");
    body += d.works.isEmpty() ? QStringLiteral("<p>Пока ни одной.</p>")
                              : workList(d.works, false, formToken);
    body += html::pager(QStringLiteral("admin"), d.page, d.hasNext);
    body += QStringLiteral("<h2>Раскраски родителей на сайте</h2>");
    body += d.drawings.isEmpty() ? QStringLiteral("<p>Пока ни одной.</p>")
                                 : workList(d.drawings, false, formToken);
    // All five values go in with one arg call, so a percent sign followed by a digit in the list
    // of changes is kept as text. The fields show the stored settings, not what was typed, when a
    // save is refused.
    body += QStringLiteral(
                "<h2>Новая версия программы</h2><form class=\"box\" method=\"post\" "
                "action=\"admin\">%1<input type=\"hidden\" name=\"action\" value=\"version\">"
                "<label for=\"version\">Версия (пусто - не сообщать)</label><input type=\"text\" "
                "id=\"version\" name=\"version\" value=\"%2\"><label for=\"version_date\">Дата"
                "</label><input type=\"text\" id=\"version_date\" name=\"version_date\" "
                "value=\"%3\"><label for=\"version_changes\">Что нового (по строке на "
                "изменение)</label><textarea id=\"version_changes\" name=\"version_changes\" "
                "rows=\"5\">%4</textarea><label for=\"download\">Адрес для скачивания</label>"
                "<input type=\"text\" id=\"download\" name=\"download\" value=\"%5\">"
                "<button class=\"button\" type=\"submit\">Сохранить</button></form>")
                .arg(hidden(formToken), escape(d.version), escape(d.versionDate),
                     escape(d.versionChanges), escape(d.download));
    // Logging out is a form and not a link because only post changes anything, and it wants the
    // form token.
    body += QStringLiteral("<form method=\"post\" action=\"admin\">%1<input type=\"hidden\" "
                           "name=\"action\" value=\"logout\"><button class=\"button quiet\" "
                           "type=\"submit\">Выйти</button></form>")
                .arg(hidden(formToken));
    return html::page(QStringLiteral("Проверка работ"), html::Section::Admin, body);
}

// The handlers share ownership of the Area, so it lives as long as the server keeps them. The
// context is held only by reference and must outlive them.
void route(httplib::Server& server, SiteContext& context) {
    auto area = std::make_shared<Area>(context);
    server.Get("/admin", [area](const Req& req, Res& res) { area->get(req, res); });
    server.Post("/admin", [area](const Req& req, Res& res) { area->post(req, res); });
    // At most 18 digits are taken, so each id that matches fits in a qint64, whose largest value
    // has 19. The second group tells whether the small picture is wanted.
    server.Get(R"(/admin/img/(\d{1,18})(-small)?)",
               [area](const Req& req, Res& res) { area->picture(req, res); });
}

} // namespace site::admin
