/*
 * Serves the password-protected area at /admin, where works sent to the site are approved or
 * deleted and where groups, teachers and the version notice are managed. A request passes the
 * gate, which turns the session cookie into an account and, for a form, compares the form's token.
 * Then a handler runs: it changes the store and redirects, or answers with a page or a picture.
 * The login form is the one request that goes around the gate, because it creates the session the
 * gate looks for. Handlers keep nothing between requests; what lasts is in the store and the
 * browser's cookies. A refused form is answered with the dashboard itself, on the same tab, with
 * the problem written on it.
 */
#include "site/admin_area.h"

#include "site/admin_views.h"
#include "site/auth.h"
#include "site/family_pages.h"
#include "site/html.h"
#include "site/http_util.h"
#include "site/site_context.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <memory>

namespace site::admin {

namespace {

using Req = httplib::Request;
using Res = httplib::Response;
using Show = Place::Show;

// One to four groups of one to four digits, joined by dots. The pattern is anchored, so the whole
// text must fit: "4.0.1" passes, while "4.", "12345" and "1.2.3.4.5" do not. The caller trims the
// spaces first.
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

// A number of a form or a query within its bounds, or nothing.
std::optional<qint64> numberIn(const Req& req, const std::string& key, qint64 low, qint64 high) {
    // positiveNumber() gives 0 for text that is no positive number, so a real "0" has to be told
    // apart by its text. With bounds 1 to 10000, "250" gives 250, "abc" stops here, and "0" gets
    // through but falls below the lower bound.
    const std::optional<std::string> text = http::single(req, key);
    if (!text || (*text != "0" && http::positiveNumber(*text) == 0))
        return std::nullopt;
    const qint64 value = http::positiveNumber(*text);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// What a redirect after a form may say: (the word in the address, the sentence).
struct Notice {
    const char* word;
    const char* text; // "%1" is the number of works
};
// The words travel in the address as "done" and are looked up again by noticeOf(). A word passed
// to back() or written into a redirect must stand here too, or the page shows no notice.
const Notice Notices[] = {
    {"approved", "Показано на сайте: %1."},
    {"rejected", "Отклонено: %1."},
    {"removed", "Убрано с сайта: %1."},
    {"saved", "Сохранено."},
};

// Who passed the gate: the secret of a live session and its account.
struct Session {
    // Kept for the length of the request because two things are made from it: the form token, and
    // the hash by which logout() finds the session to remove.
    QByteArray token;
    Account account;
    // Derived from the session's secret and not stored anywhere: each page of one session carries
    // the same token, and it stops working when the session ends.
    QByteArray formToken() const { return auth::formToken(token); }
};

// Must be owned by a shared_ptr before behindGate() is called, since shared_from_this() throws
// otherwise. The handlers given to the router each hold a share, so the object lives as long as
// any of them does.
class Area : public std::enable_shared_from_this<Area> {
public:
    // What the gate guards: a page, a form that changes something, or a picture.
    enum class Guarded { Page, Form, Picture };
    using Handler = void (Area::*)(const Req&, Res&, const Session&);

    explicit Area(SiteContext& context)
        : m_context(context) {}

    // The one gate in front of every handler of the area: a live session, and for a form that
    // session's form token. A refusal answers in the way of what was asked for.
    site::Handler behindGate(Guarded guarded, Handler handler) {
        return
            [self = shared_from_this(), guarded, handler](const Req& req, Res& res, const Group&) {
                // The session is looked up anew for each request, so an ended session or a changed
                // account takes effect at the next click. The handler gets this one copy and need
                // not look again.
                const std::optional<Session> session = self->validSession(req);
                if (!session)
                    return self->refuseWithoutSession(guarded, req, res);
                // The session is live here, so the answer is the dashboard with a fresh form and
                // not the login page. The handler has not run yet, which is why the sentence can
                // promise that nothing was changed.
                if (guarded == Guarded::Form && !self->formTokenMatches(req, session->formToken()))
                    return self->showDashboard(req, res, 403, *session,
                                               QStringLiteral("Форма устарела: ничего не изменено. "
                                                              "Попробуйте еще раз."));
                (self.get()->*handler)(req, res, *session);
            };
    }

    void dashboard(const Req& req, Res& res, const Session& session) {
        showDashboard(req, res, 200, session, QString());
    }

    // The forms of the dashboard, by their action. What only the administrator may do is
    // refused to a teacher here, whatever the form.
    void act(const Req& req, Res& res, const Session& session) {
        struct Action {
            const char* name;
            Handler handler;
            bool administrator;
        };
        // A new form needs a row here, and the last column decides whether teachers may send it.
        // Handlers marked true do not check the role themselves. "login" has no row because
        // route() takes it before the gate.
        static const Action actions[] = {
            {"approve", &Area::approve, false},
            {"approve-checked", &Area::approve, false},
            {"reject", &Area::reject, false},
            {"reject-checked", &Area::reject, false},
            {"delete", &Area::removeFromSite, false},
            {"delete-checked", &Area::removeFromSite, false},
            {"logout", &Area::logout, false},
            {"reject-waiting-drawings", &Area::rejectWaitingDrawings, true},
            {"version", &Area::saveVersion, true},
            {"group-add", &Area::addGroup, true},
            {"group-save", &Area::saveGroup, true},
            {"group-remove", &Area::removeGroup, true},
            {"teacher-add", &Area::addTeacher, true},
            {"teacher-password", &Area::setTeacherPassword, true},
            {"teacher-remove", &Area::removeTeacher, true},
        };
        const std::string action = req.get_param_value("action");
        for (const Action& a : actions) {
            if (action != a.name)
                continue;
            if (a.administrator && !session.account.isAdministrator())
                return showDashboard(req, res, 403, session,
                                     QStringLiteral("Это может только администратор."));
            return (this->*a.handler)(req, res, session);
        }
        showDashboard(req, res, 400, session, QStringLiteral("Неизвестное действие."));
    }

    void picture(const Req& req, Res& res, const Session& session) {
        // The route lets through at most 18 digits, so the number fits a qint64, whose largest
        // value has 19.
        const qint64 id = http::positiveNumber(req.matches[1]);
        Store& store = m_context.store();
        const std::optional<Work> work = store.work(id);
        // The group is checked before the picture is read. A work that does not exist skips this
        // test and ends as 404 below.
        if (work && !session.account.mayModerate(work->group))
            return http::text(res, 403, QStringLiteral("Эта работа не из вашей группы"));
        const std::optional<QByteArray> bytes =
            work ? store.picture(id, req.matches[2].matched) : std::nullopt;
        // Covers both a missing work and a work without this picture. Past this line the work is
        // known to exist, so its kind can be read.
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
        // The key under which wrong passwords are counted. The same key must be given to
        // clearLoginFailures(), or a right password would leave the visitor's earlier failures
        // standing.
        const QString address = m_context.clientKey(req);
        const qint64 now = m_context.now();
        // Counted as wrong before it is checked, so parallel guesses cannot pass the limit.
        if (!store.admitLogin(address, now, now - LockSeconds, FailuresPerAddress, FailuresForAll))
            return showLogin(req, res, 429,
                             QStringLiteral("Слишком много неверных паролей с этого адреса. "
                                            "Вход с него закрыт на 15 минут."));
        // No name: the administrator, as long as no teacher is asked for one.
        const std::string given = req.get_param_value("login");
        // The login page asks for a name when there is more than one account, so a site with just
        // the administrator sends none.
        const QString login = given.empty() ? QString::fromLatin1(Account::AdministratorLogin)
                                            : QString::fromUtf8(given);
        const std::optional<Account> account = store.account(login);
        const QByteArray password = QByteArray::fromStdString(req.get_param_value("password"));
        // An unknown name costs the check of a password too: the answer's time tells nothing.
        const bool right =
            auth::verifyPassword(account ? account->passwordHash : unknownAccountHash(), password);
        // The check has already run for an unknown name as well, and its result is dropped here.
        // The sentence does not tell which of the two was wrong, and it mentions a name only when
        // there are teachers.
        if (!account || !right)
            return showLogin(req, res, 403,
                             store.accountCount() > 1 ? QStringLiteral("Неверное имя или пароль.")
                                                      : QStringLiteral("Неверный пароль."));
        // Takes back the failure that admitLogin() counted in advance for this very attempt, along
        // with the earlier ones from the address.
        store.clearLoginFailures(address);
        const QByteArray token = auth::newToken();
        // The store gets the hash and the browser gets the token itself, so the stored row cannot
        // be used as a cookie. validSession() hashes the cookie again to find the row.
        store.addSession(auth::tokenHash(token), account->id, now + SessionSeconds, now);
        const bool secure = m_context.viaHttps(req);
        res.set_header("Set-Cookie",
                       http::cookieHeader(SessionCookie, token, SessionSeconds, secure));
        // set_header() adds a header and does not replace one of the same name, so both cookies
        // are sent. This one ends the login form's token, which has done its work.
        res.set_header("Set-Cookie", http::cookieHeader(LoginCookie, "", 0, secure));
        // A 303 makes the browser fetch the page with GET, so reloading it does not send the
        // password again. The address is relative and is resolved against the one the form was
        // posted to.
        res.set_redirect("admin", 303);
    }

private:
    static const QString& unknownAccountHash() {
        // The hash of a random password that is kept nowhere. It is made once, at the first
        // unknown name, and then shared by all requests.
        static const QString hash = auth::hashPassword(auth::newToken());
        return hash;
    }

    // The tab, group and page a query (or a form's fields) asks for, as far as the account may
    // see them: a teacher always the own group, never the administrator's tabs.
    Place placeOf(const Req& req, const Account& account) const {
        static const std::pair<const char*, Show> shows[] = {
            {"waiting", Show::Waiting}, {"public", Show::Public}, {"log", Show::Log},
            {"groups", Show::Groups},   {"site", Show::Site},
        };
        Place place;
        // A word not in the table leaves the tab that Place starts with. The same goes for the
        // group: "all" is no number, so it changes nothing.
        const std::string show = req.get_param_value("show");
        for (const auto& [name, which] : shows)
            if (show == name)
                place.show = which;
        const std::string group = req.get_param_value("group");
        if (group == "0")
            place.group = Group::SiteItself;
        else if (const qint64 id = http::positiveNumber(group); id > 0)
            place.group = id;
        if (!account.isAdministrator()) {
            // Overrides whatever the address asked for, so a teacher who types another group's
            // number still gets the own one. showDashboard() relies on this and does not check the
            // role again for each tab.
            place.group = account.group;
            if (place.show == Show::Groups || place.show == Show::Site)
                place.show = Show::Waiting;
        }
        // A gallery is one group's: its ranks are counted within it.
        if (place.show == Show::Public && place.group == Store::AnyGroup)
            place.group = Group::SiteItself;
        // Only the page's number is taken here. How many rows a page has depends on the tab and is
        // set in showDashboard().
        place.page = Pagination::fromQuery(req, 1).page;
        place.tickAll = req.get_param_value("tick") == "all";
        return place;
    }

    // Back to where the form came from, saying what was done.
    void back(const Req& req, Res& res, const Session& session, const char* done, int count = 0) {
        Place place = placeOf(req, session.account);
        // "Tick all" belonged to the list just decided on. Kept in the address, it would tick the
        // next works, which nobody has looked at yet.
        place.tickAll = false;
        res.set_redirect(QStringLiteral("%1&done=%2&n=%3")
                             .arg(place.address(), QString::fromLatin1(done))
                             .arg(count)
                             .toStdString(),
                         303);
    }

    // The works a form names ("id", once or many times), when the account may decide on all
    // of them; otherwise the refusal is given and nothing is returned.
    std::optional<QList<qint64>> tickedWorks(const Req& req, Res& res, const Session& session) {
        QList<qint64> ids;
        QSet<qint64> seen;
        // The limit is on the fields sent, before doubles are dropped, so an oversized form is
        // refused without reading its numbers.
        const size_t given = req.get_param_value_count("id");
        if (given > size_t(MaxTicked)) {
            showDashboard(
                req, res, 400, session,
                QStringLiteral("Отмечено слишком много работ: можно до %1 за раз.").arg(MaxTicked));
            return std::nullopt;
        }
        for (size_t i = 0; i < given; ++i) {
            const qint64 id = http::positiveNumber(req.get_param_value("id", i));
            // Doubles and text that is no number are passed over, and the order is kept: "5", "5",
            // "x", "7" gives 5 and 7.
            if (id > 0 && !seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
            }
        }
        if (ids.isEmpty()) {
            showDashboard(req, res, 400, session,
                          QStringLiteral("Ни одна работа не отмечена: ничего не изменено."));
            return std::nullopt;
        }
        if (!session.account.isAdministrator()) {
            Store& store = m_context.store();
            for (const qint64 id : ids) {
                const std::optional<Work> work = store.work(id);
                // One foreign work refuses the whole form, so a teacher's decision is never half
                // done. A work that no longer exists is let through: a colleague may have deleted
                // it while this page was open.
                if (work && !session.account.mayModerate(work->group)) {
                    showDashboard(req, res, 403, session,
                                  QStringLiteral("Среди отмеченных есть работы не из вашей "
                                                 "группы: ничего не изменено."));
                    return std::nullopt;
                }
            }
        }
        return ids;
    }

    void approve(const Req& req, Res& res, const Session& session) {
        const std::optional<QList<qint64>> ids = tickedWorks(req, res, session);
        // tickedWorks() has already written the refusal, so nothing may be added to the answer
        // here.
        if (!ids)
            return;
        // The number shown afterwards is what the store reports, not how many works were ticked.
        // The account goes along as the one who acted.
        const int approved =
            m_context.store().approve(*ids, m_context.now(), Actor::of(session.account));
        back(req, res, session, "approved", approved);
    }

    // Waiting works rejected, or works taken off the site: either way they are deleted with
    // their pictures; the log tells which it was.
    void reject(const Req& req, Res& res, const Session& session) {
        removeTicked(req, res, session, "rejected");
    }
    void removeFromSite(const Req& req, Res& res, const Session& session) {
        removeTicked(req, res, session, "removed");
    }
    // The shared body of reject() and removeFromSite(). The store is given the same call for both;
    // the word passed here picks only the sentence shown afterwards.
    void removeTicked(const Req& req, Res& res, const Session& session, const char* done) {
        const std::optional<QList<qint64>> ids = tickedWorks(req, res, session);
        if (!ids)
            return;
        const int removed =
            m_context.store().remove(*ids, m_context.now(), Actor::of(session.account));
        m_context.pictures().clear();
        back(req, res, session, done, removed);
    }

    // Takes no ticked works and so makes no group check: it acts on the waiting drawings as a
    // whole. The administrator column in act() is what keeps teachers from it.
    void rejectWaitingDrawings(const Req& req, Res& res, const Session& session) {
        const int removed = m_context.store().removeWaiting(WorkKind::Drawing, m_context.now(),
                                                            Actor::of(session.account));
        back(req, res, session, "rejected", removed);
    }

    void logout(const Req& req, Res& res, const Session& session) {
        // Removing the row is what ends the session: the token is refused from now on even if the
        // browser keeps its cookie. The lifetime of 0 below only tidies up the browser.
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
        // The date and the address are demanded only with a version, since an empty one means
        // there is nothing to announce. The list of changes is optional: one that visitorText()
        // does not accept is saved as empty.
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
        // The four values are written in one call, as they describe one version together.
        m_context.store().setSettings({{family::key::Version, version},
                                       {family::key::VersionDate, date.value_or(QString())},
                                       {family::key::VersionChanges, changes.value_or(QString())},
                                       {family::key::Download, download}});
        res.set_redirect("admin?show=site&group=all&done=saved&n=0", 303);
    }

    // A group's name and limit from its form; the refusal is given when they do not fit.
    bool groupFields(const Req& req, Res& res, const Session& session, QString* name,
                     int* perHour) {
        // name and perHour are written only when both fields fit. The sentence below spells the
        // limits out in words, so a change to MaxNameChars or to the bounds must be made there
        // too.
        const std::optional<QString> given =
            http::visitorText(req.get_param_value("name"), Group::MaxNameChars);
        const std::optional<qint64> limit = numberIn(req, "uploads_per_hour", 1, 10000);
        if (!given || !limit) {
            showDashboard(req, res, 400, session,
                          QStringLiteral("У группы должно быть название (до 60 букв) и число "
                                         "рисунков в час от 1 до 10000."));
            return false;
        }
        *name = *given;
        *perHour = int(*limit);
        return true;
    }

    void addGroup(const Req& req, Res& res, const Session& session) {
        QString name;
        int perHour = 0;
        if (!groupFields(req, res, session, &name, &perHour))
            return;
        m_context.store().addGroup(name, perHour, m_context.now());
        res.set_redirect("admin?show=groups&group=all&done=saved&n=0", 303);
    }

    void saveGroup(const Req& req, Res& res, const Session& session) {
        QString name;
        int perHour = 0;
        if (!groupFields(req, res, session, &name, &perHour))
            return;
        if (!m_context.store().updateGroup(http::positiveNumber(req.get_param_value("id")), name,
                                           perHour))
            return showDashboard(req, res, 404, session, QStringLiteral("Такой группы нет."));
        res.set_redirect("admin?show=groups&group=all&done=saved&n=0", 303);
    }

    void removeGroup(const Req& req, Res& res, const Session& session) {
        // Whether the group may go is decided by the store, not by a count made here beforehand. A
        // false result of whatever cause gives this one sentence.
        if (!m_context.store().removeGroup(http::positiveNumber(req.get_param_value("id"))))
            return showDashboard(req, res, 409, session,
                                 QStringLiteral("Группу с работами или учителями удалить нельзя: "
                                                "сначала уберите ее работы и удалите учителей."));
        res.set_redirect("admin?show=groups&group=all&done=saved&n=0", 303);
    }

    // A password an adult chose: long enough; the problem otherwise.
    static QString passwordProblem(const QByteArray& password) {
        // Counted in characters after decoding, not in bytes: six Cyrillic letters are 12 bytes in
        // UTF-8 but count as 6.
        return QString::fromUtf8(password).size() < auth::MinPasswordLength
                   ? QStringLiteral("Пароль слишком короткий: нужно не меньше %1 знаков.")
                         .arg(auth::MinPasswordLength)
                   : QString();
    }

    void addTeacher(const Req& req, Res& res, const Session& session) {
        Store& store = m_context.store();
        const std::optional<QString> login =
            http::visitorText(req.get_param_value("login"), Account::MaxLoginChars);
        const QByteArray password = QByteArray::fromStdString(req.get_param_value("password"));
        const std::optional<Group> group =
            store.group(http::positiveNumber(req.get_param_value("group_id")));
        // One problem is shown at a time, and a bad name or group replaces this one. A missing
        // name or group always leaves a problem, so both can be read without a test once the check
        // below is passed.
        QString problem = passwordProblem(password);
        if (!login || !html::hasVisibleLetter(*login))
            problem = QStringLiteral("Напишите имя для входа: до 40 знаков, с буквой.");
        else if (!group)
            problem = QStringLiteral("Выберите группу учителя.");
        if (!problem.isEmpty())
            return showDashboard(req, res, 400, session, problem);
        // The store refuses a name already in use. No separate look-up is made first, as two forms
        // sent at once could both pass it.
        if (!store.addAccount(*login, auth::hashPassword(password), Role::Teacher, group->id,
                              m_context.now()))
            return showDashboard(
                req, res, 409, session,
                QStringLiteral("Имя «%1» уже занято: выберите другое.").arg(*login));
        res.set_redirect("admin?show=groups&group=all&done=saved&n=0", 303);
    }

    // The teacher's account of a form, never the administrator's.
    std::optional<Account> teacherOf(const Req& req) {
        const std::optional<Account> account =
            m_context.store().account(http::positiveNumber(req.get_param_value("id")));
        // Keeps the teacher forms away from the administrator's account: with its number in the
        // form, neither its password nor the account itself can be touched. The callers answer
        // 404, as for an unknown number.
        if (!account || account->isAdministrator())
            return std::nullopt;
        return account;
    }

    void setTeacherPassword(const Req& req, Res& res, const Session& session) {
        const std::optional<Account> teacher = teacherOf(req);
        const QByteArray password = QByteArray::fromStdString(req.get_param_value("password"));
        if (!teacher)
            return showDashboard(req, res, 404, session, QStringLiteral("Такого учителя нет."));
        if (const QString problem = passwordProblem(password); !problem.isEmpty())
            return showDashboard(req, res, 400, session, problem);
        m_context.store().setPassword(teacher->id, auth::hashPassword(password));
        res.set_redirect("admin?show=groups&group=all&done=saved&n=0", 303);
    }

    void removeTeacher(const Req& req, Res& res, const Session& session) {
        const std::optional<Account> teacher = teacherOf(req);
        if (!teacher || !m_context.store().removeAccount(teacher->id))
            return showDashboard(req, res, 404, session, QStringLiteral("Такого учителя нет."));
        res.set_redirect("admin?show=groups&group=all&done=saved&n=0", 303);
    }

    void refuseWithoutSession(Guarded guarded, const Req& req, Res& res) {
        // A page without a session is an ordinary first visit, hence 200 and no problem text. A
        // picture is fetched from inside a page, where a login form could not be shown, so it gets
        // plain text.
        switch (guarded) {
        case Guarded::Page:
            return showLogin(req, res, 200, QString());
        case Guarded::Form:
            return showLogin(req, res, 403, QStringLiteral("Войдите заново."));
        case Guarded::Picture:
            return http::text(res, 403, QStringLiteral("Нужно войти"));
        }
    }

    // The session the cookie names, when it is live.
    std::optional<Session> validSession(const Req& req) {
        const QByteArray token = http::cookie(req, SessionCookie);
        // Spares the store a look-up when there is no cookie or its text cannot be a token.
        if (!auth::wellFormed(token))
            return std::nullopt;
        const std::optional<Account> account =
            m_context.store().session(auth::tokenHash(token), m_context.now());
        if (!account)
            return std::nullopt;
        return Session{token, *account};
    }

    bool formTokenMatches(const Req& req, const QByteArray& expected) {
        // Exactly one token is accepted: a form with none or with two is refused. For the
        // dashboard's forms the expected value comes from the session, for the login form from its
        // cookie.
        return req.get_param_value_count("csrf") == 1 &&
               auth::sameToken(QByteArray::fromStdString(req.get_param_value("csrf")), expected);
    }

    void showLogin(const Req& req, Res& res, int status, const QString& problem) {
        Store& store = m_context.store();
        const int accounts = store.accountCount();
        // Without an account nobody could log in, so the page says so with 503, whatever status
        // the caller asked for.
        if (accounts == 0)
            return http::html(res, 503, noPasswordPage(), http::cache::Never);
        // The same new token goes into the cookie and into the form, and login() compares the two.
        // Each showing replaces the cookie, so a login form left open in another tab is refused
        // once and then shown afresh.
        const QByteArray token = auth::newToken();
        res.set_header("Set-Cookie",
                       http::cookieHeader(LoginCookie, token, 3600, m_context.viaHttps(req)));
        http::html(res, status, loginPage(token, problem, accounts > 1), http::cache::Never);
    }

    // "https://example.ru": how this site was reached, for the addresses a teacher gives the
    // program.
    QString siteAddress(const Req& req) const {
        return QStringLiteral("%1://%2").arg(m_context.viaHttps(req) ? QStringLiteral("https")
                                                                     : QStringLiteral("http"),
                                             QString::fromStdString(req.get_header_value("Host")));
    }

    // The address supplies only a known word and a number, so a made-up link cannot put its own
    // sentence on the page. "done=approved&n=3" gives "Показано на сайте: 3."
    static QString noticeOf(const Req& req) {
        const std::string done = req.get_param_value("done");
        for (const Notice& notice : Notices)
            if (done == notice.word)
                return QString::fromUtf8(notice.text)
                    .arg(http::positiveNumber(req.get_param_value("n")));
        return {};
    }

    void showDashboard(const Req& req, Res& res, int status, const Session& session,
                       const QString& problem) {
        Store& store = m_context.store();
        Dashboard d;
        d.account = session.account;
        d.place = placeOf(req, session.account);
        d.problem = problem;
        // A problem hides the notice: the address may still carry "done" from an earlier form, and
        // the page would report success and failure together.
        d.notice = problem.isEmpty() ? noticeOf(req) : QString();
        d.siteAddress = siteAddress(req);
        if (session.account.isAdministrator())
            d.groups = store.groups();
        else if (const std::optional<Group> own = store.group(session.account.group))
            d.groups = {*own};
        // Fills only what the open tab shows. For the paged lists fetchCount() and keep() belong
        // together: the list is fetched by the first and must then be handed to the second.
        switch (d.place.show) {
        case Show::Waiting:
            d.pagination = Pagination::fromQuery(req, ListPage);
            d.pagination.oldestFirst = true;
            d.works =
                store.waiting(d.place.group, d.pagination.skipped(), d.pagination.fetchCount());
            d.pagination.keep(d.works);
            d.waitingCount = store.waitingCount(d.place.group);
            d.log = store.log(d.place.group, 0, 10);
            break;
        case Show::Public:
            d.pagination = Pagination::fromQuery(req, ListPage);
            d.works = store.approved(WorkKind::ChildWork, d.place.group, d.pagination.skipped(),
                                     d.pagination.fetchCount());
            d.pagination.keep(d.works);
            break;
        case Show::Log:
            d.pagination = Pagination::fromQuery(req, LogPage);
            d.log = store.log(d.place.group, d.pagination.skipped(), d.pagination.fetchCount());
            d.pagination.keep(d.log);
            break;
        // Reached by the administrator alone, as is Show::Site, because placeOf() moves a teacher
        // to the waiting works. The accounts can therefore be listed in full.
        case Show::Groups:
            d.accounts = store.accounts();
            for (const Group& group : d.groups)
                d.waitingByGroup.insert(group.id, store.waitingCount(group.id));
            break;
        case Show::Site:
            d.drawings = store.approved(WorkKind::Drawing, Group::SiteItself, 0, 200);
            d.waitingDrawings = store.waitingCount(WorkKind::Drawing);
            d.version = store.setting(family::key::Version);
            d.versionDate = store.setting(family::key::VersionDate);
            d.versionChanges = store.setting(family::key::VersionChanges);
            d.download = store.setting(family::key::Download);
            break;
        }
        http::html(res, status, dashboardPage(d, session.formToken()), http::cache::Never);
    }

    // Not owned: the context must outlive the handlers that route() leaves in the router.
    SiteContext& m_context;
};

} // namespace

void route(Router& router, SiteContext& context) {
    auto area = std::make_shared<Area>(context);
    using Guarded = Area::Guarded;
    router.Get("/admin", area->behindGate(Guarded::Page, &Area::dashboard), Reach::SiteOnly);
    // Made once and shared by all posts. The login has to be told apart before it, since the gate
    // would refuse a visitor who has no session yet.
    const auto act = area->behindGate(Guarded::Form, &Area::act);
    router.Post(
        "/admin",
        [area, act](const Req& req, Res& res, const Group& group) {
            // The login is the one form without a session.
            if (req.get_param_value("action") == "login")
                return area->login(req, res);
            act(req, res, group);
        },
        Reach::SiteOnly);
    router.Get(R"(/admin/img/(\d{1,18})(-small)?)",
               area->behindGate(Guarded::Picture, &Area::picture), Reach::SiteOnly);
}

} // namespace site::admin
