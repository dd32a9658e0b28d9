#include "site/admin_views.h"

#include "site/html.h"

namespace site::admin {

namespace {

using html::Markup;

Markup hidden(const QByteArray& formToken) {
    return Markup::fill("<input type=\"hidden\" name=\"csrf\" value=\"%1\">",
                        QString::fromLatin1(formToken));
}

// One button that posts an action about one work.
Markup actionButton(const char* action, qint64 id, const char* label, const char* style,
                    const QByteArray& formToken) {
    return Markup::fill("<form class=\"inline\" method=\"post\" action=\"admin\">%1"
                        "<input type=\"hidden\" name=\"action\" value=\"%2\">"
                        "<input type=\"hidden\" name=\"id\" value=\"%3\">"
                        "<button class=\"button %4\" type=\"submit\">%5</button></form>",
                        hidden(formToken), QString::fromLatin1(action), id,
                        QString::fromLatin1(style), QString::fromUtf8(label));
}

Markup describe(const Work& work) {
    if (work.kind == WorkKind::Drawing)
        return Markup::fill("Раскраска «%1»", work.title);
    // The admin sees the name as it was sent; the public pages show the first name only.
    return Markup::fill("<strong>%1</strong>, %2", work.child, html::ageText(work.age));
}

Markup workList(const QList<Work>& works, bool waiting, const QByteArray& formToken) {
    Markup out = Markup::literal("<ul class=\"queue\">");
    for (const Work& work : works) {
        const Markup actions =
            waiting ? actionButton("approve", work.id, "Показать на сайте", "", formToken) +
                          actionButton("reject", work.id, "Отклонить", "danger", formToken)
                    : actionButton("delete", work.id, "Убрать с сайта", "danger", formToken);
        // A waiting work can be ticked for the buttons that act on many at once.
        const Markup tick =
            waiting ? Markup::fill("<label class=\"tick\"><input type=\"checkbox\" name=\"id\" "
                                   "value=\"%1\" form=\"checked\"> отметить</label>",
                                   work.id)
                    : Markup();
        out += Markup::fill("<li><a href=\"admin/img/%1\"><img src=\"admin/img/%1-small\" "
                            "alt=\"\"></a>%6<p>%2</p><p class=\"when\">%3 %4</p>"
                            "<div class=\"actions\">%5</div></li>",
                            work.id, describe(work),
                            waiting ? QStringLiteral("Прислано") : QStringLiteral("На сайте с"),
                            html::dateText(waiting ? work.sentAt : work.approvedAt), actions, tick);
    }
    return out + Markup::literal("</ul>");
}

Markup problemNote(const QString& problem) {
    return problem.isEmpty() ? Markup() : Markup::fill("<p class=\"problem\">%1</p>", problem);
}

} // namespace

QByteArray loginPage(const QByteArray& formToken, const QString& problem) {
    const Markup body =
        Markup::literal("<h1>Вход для взрослых</h1>") + problemNote(problem) +
        Markup::fill("<form class=\"box\" method=\"post\" action=\"admin\">%1"
                     "<input type=\"hidden\" name=\"action\" value=\"login\">"
                     "<label for=\"password\">Пароль</label><input type=\"password\" "
                     "id=\"password\" name=\"password\" autocomplete=\"current-password\" "
                     "required><button class=\"button\" type=\"submit\">Войти</button></form>",
                     hidden(formToken));
    return html::page(QStringLiteral("Вход"), html::Section::Admin, body);
}

QByteArray noPasswordPage() {
    return html::page(
        QStringLiteral("Вход"), html::Section::Admin,
        Markup::literal("<h1>Вход для взрослых</h1><p class=\"note\">Пароль администратора еще не "
                        "задан. Задайте его на сервере командой "
                        "<code>raskraska-site --set-password</code>.</p>"));
}

QByteArray dashboardPage(const Dashboard& d, const QByteArray& formToken) {
    const auto listOr = [&](const QList<Work>& works, bool waiting, const char* none) {
        return works.isEmpty() ? Markup::fill("<p>%1</p>", QString::fromUtf8(none))
                               : workList(works, waiting, formToken);
    };
    Markup body = Markup::literal("<h1>Проверка работ</h1>") + problemNote(d.problem);
    body += Markup::fill("<h2>Ждут проверки: %1</h2>", d.waiting.size());
    body += listOr(d.waiting, true, "Новых работ нет.");
    if (!d.waiting.isEmpty())
        body += Markup::fill(
            "<form id=\"checked\" class=\"actions\" method=\"post\" action=\"admin\">%1"
            "<button class=\"button\" type=\"submit\" name=\"action\" "
            "value=\"approve-checked\">Показать отмеченные</button> "
            "<button class=\"button danger\" type=\"submit\" name=\"action\" "
            "value=\"reject-checked\">Отклонить отмеченные</button></form>",
            hidden(formToken));
    if (d.waitingDrawings > 0)
        body += Markup::fill("<form class=\"inline\" method=\"post\" action=\"admin\">%1"
                             "<input type=\"hidden\" name=\"action\" "
                             "value=\"reject-waiting-drawings\"><button class=\"button danger\" "
                             "type=\"submit\">Отклонить все ждущие раскраски родителей (%2)"
                             "</button></form>",
                             hidden(formToken), d.waitingDrawings);
    body += Markup::literal("<h2>Работы детей на сайте</h2>");
    body += listOr(d.works, false, "Пока ни одной.");
    body += d.pagination.links(QStringLiteral("admin"));
    body += Markup::literal("<h2>Раскраски родителей на сайте</h2>");
    body += listOr(d.drawings, false, "Пока ни одной.");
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
    body += Markup::fill("<form method=\"post\" action=\"admin\">%1<input type=\"hidden\" "
                         "name=\"action\" value=\"logout\"><button class=\"button quiet\" "
                         "type=\"submit\">Выйти</button></form>",
                         hidden(formToken));
    return html::page(QStringLiteral("Проверка работ"), html::Section::Admin, body);
}

} // namespace site::admin
