/*
 * Takes a child's picture in two steps and turns each failure into a status with a Russian text.
 * announce() checks the query's fields and records the expected file in the store. upload() must
 * then arrive with the same client key, group and file name: the store admits it, the decoder
 * remakes it, the store keeps it, and the answer carries the receipt. Every check replies and
 * returns at the first failure, so the cheap checks spare the costly decoding. The handlers share
 * only the store and the decoder permits.
 */
#include "site/program_requests.h"

#include "site/auth.h"
#include "site/html.h"
#include "site/http_util.h"
#include "site/picture_maker.h"
#include "site/site_context.h"
#include "site/store.h"

#include <QRegularExpression>
#include <algorithm>
#include <semaphore>
#include <thread>

namespace site::program {

namespace {

// What a refusal tells the parent, in the program's failure box.
struct Answer {
    int status;
    // UTF-8 text. Only the pointer is kept, so it must point to a string literal or something that
    // lives as long.
    const char* text;
};
const Answer BadName{400, "Неверное имя файла рисунка"};
const Answer BadChild{400, "Имя ребенка не подходит: нужно от 1 до 60 букв"};
const Answer BadAge{400, "Возраст не подходит: нужно от 1 до 20 знаков"};
const Answer NoPicture{400, "В запросе нет рисунка"};
const Answer NotAnnounced{403, "Сайт не ждал этот рисунок: отправьте его из программы еще раз"};
const Answer AlreadyReceived{409, "Этот рисунок уже получен"};
const Answer TooMany{429, "Слишком много рисунков за час, попробуйте позже"};

void reply(httplib::Response& res, const Answer& answer) {
    http::text(res, answer.status, QString::fromUtf8(answer.text));
}

// Done writes nothing here: callers compare with Done first and send their own 200.
void reply(httplib::Response& res, Store::Outcome outcome) {
    switch (outcome) {
    case Store::Outcome::NotAnnounced:
        return reply(res, NotAnnounced);
    case Store::Outcome::AlreadyReceived:
        return reply(res, AlreadyReceived);
    case Store::Outcome::TooMany:
        return reply(res, TooMany);
    case Store::Outcome::Done:
        break;
    }
}

// Looks the refusal up in the table. None has no row and would leave the response untouched, so
// callers test for it first.
void reply(httplib::Response& res, PictureMaker::Refusal refusal) {
    static const std::pair<PictureMaker::Refusal, Answer> answers[] = {
        {PictureMaker::Refusal::TooLarge,
         {413, "Рисунок слишком большой: можно до 4096 x 4096 точек и 8 МБ"}},
        {PictureMaker::Refusal::TooComplex,
         {413, "Рисунок слишком сложный: сохраните его как обычный, не прогрессивный JPEG"}},
        {PictureMaker::Refusal::NotPicture, {415, "Это не рисунок JPEG"}},
        {PictureMaker::Refusal::Unsupported,
         {415, "Такой JPEG сайт не принимает: сохраните рисунок как обычный JPEG"}},
        {PictureMaker::Refusal::Damaged, {400, "Рисунок поврежден"}},
    };
    for (const auto& [which, answer] : answers)
        if (which == refusal)
            return reply(res, answer);
}

// Decoding takes a core's time and up to 64 MB: no more at once than there are cores.
std::counting_semaphore<1024>& decoders() {
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that one
    // permit, since with none every upload would wait forever. The upper bound is the semaphore's
    // own maximum. The static makes all threads share one set of permits.
    static std::counting_semaphore<1024> permits(
        std::ptrdiff_t(std::clamp(std::thread::hardware_concurrency(), 1u, 1024u)));
    return permits;
}

void announce(const httplib::Request& req, httplib::Response& res, const Group& group,
              SiteContext& context) {
    const std::optional<std::string> fileName = http::single(req, "filename");
    if (!fileName || !isUploadName(QString::fromStdString(*fileName)))
        return reply(res, BadName);
    const std::optional<std::string> rawChild = http::single(req, "rebenok");
    const std::optional<QString> child =
        rawChild ? http::visitorText(*rawChild, MaxNameChars) : std::nullopt;
    // A text of acceptable length is not enough: its first name, as html::firstName() cuts it,
    // must also have a visible letter.
    if (!child || !html::hasVisibleLetter(html::firstName(*child)))
        return reply(res, BadChild);
    const std::optional<std::string> rawAge = http::single(req, "vozrast");
    const std::optional<QString> age =
        rawAge ? http::visitorText(*rawAge, MaxAgeChars) : std::nullopt;
    if (!age)
        return reply(res, BadAge);
    const Store::Outcome outcome = context.store().announce(
        context.clientKey(req), group.id, QString::fromStdString(*fileName), *child, *age,
        context.now(), group.announcementsPerHour());
    if (outcome != Store::Outcome::Done)
        return reply(res, outcome);
    http::text(res, 200, QStringLiteral("Ждем рисунок"));
}

void upload(const httplib::Request& req, httplib::Response& res, const Group& group,
            SiteContext& context) {
    const httplib::MultipartFormData* part = http::singlePart(req, "filename");
    if (!part)
        return reply(res, NoPicture);
    // Older senders put the whole local path into the file attribute: only its last name counts.
    const QString attribute = QString::fromStdString(part->filename);
    // Splits at either slash and takes the last section: "C:\Pics\AbCdE12345.jpg" gives
    // "AbCdE12345.jpg", and a bare name stays whole.
    const QString fileName = attribute.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    if (!isUploadName(fileName))
        return reply(res, BadName);
    const QString address = context.clientKey(req);
    Store& store = context.store();
    // Asked before decoding, so a picture nobody announced or one over the hourly limit takes no
    // decoder permit.
    const Store::Outcome admitted =
        store.admitUpload(address, group.id, fileName, context.now(), group.uploadsPerHour);
    if (admitted != Store::Outcome::Done)
        return reply(res, admitted);
    PictureMaker::Result made;
    {
        decoders().acquire();
        // Gives the permit back however the block ends, by an exception too. It is declared after
        // acquire(), so only a permit really taken is returned, and the block closes before the
        // store is called.
        struct Release {
            ~Release() { decoders().release(); }
        } release;
        made = PictureMaker::fromJpeg(
            QByteArrayView(part->content.data(), qsizetype(part->content.size())));
    }
    if (made.refusal != PictureMaker::Refusal::None)
        return reply(res, made.refusal);
    // The receipt: the work's own page, opened only with a secret that its sender alone gets.
    // The site keeps its hash.
    const QByteArray secret = auth::newToken(ReceiptBytes);
    qint64 id = 0;
    const Store::Outcome stored = store.storeUpload(address, group.id, fileName, made.picture,
                                                    context.now(), auth::tokenHash(secret), &id);
    // Admission does not settle this: decoding lies between the two calls, and another upload of
    // the same name may have been stored meanwhile.
    if (stored != Store::Outcome::Done)
        return reply(res, stored);
    // The first line is what every program has been told; a program that knows receipts finds
    // its page on the second.
    http::text(res, 200,
               QStringLiteral("Рисунок получен. Он появится на сайте после проверки\n%1%2")
                   .arg(QString::fromUtf8(ReceiptLine), receiptAddress(id, secret)));
}

} // namespace

QString receiptAddress(qint64 id, const QByteArray& secret) {
    // Without a leading slash the address stays under a group's own. Work 7 gives "w/7?k=" and the
    // secret.
    return QStringLiteral("w/%1?k=%2").arg(id).arg(QString::fromLatin1(secret));
}

bool isUploadName(const QString& name) {
    // Anchored at both ends, so a path or a trailing line break does not pass. Case counts in the
    // extension: "AbCdE12345.JPG" is refused.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{10}\\.jpg")));
    return pattern.match(name).hasMatch();
}

// The handlers keep a reference to context, which must outlive the router. Both routes use the
// default reach, so they also serve every group's address.
void route(Router& router, SiteContext& context) {
    router.Get("/write_image.php",
               [&context](const httplib::Request& req, httplib::Response& res, const Group& group) {
                   announce(req, res, group, context);
               });
    router.Post("/get_image.php",
                [&context](const httplib::Request& req, httplib::Response& res,
                           const Group& group) { upload(req, res, group, context); });
}

} // namespace site::program
