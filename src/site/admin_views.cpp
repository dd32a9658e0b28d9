/*
 * Turns a filled Dashboard into the HTML of the adults' pages; nothing is fetched here, so what a
 * tab shows must already be in the struct it gets. dashboardPage() frames one tab body, chosen by
 * place.show, with the tab links and notes above and the logout form below. The tab functions
 * build their bodies from small helpers that return Markup, and the posting forms name their deed
 * in an "action" value. A Place travels in two ways, as a query made by address() and as hidden
 * fields made by placeFields(); both spell it through showName() and groupValue().
 */
#include "site/admin_views.h"

#include "site/html.h"
#include "site/picture_maker.h"

namespace site::admin {

namespace {

using html::Markup;
using Show = Place::Show;

// These words appear both in addresses and in posted forms, so renaming one changes links that
// adults may have saved, and whatever reads the query has to follow. The switch has no default,
// which lets a compiler warn when a new Show is left out.
const char* showName(Show show) {
    switch (show) {
    case Show::Waiting:
        return "waiting";
    case Show::Public:
        return "public";
    case Show::Log:
        return "log";
    case Show::Groups:
        return "groups";
    case Show::Site:
        return "site";
    }
    // Reached only by a value outside the enumeration; it falls back to the tab a fresh Place
    // starts on.
    return "waiting";
}

// AnyGroup is written as a word so that its internal number stays out of addresses. The site's own
// works are an ordinary number here: group 0 gives "0", group 3 gives "3", every group gives
// "all".
QString groupValue(qint64 group) {
    return group == Store::AnyGroup ? QStringLiteral("all") : QString::number(group);
}

// The field is named "csrf" in all the forms that post, the login's included, so one check on the
// receiving side can serve them all. GET forms such as the group filter do without it.
Markup hidden(const QByteArray& formToken) {
    return Markup::fill("<input type=\"hidden\" name=\"csrf\" value=\"%1\">",
                        QString::fromLatin1(formToken));
}

// The place's fields, so that the answer to the form returns to it.
Markup placeFields(const Place& place) {
    // The page is sent even when it is 1, unlike in address(). tickAll is not among the fields, so
    // the place a form sends back does not ask for ticked boxes.
    return Markup::fill("<input type=\"hidden\" name=\"show\" value=\"%1\">"
                        "<input type=\"hidden\" name=\"group\" value=\"%2\">"
                        "<input type=\"hidden\" name=\"page\" value=\"%3\">",
                        QString::fromLatin1(showName(place.show)), groupValue(place.group),
                        place.page);
}

// A form of one button that posts an action, with the fields given.
Markup actionForm(const char* action, const Markup& fields, const char* label, const char* style,
                  const QByteArray& formToken) {
    // The label goes through fromUtf8 because it is Russian text, while action and style are plain
    // ASCII names. The place is not added here: a caller that wants the answer to return to a page
    // has to put placeFields() into the fields.
    return Markup::fill("<form class=\"inline\" method=\"post\" action=\"admin\">%1"
                        "<input type=\"hidden\" name=\"action\" value=\"%2\">%3"
                        "<button class=\"button %4\" type=\"submit\">%5</button></form>",
                        hidden(formToken), QString::fromLatin1(action), fields,
                        QString::fromLatin1(style), QString::fromUtf8(label));
}

// The name "id" is shared with the checkboxes of tile(), which may send it many times in one form;
// here it is sent once, for a work, a group or an account, depending on the action beside it.
Markup idField(qint64 id) {
    return Markup::fill("<input type=\"hidden\" name=\"id\" value=\"%1\">", id);
}

// Looks only through the groups loaded into the dashboard, one by one, which is enough for the
// short lists shown here.
QString groupName(const Dashboard& d, qint64 id) {
    if (id == Group::SiteItself)
        return QStringLiteral("Сайт (без группы)");
    for (const Group& group : d.groups)
        if (group.id == id)
            return group.name;
    // Log entries outlive the group they mention, so an id without a match is an expected case and
    // gets words instead of an empty cell.
    return QStringLiteral("группа удалена");
}

// A drawing is known by its title and has no child or age to show, so the kind has to be tested
// before the other fields are used.
Markup describe(const Work& work) {
    if (work.kind == WorkKind::Drawing)
        return Markup::fill("Раскраска «%1»", work.title);
    // The adults see the name as it was sent; the public pages show the first name only.
    return Markup::fill("<strong>%1</strong>, %2", work.child, html::ageText(work.age));
}

// An empty text gives empty Markup, so dashboardPage() and loginPage() can add the note without
// testing for it first.
Markup problemNote(const QString& problem) {
    return problem.isEmpty() ? Markup() : Markup::fill("<p class=\"problem\">%1</p>", problem);
}

// Works like problemNote(), but the paragraph has the status role, so a screen reader announces
// what was done without moving the focus.
Markup noticeNote(const QString& notice) {
    return notice.isEmpty() ? Markup()
                            : Markup::fill("<p class=\"done\" role=\"status\">%1</p>", notice);
}

Markup tabs(const Dashboard& d) {
    struct Tab {
        Show show;
        const char* text;
        bool administrator;
    };
    // The order here is the order on the screen. The last field marks the tabs that only the
    // administrator is offered; leaving a link out is a matter of display and does not replace the
    // permission checks made for a request.
    static const Tab all[] = {
        {Show::Waiting, "Ждут проверки", false},
        {Show::Public, "На сайте", false},
        {Show::Log, "Журнал", false},
        {Show::Groups, "Группы и учителя", true},
        {Show::Site, "Раскраски и версия", true},
    };
    Markup out = Markup::literal("<nav class=\"tabs\" aria-label=\"Разделы\">");
    for (const Tab& tab : all) {
        if (tab.administrator && !d.account.isAdministrator())
            continue;
        // A fresh Place rather than a copy of the current one: changing tabs starts at the first
        // page with nothing ticked. The administrator's group choice is dropped too, while a
        // teacher's links stay with the teacher's own group.
        Place to;
        to.show = tab.show;
        to.group = d.account.isAdministrator() ? Store::AnyGroup : d.account.group;
        // The current tab is marked twice, by a class for the eye and by aria-current for a screen
        // reader.
        out += Markup::fill("<a href=\"%1\"%2>%3</a>", to.address(false),
                            tab.show == d.place.show
                                ? Markup::literal(" class=\"here\" aria-current=\"page\"")
                                : Markup(),
                            QString::fromUtf8(tab.text));
    }
    return out + Markup::literal("</nav>");
}

Markup whoIsIn(const Dashboard& d) {
    return d.account.isAdministrator()
               ? Markup::fill("<p class=\"who-in\">Вы вошли как %1, администратор.</p>",
                              d.account.login)
               : Markup::fill("<p class=\"who-in\">Вы вошли как %1, учитель: %2.</p>",
                              d.account.login, groupName(d, d.account.group));
}

// The administrator chooses whose works a tab shows; a teacher sees the own group's only.
Markup groupFilter(const Dashboard& d, bool everyGroup) {
    // Empty Markup lets the tabs add the filter for any account without asking who is in.
    if (!d.account.isAdministrator())
        return {};
    Markup options;
    // Captures the dashboard by reference to mark the current choice. Values are compared as
    // numbers before groupValue() turns them into text, so "all" and "0" cannot be confused.
    const auto option = [&](qint64 value, const QString& text) {
        return Markup::fill("<option value=\"%1\"%2>%3</option>", groupValue(value),
                            value == d.place.group ? Markup::literal(" selected") : Markup(), text);
    };
    if (everyGroup)
        options += option(Store::AnyGroup, QStringLiteral("Все группы"));
    options += option(Group::SiteItself, QStringLiteral("Сайт (без группы)"));
    for (const Group& group : d.groups)
        options += option(group.id, group.name);
    // Sent with GET, since it changes nothing, and so it needs no token. Only the tab and the
    // group go into the query: a page number from the old group would mean nothing in the new one,
    // so the list starts again from the first page.
    return Markup::fill("<form class=\"filter\" method=\"get\" action=\"admin\">"
                        "<input type=\"hidden\" name=\"show\" value=\"%1\">"
                        "<label for=\"group\">Группа</label><select id=\"group\" name=\"group\">"
                        "%2</select> <button class=\"button quiet\" type=\"submit\">Показать"
                        "</button></form>",
                        QString::fromLatin1(showName(d.place.show)), options);
}

// A work that can be ticked: the whole tile is the tick's label, so a click anywhere or Space
// on the focused box ticks it.
Markup tile(const Dashboard& d, const Work& work, bool waiting) {
    // The size is worked out from the full picture's size and written into the tag, so the browser
    // can reserve the place before the picture arrives and the tiles do not jump under the pointer
    // while someone is ticking.
    const QSize thumb =
        PictureMaker::fitted(QSize(work.width, work.height), PictureMaker::ThumbSide);
    // The two lists show different moments: a waiting work has the time it was sent, to the minute
    // or finer as the helper gives it, and a work on the site has the date it was approved.
    const QString when = waiting ? QStringLiteral("Прислано ") + html::dateTimeText(work.sentAt)
                                 : QStringLiteral("На сайте с ") + html::dateText(work.approvedAt);
    // A teacher's list holds one group, so naming it on each tile would add nothing.
    const Markup where =
        d.account.isAdministrator() ? Markup::fill(" · %1", groupName(d, work.group)) : Markup();
    // The checkbox stands outside the form and joins it through form="checked", which must equal
    // the id given in tickableList(). The link to the large picture is kept out of the label, so
    // opening it does not change the tick. The alt text is empty because the label already
    // describes the work in words.
    return Markup::fill(
        "<li><label class=\"pick\"><input type=\"checkbox\" name=\"id\" value=\"%1\" "
        "form=\"checked\"%2><img src=\"admin/img/%1-small\" width=\"%3\" height=\"%4\" "
        "alt=\"\"><span class=\"what\">%5</span></label><p class=\"when\">%6%7</p>"
        "<p class=\"more\"><a href=\"admin/img/%1\">Открыть крупно</a></p></li>",
        work.id, d.place.tickAll ? Markup::literal(" checked") : Markup(), thumb.width(),
        thumb.height(), describe(work), when, where);
}

// The buttons that act on the ticked works: one form above the list (the ticks belong to it),
// the same buttons again below it.
Markup bulkButtons(bool waiting, bool inForm) {
    // The lower buttons come after the form has been closed, so they need the form attribute to
    // submit it; the upper ones stand inside and do without.
    const Markup belong = inForm ? Markup() : Markup::literal(" form=\"checked\"");
    if (!waiting)
        return Markup::fill("<button class=\"button danger\" type=\"submit\" name=\"action\" "
                            "value=\"delete-checked\"%1>Убрать отмеченные с сайта</button>",
                            belong);
    // The pressed button itself supplies "action", which is how one form serves two decisions. A
    // hidden field of that name in the same form would be sent as well and make the choice
    // ambiguous.
    return Markup::fill("<button class=\"button\" type=\"submit\" name=\"action\" "
                        "value=\"approve-checked\"%1>Показать отмеченные на сайте</button> "
                        "<button class=\"button danger\" type=\"submit\" name=\"action\" "
                        "value=\"reject-checked\"%1>Отклонить отмеченные</button>",
                        belong);
}

Markup tickableList(const Dashboard& d, bool waiting, const QByteArray& formToken) {
    // The copy differs from the current place in tickAll alone, so its address opens the same tab,
    // group and page with the boxes ticked. This is how ticking a whole page works without a
    // script.
    Place ticked = d.place;
    ticked.tickAll = true;
    // The form is closed before the list begins, which keeps the tiles free to hold any markup;
    // the boxes and the lower buttons find it by its id. That id must be unique on the page, so a
    // tab can hold one such list.
    Markup out =
        Markup::fill("<form id=\"checked\" class=\"bulk\" method=\"post\" action=\"admin\">%1%2%3"
                     "<span class=\"ticks\"><a href=\"%4\">Отметить все на странице</a> · "
                     "<a href=\"%5\">Снять отметки</a></span></form><ul class=\"queue pickable\">",
                     hidden(formToken), placeFields(d.place), bulkButtons(waiting, true),
                     ticked.address(), d.place.address());
    for (const Work& work : d.works)
        out += tile(d, work, waiting);
    out += Markup::fill("</ul><div class=\"bulk\">%1</div>", bulkButtons(waiting, false));
    // The address is passed without a page number, leaving the page to the pagination links.
    return out + d.pagination.links(d.place.address(false));
}

// The wording completes the name in the column before it, and "(а)" fits both genders. A new
// LogAction needs its case here, or the log shows an empty cell for it.
QString actionText(LogAction action) {
    switch (action) {
    case LogAction::Approved:
        return QStringLiteral("показал(а) на сайте");
    case LogAction::Rejected:
        return QStringLiteral("отклонил(а)");
    case LogAction::Removed:
        return QStringLiteral("убрал(а) с сайта");
    case LogAction::RemovedByParent:
        return QStringLiteral("удалил(а) со страницы работы");
    }
    return {};
}

// Shared by the log tab, where it shows a page, and the waiting tab, where it shows the latest
// deeds. The text of the work comes from the entry itself, not from a Work, so a row can be drawn
// for a work that is gone.
Markup logTable(const Dashboard& d, const QList<LogEntry>& entries) {
    if (entries.isEmpty())
        return Markup::literal("<p>Пока ничего не сделано.</p>");
    Markup rows;
    for (const LogEntry& entry : entries)
        rows += Markup::fill("<tr><td>%1</td><td>%2</td><td>%3</td><td>№%4: %5</td>"
                             "<td>%6</td></tr>",
                             html::dateTimeText(entry.at), entry.who, actionText(entry.action),
                             entry.work, entry.what, groupName(d, entry.group));
    return Markup::fill("<div class=\"table\"><table class=\"log\"><thead><tr><th scope=\"col\">"
                        "Когда</th><th scope=\"col\">Кто</th><th scope=\"col\">Что сделал(а)</th>"
                        "<th scope=\"col\">Работа</th><th scope=\"col\">Группа</th></tr></thead>"
                        "<tbody>%1</tbody></table></div>",
                        rows);
}

Markup waitingTab(const Dashboard& d, const QByteArray& formToken) {
    // The heading counts the waiting works of the whole choice, not of the page: with 45 waiting
    // and 30 on a page it says 45 above 30 tiles.
    Markup body = d.place.group == Store::AnyGroup
                      ? Markup::fill("<h1>Ждут проверки: %1</h1>", d.waitingCount)
                      : Markup::fill("<h1>Ждут проверки: %1</h1><p class=\"lead\">%2</p>",
                                     d.waitingCount, groupName(d, d.place.group));
    body += groupFilter(d, true);
    // The pagination is kept even when the page has no works, because a later page can become
    // empty once its works have been decided on, and the adult needs a way back.
    body += d.works.isEmpty() ? Markup::literal("<p>Новых работ нет.</p>") +
                                    d.pagination.links(d.place.address(false))
                              : tickableList(d, true, formToken);
    // Built afresh so that the page number of the waiting list does not leak into the log's
    // address; only the group is carried over.
    Place log;
    log.show = Show::Log;
    log.group = d.place.group;
    body += Markup::fill("<h2>Последние действия</h2>%1<p><a href=\"%2\">Весь журнал</a></p>",
                         logTable(d, d.log), log.address(false));
    return body;
}

Markup publicTab(const Dashboard& d, const QByteArray& formToken) {
    Markup body = Markup::fill("<h1>На сайте</h1><p class=\"lead\">Группа: %1</p>",
                               groupName(d, d.place.group));
    // With false the filter leaves out the choice of every group, so this tab offers one group at
    // a time or the site's own works.
    body += groupFilter(d, false);
    body += d.works.isEmpty() ? Markup::literal("<p>Пока ни одной работы.</p>") +
                                    d.pagination.links(d.place.address(false))
                              : tickableList(d, false, formToken);
    return body;
}

// Takes no token because nothing here is posted: the filter is a GET form and the rest is a table
// and links.
Markup logTab(const Dashboard& d) {
    return Markup::literal("<h1>Журнал</h1><p class=\"lead\">Кто, когда и какую работу показал, "
                           "отклонил или убрал.</p>") +
           groupFilter(d, true) + logTable(d, d.log) + d.pagination.links(d.place.address(false));
}

// The site itself is not offered, unlike in groupFilter(), since a teacher is made for a real
// group. Nothing is marked as selected, so the browser starts on the first group.
Markup groupOptions(const Dashboard& d) {
    Markup options;
    for (const Group& group : d.groups)
        options += Markup::fill("<option value=\"%1\">%2</option>", group.id, group.name);
    return options;
}

Markup groupsTab(const Dashboard& d, const QByteArray& formToken) {
    Markup body = Markup::literal(
        "<h1>Группы и учителя</h1><p class=\"lead\">У каждой группы свой адрес сайта: его "
        "пишут в файл config.ini программы на компьютерах группы (строка SiteAddress=адрес), "
        "и работы детей приходят в эту группу. Учитель группы проверяет ее работы, и они "
        "появляются в ее галерее.</p>");
    if (d.groups.isEmpty())
        body += Markup::literal("<p>Групп пока нет.</p>");
    for (const Group& group : d.groups) {
        // The tab is left at its default, Waiting, so setting the group is enough to link to that
        // group's queue.
        Place waiting;
        waiting.group = group.id;
        // The group's id is part of the input ids, because the form is repeated for each group and
        // a label must point at its own field. Arguments are matched by position, and some are
        // used twice: the name is both the heading and the field's value. A group missing from
        // waitingByGroup counts as 0. The limits in the tags hold in the browser only, so the
        // receiving side cannot rely on them.
        body += Markup::fill(
            "<section class=\"box group\"><h2>%1</h2><p>Адрес сайта для программы: "
            "<code>%2/g/%3</code></p><p><a href=\"g/%3/baby.php\">Работы группы на сайте</a> · "
            "<a href=\"%4\">Ждут проверки: %5</a></p>"
            "<form class=\"row\" method=\"post\" action=\"admin\">%6"
            "<input type=\"hidden\" name=\"action\" value=\"group-save\">%7"
            "<label for=\"name-%8\">Название</label><input type=\"text\" id=\"name-%8\" "
            "name=\"name\" maxlength=\"60\" required value=\"%1\">"
            "<label for=\"limit-%8\">Рисунков в час с одного адреса</label>"
            "<input type=\"number\" id=\"limit-%8\" name=\"uploads_per_hour\" min=\"1\" "
            "max=\"10000\" required value=\"%9\"><button class=\"button\" "
            "type=\"submit\">Сохранить</button></form>",
            group.name, d.siteAddress, group.code, waiting.address(false),
            d.waitingByGroup.value(group.id), hidden(formToken), idField(group.id), group.id,
            group.uploadsPerHour);
        // A separate form after the first one is closed, since HTML forms cannot be nested and
        // removing must not send the edited name and limit. The section opened above ends here.
        body += actionForm("group-remove", idField(group.id), "Удалить группу", "danger quiet",
                           formToken) +
                Markup::literal("</section>");
    }
    body += Markup::fill(
        "<form class=\"box\" method=\"post\" action=\"admin\">%1<input type=\"hidden\" "
        "name=\"action\" value=\"group-add\"><h2>Новая группа</h2><label for=\"new-group\">"
        "Название</label><input type=\"text\" id=\"new-group\" name=\"name\" maxlength=\"60\" "
        "required placeholder=\"Группа Солнышко\"><label for=\"new-limit\">Рисунков в час с "
        "одного адреса (класс отправляет с одного)</label><input type=\"number\" "
        "id=\"new-limit\" name=\"uploads_per_hour\" min=\"1\" max=\"10000\" value=\"100\" "
        "required><button class=\"button\" type=\"submit\">Создать группу</button></form>",
        hidden(formToken));

    body += Markup::literal("<h2>Учителя</h2>");
    // Gathered apart from the body so that an empty result can be told from a list: accounts may
    // hold the administrator alone, so testing d.accounts would not do.
    Markup teachers;
    for (const Account& account : d.accounts) {
        // The administrator's password is set on the server, so that account gets neither a
        // password form nor a removal button here.
        if (account.isAdministrator())
            continue;
        teachers += Markup::fill(
            "<li><strong>%1</strong>, учитель: %2<form class=\"row\" method=\"post\" "
            "action=\"admin\">%3<input type=\"hidden\" name=\"action\" "
            "value=\"teacher-password\">%4<label for=\"password-%5\">Новый пароль</label>"
            "<input type=\"password\" id=\"password-%5\" name=\"password\" minlength=\"8\" "
            "autocomplete=\"new-password\" required><button class=\"button quiet\" "
            "type=\"submit\">Сменить пароль</button></form>%6</li>",
            account.login, groupName(d, account.group), hidden(formToken), idField(account.id),
            account.id,
            actionForm("teacher-remove", idField(account.id), "Удалить учителя", "danger quiet",
                       formToken));
    }
    body += teachers.isEmpty() ? Markup::literal("<p>Учителей пока нет.</p>")
                               : Markup::fill("<ul class=\"people\">%1</ul>", teachers);
    // Without a group the select would have no options and the form could not name the new
    // teacher's group, so it appears once the first group exists.
    if (!d.groups.isEmpty())
        body += Markup::fill(
            "<form class=\"box\" method=\"post\" action=\"admin\">%1<input type=\"hidden\" "
            "name=\"action\" value=\"teacher-add\"><h2>Новый учитель</h2><label "
            "for=\"new-login\">Имя для входа</label><input type=\"text\" id=\"new-login\" "
            "name=\"login\" maxlength=\"40\" required autocomplete=\"off\"><label "
            "for=\"new-password\">Пароль (не меньше 8 знаков)</label><input type=\"password\" "
            "id=\"new-password\" name=\"password\" minlength=\"8\" autocomplete=\"new-password\" "
            "required><label for=\"new-teacher-group\">Группа</label><select "
            "id=\"new-teacher-group\" name=\"group_id\">%2</select><button class=\"button\" "
            "type=\"submit\">Добавить учителя</button></form>",
            hidden(formToken), groupOptions(d));
    return body;
}

Markup siteTab(const Dashboard& d, const QByteArray& formToken) {
    Markup body = Markup::literal("<h1>Раскраски родителей</h1>");
    // One button refuses the whole queue of parents' drawings, so it carries no ids; what is
    // rejected is decided when the form arrives, not by what this page counted.
    if (d.waitingDrawings > 0)
        body += Markup::fill("<p>Ждут проверки: %1 (они среди работ, которые ждут проверки).</p>",
                             d.waitingDrawings) +
                actionForm("reject-waiting-drawings", Markup(),
                           "Отклонить все ждущие раскраски родителей", "danger", formToken);
    if (d.drawings.isEmpty())
        body += Markup::literal("<p>На сайте пока ни одной.</p>");
    else {
        Markup list;
        // These works are removed one at a time with their own buttons, without the ticks and
        // pages of the other lists.
        for (const Work& work : d.drawings)
            list += Markup::fill(
                "<li><a href=\"admin/img/%1\"><img src=\"admin/img/%1-small\" "
                "alt=\"\"></a><p>%2</p><p class=\"when\">На сайте с %3</p>%4</li>",
                work.id, describe(work), html::dateText(work.approvedAt),
                actionForm("delete", idField(work.id), "Убрать с сайта", "danger", formToken));
        body += Markup::fill("<ul class=\"queue\">%1</ul>", list);
    }
    // The fields are filled with the current values and sent together, so saving one change also
    // sends the others back as they stand in the form.
    body += Markup::fill(
        "<h2>Новая версия программы</h2><form class=\"box\" method=\"post\" "
        "action=\"admin\">%1<input type=\"hidden\" name=\"action\" value=\"version\">"
        "<label for=\"version\">Версия (пусто - не сообщать)</label><input type=\"text\" "
        "id=\"version\" name=\"version\" value=\"%2\"><label for=\"version_date\">Дата"
        "</label><input type=\"text\" id=\"version_date\" name=\"version_date\" "
        "value=\"%3\"><label for=\"version_changes\">Что нового (по строке на "
        "изменение)</label><textarea id=\"version_changes\" name=\"version_changes\" "
        "rows=\"5\">%4</textarea><label for=\"download\">Адрес для скачивания</label>"
        "<input type=\"text\" id=\"download\" name=\"download\" value=\"%5\">"
        "<button class=\"button\" type=\"submit\">Сохранить</button></form>",
        hidden(formToken), d.version, d.versionDate, d.versionChanges, d.download);
    return body;
}

} // namespace

// Relative, so it works under whatever path the site is served from. For the public tab, group 3,
// page 2 and tickAll it gives "admin?show=public&group=3&page=2&tick=all"; the first page is left
// out, which gives it one address.
QString Place::address(bool withPage) const {
    QString text = QStringLiteral("admin?show=%1&group=%2")
                       .arg(QString::fromLatin1(showName(show)), groupValue(group));
    if (withPage && page > 1)
        text += QStringLiteral("&page=%1").arg(page);
    if (tickAll)
        text += QStringLiteral("&tick=all");
    return text;
}

// The token comes from the caller because no session exists yet. When askLogin is false no "login"
// field is posted at all, so the receiver has to take its absence as the administrator.
QByteArray loginPage(const QByteArray& formToken, const QString& problem, bool askLogin) {
    // While the administrator is the only account, the password alone is asked for.
    const Markup login =
        askLogin ? Markup::literal("<label for=\"login\">Имя</label><input type=\"text\" "
                                   "id=\"login\" name=\"login\" autocomplete=\"username\" "
                                   "required>")
                 : Markup();
    const Markup body =
        Markup::literal("<h1>Вход для взрослых</h1>") + problemNote(problem) +
        Markup::fill("<form class=\"box\" method=\"post\" action=\"admin\">%1"
                     "<input type=\"hidden\" name=\"action\" value=\"login\">%2"
                     "<label for=\"password\">Пароль</label><input type=\"password\" "
                     "id=\"password\" name=\"password\" autocomplete=\"current-password\" "
                     "required><button class=\"button\" type=\"submit\">Войти</button></form>",
                     hidden(formToken), login);
    return html::page(QStringLiteral("Вход"), html::Section::Admin, body);
}

QByteArray noPasswordPage() {
    return html::page(
        QStringLiteral("Вход"), html::Section::Admin,
        Markup::literal("<h1>Вход для взрослых</h1><p class=\"note\">Пароль администратора еще не "
                        "задан. Задайте его на сервере командой "
                        "<code>raskraska-site --set-password</code>.</p>"));
}

// Draws whatever tab place.show names without looking at the account, so the caller must have
// settled that the account may see it and filled the fields that tab reads.
QByteArray dashboardPage(const Dashboard& d, const QByteArray& formToken) {
    Markup body = tabs(d) + whoIsIn(d) + problemNote(d.problem) + noticeNote(d.notice);
    switch (d.place.show) {
    case Show::Waiting:
        body += waitingTab(d, formToken);
        break;
    case Show::Public:
        body += publicTab(d, formToken);
        break;
    case Show::Log:
        body += logTab(d);
        break;
    case Show::Groups:
        body += groupsTab(d, formToken);
        break;
    case Show::Site:
        body += siteTab(d, formToken);
        break;
    }
    // Logging out is a POST with the token, so a mere link on another page cannot end the session.
    body += Markup::fill("<form class=\"logout\" method=\"post\" action=\"admin\">%1<input "
                         "type=\"hidden\" name=\"action\" value=\"logout\"><button "
                         "class=\"button quiet\" type=\"submit\">Выйти</button></form>",
                         hidden(formToken));
    return html::page(QStringLiteral("Проверка работ"), html::Section::Admin, body);
}

} // namespace site::admin
