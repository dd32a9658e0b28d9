/*
 * Builds the pages families see, and the two JSON lists for programs, from values handed in by the
 * caller. A page function puts together a Markup body from fixed text and filled patterns, then
 * gives it to html::page with a title, a menu section and, for addresses one level down, a depth
 * of 1. Links are relative, so one output serves both the site's root and a group's address. The
 * small helpers at the top keep captions and pack addresses alike across pages and JSON. Nothing
 * is remembered between calls; the one shared object is a constant note.
 */
#include "site/family_views.h"

#include "site/picture_maker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace site::family {

namespace {

using html::Markup;

// "Маша, 5 лет": what a visitor sees of the child.
QString caption(const Work& work) {
    // firstName keeps the first word of the child field, so whatever was typed after it stays off
    // the page. ageText turns a bare "5" into "5 лет" and leaves other wording as typed, apart
    // from trimming.
    return html::firstName(work.child) + QStringLiteral(", ") + html::ageText(work.age);
}

// An empty list would give an empty ul, so homePage and galleryPage check for works before calling
// this. The date shown is approvedAt, which means the list should hold approved works.
Markup tiles(const QList<Work>& works) {
    Markup out = Markup::literal("<ul class=\"gallery\">");
    for (const Work& work : works) {
        // The thumbnail's size is worked out from the full picture's stored size, without opening
        // a file. With width and height in the tag the browser can keep the right room before the
        // lazily loaded picture arrives.
        const QSize thumb =
            PictureMaker::fitted(QSize(work.width, work.height), PictureMaker::ThumbSide);
        // Placeholders are numbered, so one argument can serve several places: the id makes both
        // the link and the picture's address, the caption both the alt text and the visible line.
        out += Markup::fill("<li><a href=\"baby.php?id=%1\"><img src=\"img/%1-small.jpg\" "
                            "width=\"%2\" height=\"%3\" alt=\"Рисунок: %4\" loading=\"lazy\">"
                            "<p class=\"who\">%4</p><p class=\"when\">%5</p></a></li>",
                            work.id, thumb.width(), thumb.height(), caption(work),
                            html::dateText(work.approvedAt));
    }
    return out + Markup::literal("</ul>");
}

// Shared by the home page and the empty first gallery page, so the instructions read the same in
// both.
const Markup HowToSend = Markup::literal(
    "<p class=\"note\">Как прислать работу ребенка: в программе откройте меню «Раскраски детей» "
    "и выберите «Отправить работу ребенка». Работа появится здесь, когда ее посмотрит "
    "взрослый.</p>");

// Each byte becomes one character and no hex encoding is done here, so pack.sha256 must already be
// printable text. The result names the pack's file and its picture folder under "pak/".
QString packHash(const PackInfo& pack) {
    return QString::fromLatin1(pack.sha256);
}

Markup packSection(const PackInfo& pack) {
    Markup pictures;
    // Page addresses count from 1: three pictures give 1.png, 2.png and 3.png. packsJson numbers
    // them the same way, and the two must stay in step. The loop follows pack.pictures, while the
    // page count in the text below comes from pack.pages.
    for (int i = 1; i <= pack.pictures.size(); ++i)
        pictures += Markup::fill("<img src=\"pak/%1/%2.png\" alt=\"Страница %2 из набора «%3»\" "
                                 "loading=\"lazy\">",
                                 packHash(pack), i, pack.title);
    return Markup::fill("<section class=\"pack\"><h2>%1</h2><p class=\"facts\">%2 · %3</p>"
                        "<div class=\"pages\">%4</div><a class=\"button\" href=\"pak/%5.pak\" "
                        "download>Скачать «%1»</a></section>",
                        pack.title, html::pagesText(pack.pages), html::sizeText(pack.size),
                        pictures, packHash(pack));
}

// Relative to the site's address, for the JSON list. packSection writes the same "pak/HASH.pak"
// form in its own pattern, so a change of the address has to be made in both.
QString packUrl(const PackInfo& pack) {
    return QStringLiteral("pak/%1.pak").arg(packHash(pack));
}

} // namespace

QByteArray homePage(const QList<Work>& latest, const Group& group) {
    // A group's name is data and goes in through a placeholder; the site's own heading is fixed
    // text and needs none.
    Markup body =
        group.isSite()
            ? Markup::literal("<h1>Раскраски для детей от трех до восьми лет</h1>"
                              "<p class=\"lead\">Это сайт программы «Zorbello раскраска». Здесь "
                              "живут рисунки, которые раскрасили дети, и новые раскраски для "
                              "программы.</p>")
            : Markup::fill("<h1>%1</h1><p class=\"lead\">Здесь живут рисунки, которые "
                           "раскрасили дети группы, и раскраски для программы «Zorbello "
                           "раскраска».</p>",
                           group.name);
    // The card links have no leading slash. Opened from "/g/CODE/" they therefore lead to that
    // group's "baby.php" and not to the one at the root.
    body += Markup::literal(
        "<div class=\"cards\">"
        "<a class=\"card\" href=\"baby.php\"><h2>Работы детей</h2><p>Рисунки, которые дети "
        "раскрасили и прислали из программы.</p></a>"
        "<a class=\"card\" href=\"raskraski.php\"><h2>Раскраски</h2><p>Наборы страниц для "
        "программы: посмотрите и скачайте.</p></a>"
        "<a class=\"card\" href=\"raski.php\"><h2>Прислать раскраску</h2><p>Нарисовали картинку "
        "для раскрашивания? Пришлите ее, и ее раскрасят другие дети.</p></a></div>");
    // Heading, tiles and button come as one block or not at all, so a gallery without works goes
    // straight from the cards to the note.
    if (!latest.isEmpty())
        body += Markup::literal("<h2>Новые работы</h2>") + tiles(latest) +
                Markup::literal("<p><a class=\"button\" href=\"baby.php\">Все работы</a></p>");
    body += HowToSend;
    return html::page(group.isSite() ? QStringLiteral("Главная") : group.name, html::Section::Home,
                      body);
}

QByteArray galleryPage(const QList<Work>& works, const Pagination& pagination, const Group& group) {
    Markup body = group.isSite() ? Markup::literal("<h1>Работы детей</h1>")
                                 : Markup::fill("<h1>Работы детей: %1</h1>", group.name);
    // An empty list means two things. On page 1 there are no works yet, so the visitor is invited
    // to send one; on a later page, say 9 of 3, the number is past the end and a link leads back.
    // The + binds tighter than ?:, so HowToSend joins the first text only.
    if (works.isEmpty())
        body += pagination.page == 1
                    ? Markup::literal("<p class=\"lead\">Здесь пока нет ни одной работы. "
                                      "Пришлите первую!</p>") +
                          HowToSend
                    : Markup::literal("<p class=\"lead\">На этой странице работ нет. "
                                      "<a href=\"baby.php\">К новым работам</a></p>");
    else
        body += tiles(works);
    body += pagination.links(QStringLiteral("baby.php"));
    return html::page(group.isSite() ? QStringLiteral("Работы детей")
                                     : QStringLiteral("Работы детей: ") + group.name,
                      html::Section::Works, body);
}

QByteArray receiptPage(const Work& work, const QByteArray& secret) {
    // The secret is passed on in the picture's address and in the removal link, because each of
    // them is a separate request that knows nothing of this page.
    const QString key = QString::fromLatin1(secret);
    // The page is at "w/ID", so the relative "7.jpg?k=..." resolves to "w/7.jpg". The date is
    // sentAt, since a waiting work has no approval to show.
    Markup body = Markup::fill(
        "<h1>Работа: %1</h1><figure class=\"work\"><img src=\"%2.jpg?k=%3\" width=\"%4\" "
        "height=\"%5\" alt=\"Рисунок: %1\"><figcaption>%1 · прислано %6</figcaption></figure>",
        caption(work), work.id, key, work.width, work.height, html::dateText(work.sentAt));
    // approvedAt is read only in the approved branch. The gallery link needs "../" to climb out of
    // "w/".
    body += work.approved()
                ? Markup::fill("<p class=\"state shown\">Работа на сайте с %1. "
                               "<a href=\"../baby.php?id=%2\">Посмотреть ее в работах "
                               "детей</a></p>",
                               html::dateText(work.approvedAt), work.id)
                : Markup::literal("<p class=\"state waiting\">Работа ждёт проверки. Ее покажут в "
                                  "работах детей, когда ее посмотрит взрослый.</p>");
    // This link only asks: ask=1 goes along with the key, and the removal itself is posted from
    // removalQuestion's form. The "&amp;" is HTML spelling, which the browser reads back as a
    // plain "&".
    body += Markup::fill(
        "<p class=\"note\">Эту страницу видит только тот, у кого есть ее адрес: программа "
        "показала его после отправки и сохранила рядом с рисунком. Здесь можно в любой момент "
        "удалить работу с сайта.</p><p><a class=\"button danger\" href=\"%1?k=%2&amp;ask=1\">"
        "Удалить работу</a></p>",
        work.id, key);
    return html::page(QStringLiteral("Работа: ") + html::firstName(work.child),
                      html::Section::Other, body, 1);
}

QByteArray removalQuestion(const Work& work, const QByteArray& secret) {
    const QString key = QString::fromLatin1(secret);
    // The form posts to the work's own address with the key in a hidden field, so the key of that
    // request travels in the body. The "no" link is an ordinary GET back to the receipt, and there
    // the key has to be in the query.
    const Markup body = Markup::fill(
        "<h1>Удалить работу навсегда?</h1><p class=\"lead\">Рисунок «%1» исчезнет с сайта и из "
        "его базы. Вернуть его будет нельзя, но его копия останется в программе, в папке "
        "upload.</p><form class=\"confirm\" method=\"post\" action=\"%2\"><input type=\"hidden\" "
        "name=\"k\" value=\"%3\"><button class=\"button danger\" type=\"submit\">"
        "Да, удалить навсегда</button> <a class=\"button quiet\" href=\"%2?k=%3\">Нет, "
        "оставить</a></form>",
        caption(work), work.id, key);
    return html::page(QStringLiteral("Удалить работу?"), html::Section::Other, body, 1);
}

// Takes no Work, as there is none left to describe. The depth of 1 and the "../" in the link both
// assume an answer given at an address under "w/".
QByteArray removedPage() {
    return messagePage(QStringLiteral("Работа удалена"),
                       Markup::literal("Рисунок удален с сайта и из его базы навсегда. "
                                       "<a href=\"../baby.php\">Работы детей</a>"),
                       1);
}

// Shows the full picture, "img/ID.jpg", where tiles uses "-small.jpg". approvedAt is printed
// without asking approved(), so this is for works already shown; a waiting one has receiptPage.
QByteArray workPage(const Work& work) {
    const Markup body = Markup::fill(
        "<p><a href=\"baby.php\">← Все работы</a></p><figure class=\"work\">"
        "<img src=\"img/%1.jpg\" width=\"%2\" height=\"%3\" alt=\"Рисунок: %4\">"
        "<figcaption>%4 · %5</figcaption></figure>",
        work.id, work.width, work.height, caption(work), html::dateText(work.approvedAt));
    return html::page(QStringLiteral("Работа: ") + html::firstName(work.child),
                      html::Section::Works, body);
}

QByteArray packsPage(const QList<PackInfo>& packs) {
    Markup body = Markup::literal(
        "<h1>Раскраски</h1><p class=\"lead\">Наборы страниц для программы «Zorbello раскраска». "
        "Скачайте набор и положите файл в папку «pak» рядом с программой (или в "
        "~/.local/share/raskraska/pak/): при следующем запуске его страницы появятся в "
        "списке раскрасок.</p>");
    if (packs.isEmpty())
        body += Markup::literal("<p class=\"note\">Наборов пока нет.</p>");
    for (const PackInfo& pack : packs)
        body += packSection(pack);
    return html::page(QStringLiteral("Раскраски"), html::Section::Pages, body);
}

// Serves the first visit, with both arguments empty, and the return after a refusal, when the
// reason is shown and the title is filled in again. A browser does not let a page preset a file
// field, so the picture has to be chosen anew.
QByteArray drawingForm(const QString& problem, const QString& title) {
    Markup body = Markup::literal(
        "<h1>Прислать раскраску</h1><p class=\"lead\">Нарисовали картинку, которую интересно "
        "раскрасить? Пришлите ее сюда. Когда ее посмотрит взрослый, она появится в наборе "
        "«От родителей» на странице «Раскраски», и ее смогут раскрасить другие дети.</p>"
        "<p class=\"note\">Лучше всего подходят четкие черные линии на белом фоне и замкнутые "
        "области. Картинка PNG или JPEG, до 8 МБ и до 4096 x 4096 точек.</p>");
    if (!problem.isEmpty())
        body += Markup::fill("<p class=\"problem\">%1</p>", problem);
    // Without multipart/form-data the browser would send the file's name and not its contents.
    // maxlength repeats MaxTitleChars, so change them together. maxlength, required and accept
    // guide the browser only and do not bind what a request may contain.
    body +=
        Markup::fill("<form class=\"box\" method=\"post\" action=\"raski.php\" "
                     "enctype=\"multipart/form-data\"><label for=\"title\">Название</label>"
                     "<input type=\"text\" id=\"title\" name=\"title\" maxlength=\"60\" required "
                     "value=\"%1\"><label for=\"picture\">Картинка</label><input type=\"file\" "
                     "id=\"picture\" name=\"picture\" accept=\"image/png,image/jpeg\" required>"
                     "<button class=\"button\" type=\"submit\">Отправить</button></form>",
                     title);
    return html::page(QStringLiteral("Прислать раскраску"), html::Section::Send, body);
}

QByteArray drawingThanks(const QString& title) {
    return html::page(
        QStringLiteral("Спасибо!"), html::Section::Send,
        Markup::fill("<h1>Спасибо!</h1><p class=\"lead\">Раскраска «%1» получена. Она "
                     "появится в наборе «От родителей», когда ее посмотрит взрослый.</p>"
                     "<p><a class=\"button\" href=\"raski.php\">Прислать еще одну</a> "
                     "<a class=\"button quiet\" href=\"raskraski.php\">К раскраскам</a></p>",
                     title));
}

// The title is plain text, used for both the window and the heading, while text is ready Markup
// and is placed as such. depth must fit the address being answered, or the menu, style sheet and
// logo links point to the wrong place.
QByteArray messagePage(const QString& title, const Markup& text, int depth) {
    return html::page(title, html::Section::Other,
                      Markup::fill("<h1>%1</h1><p class=\"lead\">%2</p>", title, text), depth);
}

QByteArray packsJson(const QList<PackInfo>& packs) {
    QJsonArray list;
    for (const PackInfo& pack : packs) {
        QJsonArray pictures;
        for (int i = 1; i <= pack.pictures.size(); ++i)
            pictures.append(QStringLiteral("pak/%1/%2.png").arg(packHash(pack)).arg(i));
        list.append(QJsonObject{
            {QStringLiteral("name"), pack.name},
            {QStringLiteral("title"), pack.title},
            {QStringLiteral("pages"), pack.pages},
            {QStringLiteral("size"), pack.size},
            {QStringLiteral("sha256"), packHash(pack)},
            {QStringLiteral("url"), packUrl(pack)},
            {QStringLiteral("pictures"), pictures},
        });
    }
    // The "packs" key is present even with no packs, giving {"packs":[]}, so a program reads one
    // shape in both cases.
    return QJsonDocument(QJsonObject{{QStringLiteral("packs"), list}})
        .toJson(QJsonDocument::Compact);
}

QByteArray versionJson(const QString& version, const QString& date, const QString& changes,
                       const QString& download) {
    if (version.isEmpty())
        return {};
    // One text becomes a list with an entry per line. Trimming also removes the "\r" of Windows
    // line ends, and the second test drops lines of blanks that SkipEmptyParts lets through:
    // "A\r\n \r\nB" splits into "A\r", " \r" and "B", and ends as ["A","B"].
    QJsonArray lines;
    for (const QString& line : changes.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    // An empty date or download is still written, as "", so the four keys are there whenever a
    // version is set.
    return QJsonDocument(QJsonObject{
                             {QStringLiteral("version"), version},
                             {QStringLiteral("date"), date},
                             {QStringLiteral("changes"), lines},
                             {QStringLiteral("download"), download},
                         })
        .toJson(QJsonDocument::Compact);
}

} // namespace site::family
