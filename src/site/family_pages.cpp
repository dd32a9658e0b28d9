#include "site/family_pages.h"

#include "core/regular_file.h"
#include "site/auth.h"
#include "site/family_views.h"
#include "site/html.h"
#include "site/http_util.h"
#include "site/picture_maker.h"
#include "site/program_requests.h"
#include "site/site_context.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <unistd.h>

namespace site::family {

namespace {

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
        http::html(
            res, 404,
            messagePage(QStringLiteral("Раскраска изменилась"),
                        html::Markup::literal("Этот набор только что обновили. Откройте страницу "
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
    case PictureMaker::Refusal::TooComplex:
        return QStringLiteral("Картинка слишком сложная: сохраните ее как обычный, не "
                              "прогрессивный JPEG или как PNG.");
    case PictureMaker::Refusal::NotPicture:
        return QStringLiteral("Это не картинка PNG или JPEG.");
    case PictureMaker::Refusal::Unsupported:
        return QStringLiteral("Такой JPEG сайт не принимает: сохраните картинку как обычный JPEG "
                              "или как PNG.");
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
    const QString address = context.clientKey(req);
    if (store.admitDrawing(address, context.now(), context.options().uploadsPerHour) !=
        Store::Outcome::Done)
        return form(429,
                    QStringLiteral("С этого адреса прислали уже много картинок. "
                                   "Попробуйте через час."),
                    *title);
    const std::string& bytes = picture->content;
    const PictureMaker::Result made =
        PictureMaker::fromDrawing(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (made.refusal != PictureMaker::Refusal::None)
        return form(made.refusal == PictureMaker::Refusal::TooLarge ||
                            made.refusal == PictureMaker::Refusal::TooComplex
                        ? 413
                        : 415,
                    drawingProblem(made.refusal), *title);
    if (store.storeDrawing(*title, made.picture, context.now(), MaxWaitingDrawings) == 0)
        return form(503,
                    QStringLiteral("Сейчас проверки ждут слишком много раскрасок. Попробуйте "
                                   "прислать свою завтра."),
                    *title);
    http::html(res, 200, drawingThanks(*title), http::cache::Never);
}

// The work a receipt names, when its secret is right and it belongs where it was asked for.
// The secret is the whole of the proof: the same "no such work" for a wrong one as for none.
std::optional<Work> receiptWork(const httplib::Request& req, const Group& group,
                                SiteContext& context, QByteArray* secret) {
    const std::optional<std::string> key = http::single(req, "k");
    if (!key)
        return std::nullopt;
    *secret = QByteArray::fromStdString(*key);
    if (!auth::wellFormed(*secret, program::ReceiptBytes))
        return std::nullopt;
    std::optional<Work> work =
        context.store().receiptWork(http::positiveNumber(req.matches[1]), auth::tokenHash(*secret));
    if (!work || work->group != group.id)
        return std::nullopt;
    return work;
}

void noReceipt(httplib::Response& res) {
    http::html(res, 404,
               messagePage(QStringLiteral("Такой работы нет"),
                           html::Markup::literal(
                               "Может быть, ее уже удалили, или в адресе ошибка: откройте его "
                               "таким, каким его показала программа. <a href=\"../baby.php\">Все "
                               "работы</a>"),
                           1),
               http::cache::Never);
}

// The receipt's pages are the sender's alone (and answered never to be kept by a cache): never
// in a search engine.
void unlisted(httplib::Response& res) {
    res.set_header("X-Robots-Tag", "noindex, nofollow");
}

QByteArray logo() {
    QFile file(QStringLiteral(":/site/raskraska.svg"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

void route(Router& router, SiteContext& context) {
    using Req = httplib::Request;
    using Res = httplib::Response;
    router.Get("/", [&context](const Req&, Res& res, const Group& group) {
        http::html(res, 200,
                   homePage(context.store().approved(WorkKind::ChildWork, group.id, 0, 4), group));
    });
    router.Get("/baby.php", [&context](const Req& req, Res& res, const Group& group) {
        if (req.has_param("id")) {
            const std::optional<std::string> id = http::single(req, "id");
            const std::optional<Work> work =
                id ? context.store().work(http::positiveNumber(*id)) : std::nullopt;
            if (!work || !work->approved() || work->kind != WorkKind::ChildWork ||
                work->group != group.id)
                return http::html(
                    res, 404,
                    messagePage(QStringLiteral("Такой работы нет"),
                                html::Markup::literal("Может быть, ее убрали с сайта. "
                                                      "<a href=\"baby.php\">Все работы</a>")));
            return http::html(res, 200, workPage(*work));
        }
        Pagination pagination = Pagination::fromQuery(req, WorksPerPage);
        QList<Work> works = context.store().approved(WorkKind::ChildWork, group.id,
                                                     pagination.skipped(), pagination.fetchCount());
        pagination.keep(works);
        http::html(res, 200, galleryPage(works, pagination, group));
    });
    router.Get(R"(/img/(\d{1,18})(-small)?\.jpg)", [&context](const Req& req, Res& res,
                                                              const Group& group) {
        const qint64 id = http::positiveNumber(req.matches[1]);
        const bool small = req.matches[2].matched;
        Store& store = context.store();
        PictureCache& held = context.pictures();
        if (const std::optional<QByteArray> picture = held.find(id, small, group.id, store))
            return http::bytes(res, *picture, "image/jpeg", http::cache::Hour);
        const qint64 since = held.generation();
        const std::optional<QByteArray> picture = store.publicPicture(id, small, group.id);
        if (!picture)
            return http::text(res, 404, QStringLiteral("Такой картинки нет"));
        held.keep(id, small, group.id, *picture, since);
        http::bytes(res, *picture, "image/jpeg", http::cache::Hour);
    });
    router.Get(R"(/w/(\d{1,18}))", [&context](const Req& req, Res& res, const Group& group) {
        QByteArray secret;
        const std::optional<Work> work = receiptWork(req, group, context, &secret);
        if (!work)
            return noReceipt(res);
        http::html(res, 200,
                   req.has_param("ask") ? removalQuestion(*work, secret)
                                        : receiptPage(*work, secret),
                   http::cache::Never);
        unlisted(res);
    });
    router.Post(R"(/w/(\d{1,18}))", [&context](const Req& req, Res& res, const Group& group) {
        QByteArray secret;
        const std::optional<Work> work = receiptWork(req, group, context, &secret);
        if (!work ||
            !context.store().removeByParent(work->id, auth::tokenHash(secret), context.now()))
            return noReceipt(res);
        context.pictures().clear();
        http::html(res, 200, removedPage(), http::cache::Never);
        unlisted(res);
    });
    router.Get(R"(/w/(\d{1,18})\.jpg)", [&context](const Req& req, Res& res, const Group& group) {
        QByteArray secret;
        const std::optional<Work> work = receiptWork(req, group, context, &secret);
        const std::optional<QByteArray> picture =
            work ? context.store().picture(work->id, false) : std::nullopt;
        if (!picture)
            return http::text(res, 404, QStringLiteral("Такой картинки нет"));
        http::bytes(res, *picture, "image/jpeg", http::cache::Never);
        unlisted(res);
    });
    router.Get("/raskraski.php", [&context](const Req&, Res& res, const Group&) {
        http::html(res, 200, packsPage(context.shelf().packs(context.store())));
    });
    router.Get("/packs.json", [&context](const Req&, Res& res, const Group&) {
        http::json(res, packsJson(context.shelf().packs(context.store())));
    });
    router.Get(R"(/pak/([0-9a-f]{64})\.pak)", [&context](const Req& req, Res& res, const Group&) {
        const std::optional<PackShelf::Download> pack =
            context.shelf().download(QByteArray::fromStdString(req.matches[1]), context.store());
        if (!pack)
            return http::html(res, 404,
                              messagePage(QStringLiteral("Такого набора нет"),
                                          html::Markup::literal("Откройте страницу <a href=\""
                                                                "raskraski.php\">Раскраски</a> "
                                                                "заново.")));
        servePack(*pack, res);
    });
    router.Get(
        R"(/pak/([0-9a-f]{64})/([1-9])\.png)", [&context](const Req& req, Res& res, const Group&) {
            const std::optional<QByteArray> picture =
                context.shelf().picture(QByteArray::fromStdString(req.matches[1]),
                                        int(http::positiveNumber(req.matches[2])), context.store());
            if (!picture)
                return http::text(res, 404, QStringLiteral("Такой картинки нет"));
            http::bytes(res, *picture, "image/png", http::cache::Forever);
        });
    // Parents' drawings go to the site's own pack, from wherever they are sent.
    router.Get("/raski.php",
               [](const Req&, Res& res, const Group&) { http::html(res, 200, drawingForm()); });
    router.Post("/raski.php", [&context](const Req& req, Res& res, const Group&) {
        receiveDrawing(req, res, context);
    });
    router.Get("/version.json", [&context](const Req&, Res& res, const Group&) {
        Store& store = context.store();
        const QByteArray body =
            versionJson(store.setting(key::Version), store.setting(key::VersionDate),
                        store.setting(key::VersionChanges), store.setting(key::Download));
        if (body.isEmpty())
            return http::text(res, 404, QStringLiteral("Версия программы на сайте не указана"));
        http::json(res, body);
    });
    router.Get("/site.css", [](const Req&, Res& res, const Group&) {
        http::bytes(res, html::styleSheet(), "text/css; charset=utf-8", http::cache::Day);
    });
    router.Get("/logo.svg", [](const Req&, Res& res, const Group&) {
        static const QByteArray svg = logo();
        http::bytes(res, svg, "image/svg+xml", http::cache::Day);
    });
}

} // namespace site::family
