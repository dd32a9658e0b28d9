#include "online/send_sequence.h"

#include "core/plain_text.h"
#include "core/regular_file.h"
#include "online/network_failure.h"
#include "online/upload_receipt.h"
#include "online/upload_request.h"

#include <QDateTime>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>

namespace online {

QString SendSequence::statusSentence(int status) {
    struct Sentence {
        int status;
        const char16_t* text;
    };
    static const Sentence sentences[] = {
        {400, u"сайт не понял запрос"},
        {401, u"сайт не разрешил отправку"},
        {403, u"сайт не разрешил отправку"},
        {404, u"на сайте нет страницы для приёма рисунков"},
        {405, u"сайт не принимает рисунки по этому адресу"},
        {408, u"сайт не дождался рисунка"},
        {410, u"на сайте нет страницы для приёма рисунков"},
        {413, u"рисунок слишком большой для сайта"},
        {429, u"сайт просит отправить рисунок позже"},
        {500, u"на сайте произошла ошибка"},
        {502, u"сайт сейчас недоступен, попробуйте позже"},
        {503, u"сайт сейчас недоступен, попробуйте позже"},
        {504, u"сайт сейчас недоступен, попробуйте позже"},
    };
    QString text;
    for (const Sentence& s : sentences)
        if (s.status == status)
            text = QString::fromUtf16(s.text);
    if (text.isEmpty())
        text = status >= 500 ? QStringLiteral("на сайте произошла ошибка")
               : status >= 400 ? QStringLiteral("сайт отказался принять рисунок")
                               : QStringLiteral("сайт ответил не так, как ожидалось");
    return QStringLiteral("%1 (код ответа %2)").arg(text).arg(status);
}

QString SendSequence::siteReason(const QByteArray& contentType, const QByteArray& body) {
    const QByteArray type = contentType.trimmed().toLower();
    const qsizetype semicolon = type.indexOf(';');
    const QByteArray mime = semicolon < 0 ? type : type.left(semicolon).trimmed();
    const QByteArray parameters = semicolon < 0 ? QByteArray() : type.mid(semicolon);
    const bool utf8 = !parameters.contains("charset") || parameters.contains("charset=utf-8");
    if (mime != "text/plain" || !utf8 || body.size() > MaxReasonBytes)
        return {};
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = QString(decode(body)).trimmed();
    if (decode.hasError() || text.isEmpty() || text.size() > MaxReasonChars)
        return {};
    // Letters of the two alphabets our site writes in, digits and a sentence's punctuation:
    // nothing that could be markup, a control or a direction mark.
    static const QString punctuation =
        QStringLiteral(" .,:;!?-()\u00AB\u00BB\"'/%+\u2013\u2014\u2116");
    int cyrillic = 0, latin = 0;
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Cyrillic && c.isLetter())
            ++cyrillic;
        else if (c.isLetter() && c.unicode() < 0x80)
            ++latin;
        else if (!c.isDigit() || c.unicode() >= 0x80)
            if (!punctuation.contains(c))
                return {};
    }
    // A Russian sentence: Latin only for a word such as "JPEG".
    if (cyrillic == 0 || latin * 2 > cyrillic)
        return {};
    return core::plainLine(text, MaxReasonChars);
}

bool SendSequence::redirectAllowed(const QUrl& from, const QUrl& to) {
    if (!to.isValid() || to.host().isEmpty() || to.host().compare(from.host(), Qt::CaseInsensitive))
        return false;
    const QString scheme = from.scheme().toLower(), next = to.scheme().toLower();
    if (scheme == next)
        return to.port(next == u"https" ? 443 : 80) == from.port(scheme == u"https" ? 443 : 80);
    return scheme == u"http" && next == u"https";
}

SendSequence::SendSequence(QNetworkAccessManager& network, int timeoutMs, int overallLimitMs,
                           QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_timeoutMs(timeoutMs)
    , m_overallLimitMs(overallLimitMs) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort(); // finishes the reply at once
    });
    m_overall.setSingleShot(true);
    connect(&m_overall, &QTimer::timeout, this, [this] {
        m_overrun = true;
        if (m_reply)
            m_reply->abort();
    });
}

SendSequence::~SendSequence() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void SendSequence::setState(State state) {
    m_state = state;
    if (isDone()) {
        m_timer.stop();
        m_overall.stop();
    }
    emit stateChanged(state);
    if (isDone())
        emit finished();
}

void SendSequence::fail(const QString& why, const QString& detail) {
    m_failure = why;
    m_failureDetail = core::printableText(detail);
    setState(State::Failed);
}

void SendSequence::start(const Job& job) {
    m_job = job;
    m_failure.clear();
    m_failureDetail.clear();
    m_refusalReason.clear();
    m_receipt.clear();
    m_receiptFile.clear();
    m_timedOut = false;
    m_overrun = false;
    m_redirects = 0;
    m_overall.start(m_overallLimitMs);
    setState(State::Announcing);
    // The answer is never examined: only an error counts.
    watch(m_network.get(makeRequest(announceUrl(job.site, job.fileName, job.childName, job.age))));
}

void SendSequence::upload() {
    const core::FileBytes jpeg = core::readRegularFile(m_job.path, MaxPictureBytes);
    if (jpeg.status != core::FileBytes::Ok) {
        fail(QStringLiteral("рисунок не удалось прочитать"));
        return;
    }
    MultipartForm form = uploadForm(m_job.fileName, jpeg.bytes);
    m_form = std::move(form.body);
    m_formType = form.contentType;
    setState(State::Uploading);
    post(uploadUrl(m_job.site));
}

void SendSequence::post(const QUrl& url) {
    QNetworkRequest request = makeRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, m_formType);
    // Redirects of the upload are ours to follow: the network library would repeat a POST
    // answered by 301, 302 or 303 as a GET without the picture, and call that a success.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    watch(m_network.post(request, m_form));
}

void SendSequence::watch(QNetworkReply* reply) {
    m_reply = reply;
    // Any progress restarts the silence limit: a slow line still gets a large picture through,
    // a site that has stopped answering does not hold the window for ever, and the overall
    // limit ends a site that keeps trickling.
    const auto alive = [this] { m_timer.start(m_timeoutMs); };
    connect(reply, &QNetworkReply::uploadProgress, this, alive);
    connect(reply, &QNetworkReply::downloadProgress, this, alive);
    // Only the start of the answer is kept, for a refusal's reason; the rest is thrown away as
    // it comes, so a long one never fills the memory.
    m_answer.clear();
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        keepAnswerStart(*reply);
        reply->skip(reply->bytesAvailable());
    });
    connect(reply, &QNetworkReply::finished, this, &SendSequence::replyFinished);
    alive();
}

void SendSequence::keepAnswerStart(QNetworkReply& reply) {
    // One byte past the limit tells a long answer from one that just fits.
    if (m_answer.size() <= MaxReasonBytes)
        m_answer += reply.read(MaxReasonBytes + 1 - m_answer.size());
}

void SendSequence::cancel() {
    if (isDone() || m_state == State::Idle)
        return;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    setState(State::Cancelled);
}

void SendSequence::replyFinished() {
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    m_timer.stop();
    if (!reply)
        return;
    reply->deleteLater();
    if (m_overrun) {
        fail(QStringLiteral("сайт не принял рисунок за %1, связь слишком медленная")
                 .arg(shownDuration(m_overallLimitMs)));
        return;
    }
    if (m_timedOut) {
        fail(QStringLiteral("сайт не ответил за %1").arg(shownDuration(m_timeoutMs)));
        return;
    }
    const int status = httpStatus(*reply);
    if (status >= 400) {
        if (status < 500) {
            keepAnswerStart(*reply);
            m_refusalReason = siteReason(
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), m_answer);
        }
        fail(statusSentence(status));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(connectionFailure(*reply), reply->errorString());
        return;
    }
    if (m_state == State::Announcing)
        upload(); // only after the announcement went through
    else
        uploadAnswered(*reply);
}

void SendSequence::uploadAnswered(QNetworkReply& reply) {
    const int status = httpStatus(reply);
    // Only a success status answering the POST itself means the picture arrived. What the
    // answer says beyond its status is only ever the receipt: any answer of success counts.
    if (status >= 200 && status < 300) {
        keepAnswerStart(reply);
        m_receipt = receiptFromAnswer(
            m_job.site, reply.header(QNetworkRequest::ContentTypeHeader).toByteArray(), m_answer);
        m_receiptFile =
            writeReceipt(m_job.path, m_job.site, m_receipt, QDateTime::currentSecsSinceEpoch());
        setState(State::Sent);
        return;
    }
    const QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status < 300 || status >= 400 || target.isEmpty()) {
        fail(statusSentence(status));
        return;
    }
    const QUrl from = reply.url();
    const QUrl to = from.resolved(target);
    if (!redirectAllowed(from, to)) {
        fail(QStringLiteral("сайт перенаправил рисунок на другой адрес (%1)")
                 .arg(core::plainLine(to.host(), 60)));
        return;
    }
    if (++m_redirects > MaxRedirects) {
        fail(QStringLiteral("сайт перенаправил рисунок слишком много раз"));
        return;
    }
    // The picture again, whatever the status: 301, 302 and 303 as well as 307 and 308.
    post(to);
}

} // namespace online
