#include "site/family_pages.h"

#include "core/regular_file.h"
#include "site/html.h"
#include "site/http_util.h"
#include "site/picture_maker.h"
#include "site/site_context.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <unistd.h>

namespace site::family {

namespace {

using html::escape;

// "Маша, 5 лет": what a visitor sees of the child.
QString caption(const Work& work) {
    return escape(html::firstName(work.child)) + QStringLiteral(", ") +
           escape(html::ageText(work.age));
}

QString tiles(const QList<Work>& works) {
    QString out = QStringLiteral("<ul class=\"gallery\">");
    for (const Work& work : works) {
        const QSize thumb =
            PictureMaker::fitted(QSize(work.width, work.height), PictureMaker::ThumbSide);
        out += QStringLiteral("<li><a href=\"baby.php?id=%1\"><img src=\"img/%1-small.jpg\" "
                              "width=\"%2\" height=\"%3\" alt=\"Рисунок: %4\" loading=\"lazy\">"
                              "<p class=\"who\">%4</p><p class=\"when\">%5</p></a></li>")
                   .arg(work.id)
                   .arg(thumb.width())
                   .arg(thumb.height())
                   .arg(caption(work), html::dateText(work.approvedAt));
    }
    return out + QStringLiteral("</ul>");
}

const QString HowToSend = QStringLiteral(
    "<p class=\"note\">Как прислать работу ребенка: в программе откройте меню «Раскраски детей» "
    "и выберите «Отправить работу ребенка». Работа появится здесь, когда ее посмотрит "
    "взрослый.</p>");

QString packSection(const PackInfo& pack) {
    QString pictures;
    for (int i = 1; i <= pack.pictures.size(); ++i)
        pictures += QStringLiteral("<img src=\"pak/%1/%2.png\" alt=\"Страница %2 из набора «%3»\" "
                                   "loading=\"lazy\">")
                        .arg(QString::fromLatin1(pack.sha256))
                        .arg(i)
                        .arg(escape(pack.title));
    return QStringLiteral("<section class=\"pack\"><h2>%1</h2><p class=\"facts\">%2 · %3</p>"
                          "<div class=\"pages\">%4</div><a class=\"button\" href=\"pak/%5.pak\" "
                          "download>Скачать «%1»</a></section>")
        .arg(escape(pack.title), html::pagesText(pack.pages), html::sizeText(pack.size), pictures,
             QString::fromLatin1(pack.sha256));
}

QString packUrl(const PackInfo& pack) {
    return QStringLiteral("pak/%1.pak").arg(QString::fromLatin1(pack.sha256));
}

// The pack's name for a browser's "save as": the real name in UTF-8, and a plain one for old
// browsers.
std::string contentDisposition(const QString& name) {
    return "attachment; filename=\"raskraska.pak\"; filename*=UTF-8''" +
           QUrl::toPercentEncoding(name).toStdString();
}

void servePack(const PackShelf::Download& pack, httplib::Response& res) {
    res.set_header("Content-Disposition", contentDisposition(pack.name));
    if (pack.path.isEmpty()) {
        http::bytes(res, pack.bytes, "application/octet-stream", http::cache::Forever);
        return;
    }
    core::FileBytes::Status status = core::FileBytes::Missing;
    const int fd = core::openRegularFile(pack.path, &status);
    auto file = std::make_shared<QFile>();
    if (fd < 0 || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ||
        file->size() != pack.size || QFileInfo(pack.path).lastModified() != pack.modified) {
        if (fd >= 0 && !file->isOpen())
            ::close(fd);
        res.headers.erase("Content-Disposition");
        http::html(res, 404,
                   messagePage(QStringLiteral("Раскраска изменилась"),
                               QStringLiteral("Этот набор только что обновили. Откройте страницу "
                                              "<a href=\"raskraski.php\">Раскраски</a> заново.")));
        return;
    }
    res.status = 200;
    res.set_header("Cache-Control", http::cache::Forever);
    res.set_content_provider(size_t(pack.size), "application/octet-stream",
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                 char buffer[64 * 1024];
                                 if (!file->seek(qint64(offset)))
                                     return false;
                                 const qint64 got =
                                     file->read(buffer, qint64(std::min(length, sizeof buffer)));
                                 return got > 0 && sink.write(buffer, size_t(got));
                             });
}

QString drawingProblem(PictureMaker::Refusal refusal) {
    switch (refusal) {
    case PictureMaker::Refusal::TooLarge:
        return QStringLiteral("Картинка слишком большая: можно до 4096 x 4096 точек и 8 МБ.");
    case PictureMaker::Refusal::NotPicture:
        return QStringLiteral("Это не картинка PNG или JPEG.");
    case PictureMaker::Refusal::Damaged:
        return QStringLiteral("Картинка повреждена, ее не удалось прочитать.");
    case PictureMaker::Refusal::None:
        break;
    }
    return {};
}

void receiveDrawing(const httplib::Request& req, httplib::Response& res, SiteContext& context) {
    const auto form = [&res](int status, const QString& problem, const QString& title) {
        http::html(res, status, drawingForm(problem, title), http::cache::Never);
    };
    const httplib::MultipartFormData* titlePart = http::singlePart(req, "title");
    const std::optional<QString> title =
        titlePart ? http::visitorText(titlePart->content, MaxTitleChars) : std::nullopt;
    if (!title)
        return form(400, QStringLiteral("Напишите название: от 1 до 60 букв."), QString());
    const httplib::MultipartFormData* picture = http::singlePart(req, "picture");
    if (!picture || picture->content.empty())
        return form(400, QStringLiteral("Выберите картинку."), *title);
    Store& store = context.store();
    const QString address = context.clientAddress(req);
    if (store.admitDrawing(address, context.now(), context.options().uploadsPerHour) !=
        Store::Outcome::Done)
        return form(429,
                    QStringLiteral("С этого адреса прислали уже много картинок. "
                                   "Попробуйте через час."),
                    *title);
    const std::string& bytes = picture->content;
    const PictureMaker::Result made =
        PictureMaker::fromDrawing(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (made.refusal != PictureMaker::Refusal::None) {
        store.countUpload(address, context.now());
        return form(made.refusal == PictureMaker::Refusal::TooLarge ? 413 : 415,
                    drawingProblem(made.refusal), *title);
    }
    store.storeDrawing(address, *title, made.picture, context.now());
    http::html(res, 200, drawingThanks(*title), http::cache::Never);
}

QByteArray logo() {
    QFile file(QStringLiteral(":/site/raskraska.svg"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

QByteArray homePage(const QList<Work>& latest) {
    QString body = QStringLiteral(
        "<h1>Раскраски для детей от трех до восьми лет</h1>"
        "<p class=\"lead\">Это сайт программы «Zorbello раскраска». Здесь живут рисунки, которые "
        "раскрасили дети, и новые раскраски для программы.</p><div class=\"cards\">"
        "<a class=\"card\" href=\"baby.php\"><h2>Работы детей</h2><p>Рисунки, которые дети "
        "раскрасили и прислали из программы.</p></a>"
        "<a class=\"card\" href=\"raskraski.php\"><h2>Раскраски</h2><p>Наборы страниц для "
        "программы: посмотрите и скачайте.</p></a>"
        "<a class=\"card\" href=\"raski.php\"><h2>Прислать раскраску</h2><p>Нарисовали картинку "
        "для раскрашивания? Пришлите ее, и ее раскрасят другие дети.</p></a></div>");
    if (!latest.isEmpty())
        body += QStringLiteral("<h2>Новые работы</h2>") + tiles(latest) +
                QStringLiteral("<p><a class=\"button\" href=\"baby.php\">Все работы</a></p>");
    body += HowToSend;
    return html::page(QStringLiteral("Главная"), html::Section::Home, body);
}

QByteArray galleryPage(const QList<Work>& works, int page, bool hasNext) {
    QString body = QStringLiteral("<h1>Работы детей</h1>");
    if (works.isEmpty())
        body += page == 1 ? QStringLiteral("<p class=\"lead\">Здесь пока нет ни одной работы. "
                                           "Пришлите первую!</p>") +
                                HowToSend
                          : QStringLiteral("<p class=\"lead\">На этой странице работ нет. "
                                           "<a href=\"baby.php\">К новым работам</a></p>");
    else
        body += tiles(works);
    body += html::pager(QStringLiteral("baby.php"), page, hasNext);
    return html::page(QStringLiteral("Работы детей"), html::Section::Works, body);
}

QByteArray workPage(const Work& work) {
    const QString body =
        QStringLiteral("<p><a href=\"baby.php\">← Все работы</a></p><figure class=\"work\">"
                       "<img src=\"img/%1.jpg\" width=\"%2\" height=\"%3\" alt=\"Рисунок: %4\">"
                       "<figcaption>%4 · %5</figcaption></figure>")
            .arg(work.id)
            .arg(work.width)
            .arg(work.height)
            .arg(caption(work), html::dateText(work.approvedAt));
    return html::page(QStringLiteral("Работа: %1").arg(html::firstName(work.child)),
                      html::Section::Works, body);
}

QByteArray packsPage(const QList<PackInfo>& packs) {
    QString body = QStringLiteral(
        "<h1>Раскраски</h1><p class=\"lead\">Наборы страниц для программы «Zorbello раскраска». "
        "Скачайте набор и положите файл в папку «pak» рядом с программой (или в "
        "~/.local/share/raskraska/pak/): при следующем запуске его страницы появятся в "
        "списке раскрасок.</p>");
    if (packs.isEmpty())
        body += QStringLiteral("<p class=\"note\">Наборов пока нет.</p>");
    for (const PackInfo& pack : packs)
        body += packSection(pack);
    return html::page(QStringLiteral("Раскраски"), html::Section::Pages, body);
}

QByteArray drawingForm(const QString& problem, const QString& title) {
    QString body = QStringLiteral(
        "<h1>Прислать раскраску</h1><p class=\"lead\">Нарисовали картинку, которую интересно "
        "раскрасить? Пришлите ее сюда. Когда ее посмотрит взрослый, она появится в наборе "
        "«От родителей» на странице «Раскраски», и ее смогут раскрасить другие дети.</p>"
        "<p class=\"note\">Лучше всего подходят четкие черные линии на белом фоне и замкнутые "
        "области. Картинка PNG или JPEG, до 8 МБ и до 4096 x 4096 точек.</p>");
    if (!problem.isEmpty())
        body += QStringLiteral("<p class=\"problem\">%1</p>").arg(escape(problem));
    body +=
        QStringLiteral("<form class=\"box\" method=\"post\" action=\"raski.php\" "
                       "enctype=\"multipart/form-data\"><label for=\"title\">Название</label>"
                       "<input type=\"text\" id=\"title\" name=\"title\" maxlength=\"60\" required "
                       "value=\"%1\"><label for=\"picture\">Картинка</label><input type=\"file\" "
                       "id=\"picture\" name=\"picture\" accept=\"image/png,image/jpeg\" required>"
                       "<button class=\"button\" type=\"submit\">Отправить</button></form>")
            .arg(escape(title));
    return html::page(QStringLiteral("Прислать раскраску"), html::Section::Send, body);
}

QByteArray drawingThanks(const QString& title) {
    return html::page(
        QStringLiteral("Спасибо!"), html::Section::Send,
        QStringLiteral("<h1>Спасибо!</h1><p class=\"lead\">Раскраска «%1» получена. Она "
                       "появится в наборе «От родителей», когда ее посмотрит взрослый.</p>"
                       "<p><a class=\"button\" href=\"raski.php\">Прислать еще одну</a> "
                       "<a class=\"button quiet\" href=\"raskraski.php\">К раскраскам</a></p>")
            .arg(escape(title)));
}

QByteArray messagePage(const QString& title, const QString& text) {
    return html::page(
        title, html::Section::Other,
        QStringLiteral("<h1>%1</h1><p class=\"lead\">%2</p>").arg(escape(title), text));
}

QByteArray packsJson(const QList<PackInfo>& packs) {
    QJsonArray list;
    for (const PackInfo& pack : packs) {
        QJsonArray pictures;
        for (int i = 1; i <= pack.pictures.size(); ++i)
            pictures.append(
                QStringLiteral("pak/%1/%2.png").arg(QString::fromLatin1(pack.sha256)).arg(i));
        list.append(QJsonObject{
            {QStringLiteral("name"), pack.name},
            {QStringLiteral("title"), pack.title},
            {QStringLiteral("pages"), pack.pages},
            {QStringLiteral("size"), pack.size},
            {QStringLiteral("sha256"), QString::fromLatin1(pack.sha256)},
            {QStringLiteral("url"), packUrl(pack)},
            {QStringLiteral("pictures"), pictures},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("packs"), list}})
        .toJson(QJsonDocument::Compact);
}

QByteArray versionJson(const QString& version, const QString& date, const QString& changes,
                       const QString& download) {
    if (version.isEmpty())
        return {};
    QJsonArray lines;
    for (const QString& line : changes.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    return QJsonDocument(QJsonObject{
                             {QStringLiteral("version"), version},
                             {QStringLiteral("date"), date},
                             {QStringLiteral("changes"), lines},
                             {QStringLiteral("download"), download},
                         })
        .toJson(QJsonDocument::Compact);
}

void route(httplib::Server& server, SiteContext& context) {
    using Req = httplib::Request;
    using Res = httplib::Response;
    server.Get("/", [&context](const Req&, Res& res) {
        http::html(res, 200, homePage(context.store().approved(WorkKind::ChildWork, 0, 4)));
    });
    server.Get("/baby.php", [&context](const Req& req, Res& res) {
        if (req.has_param("id")) {
            const std::optional<std::string> id = http::single(req, "id");
            const std::optional<Work> work =
                id ? context.store().work(http::positiveNumber(*id)) : std::nullopt;
            if (!work || !work->approved() || work->kind != WorkKind::ChildWork)
                return http::html(
                    res, 404,
                    messagePage(QStringLiteral("Такой работы нет"),
                                QStringLiteral("Может быть, ее убрали с сайта. "
                                               "<a href=\"baby.php\">Все работы</a>")));
            return http::html(res, 200, workPage(*work));
        }
        const std::optional<std::string> page = http::single(req, "page");
        const qint64 number = page ? http::positiveNumber(*page) : 1;
        const int current = int(std::clamp<qint64>(number, 1, 1000000));
        QList<Work> works = context.store().approved(
            WorkKind::ChildWork, (current - 1) * WorksPerPage, WorksPerPage + 1);
        const bool hasNext = works.size() > WorksPerPage;
        if (hasNext)
            works.removeLast();
        http::html(res, 200, galleryPage(works, current, hasNext));
    });
    server.Get(R"(/img/(\d{1,18})(-small)?\.jpg)", [&context](const Req& req, Res& res) {
        const std::optional<QByteArray> picture =
            context.store().picture(http::positiveNumber(req.matches[1]), req.matches[2].matched);
        if (!picture)
            return http::text(res, 404, QStringLiteral("Такой картинки нет"));
        http::bytes(res, *picture, "image/jpeg", http::cache::Hour);
    });
    server.Get("/raskraski.php", [&context](const Req&, Res& res) {
        http::html(res, 200, packsPage(context.shelf().packs(context.store())));
    });
    server.Get("/packs.json", [&context](const Req&, Res& res) {
        http::json(res, packsJson(context.shelf().packs(context.store())));
    });
    server.Get(R"(/pak/([0-9a-f]{64})\.pak)", [&context](const Req& req, Res& res) {
        const std::optional<PackShelf::Download> pack =
            context.shelf().download(QByteArray::fromStdString(req.matches[1]), context.store());
        if (!pack)
            return http::html(res, 404,
                              messagePage(QStringLiteral("Такого набора нет"),
                                          QStringLiteral("Откройте страницу <a href=\"raskraski."
                                                         "php\">Раскраски</a> заново.")));
        servePack(*pack, res);
    });
    server.Get(R"(/pak/([0-9a-f]{64})/([1-9])\.png)", [&context](const Req& req, Res& res) {
        const std::optional<QByteArray> picture =
            context.shelf().picture(QByteArray::fromStdString(req.matches[1]),
                                    int(http::positiveNumber(req.matches[2])), context.store());
        if (!picture)
            return http::text(res, 404, QStringLiteral("Такой картинки нет"));
        http::bytes(res, *picture, "image/png", http::cache::Forever);
    });
    server.Get("/raski.php", [](const Req&, Res& res) { http::html(res, 200, drawingForm()); });
    server.Post("/raski.php",
                [&context](const Req& req, Res& res) { receiveDrawing(req, res, context); });
    server.Get("/version.json", [&context](const Req&, Res& res) {
        Store& store = context.store();
        const QByteArray body =
            versionJson(store.setting(key::Version), store.setting(key::VersionDate),
                        store.setting(key::VersionChanges), store.setting(key::Download));
        if (body.isEmpty())
            return http::text(res, 404, QStringLiteral("Версия программы на сайте не указана"));
        http::json(res, body);
    });
    server.Get("/site.css", [](const Req&, Res& res) {
        http::bytes(res, html::styleSheet(), "text/css; charset=utf-8", http::cache::Day);
    });
    server.Get("/logo.svg", [](const Req&, Res& res) {
        static const QByteArray svg = logo();
        http::bytes(res, svg, "image/svg+xml", http::cache::Day);
    });
}

} // namespace site::family
