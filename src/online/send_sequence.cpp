#include "online/send_sequence.h"

#include "core/regular_file.h"
#include "online/upload_request.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace online {

namespace {

QString describe(QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        const QString reason =
            reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        return QStringLiteral("сайт ответил ошибкой %1%2")
            .arg(status)
            .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
    }
    switch (reply.error()) {
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("сайт перенаправил запрос по неверному адресу");
    default:
        return QStringLiteral("нет связи с сайтом %1 (%2)")
            .arg(reply.url().host(), reply.errorString());
    }
}

} // namespace

SendSequence::SendSequence(QNetworkAccessManager& network, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_timeoutMs(timeoutMs) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort(); // finishes the reply at once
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
    emit stateChanged(state);
    if (isDone())
        emit finished();
}

void SendSequence::fail(const QString& why) {
    m_failure = why;
    setState(State::Failed);
}

void SendSequence::start(const Job& job) {
    m_job = job;
    m_failure.clear();
    m_timedOut = false;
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
    const MultipartForm form = uploadForm(m_job.fileName, jpeg.bytes);
    QNetworkRequest request = makeRequest(uploadUrl(m_job.site));
    request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType);
    setState(State::Uploading);
    watch(m_network.post(request, form.body));
}

void SendSequence::watch(QNetworkReply* reply) {
    m_reply = reply;
    // Any progress restarts the limit: a slow line still gets a large picture through, a site
    // that has stopped answering does not hold the window for ever.
    const auto alive = [this] { m_timer.start(m_timeoutMs); };
    connect(reply, &QNetworkReply::uploadProgress, this, alive);
    connect(reply, &QNetworkReply::downloadProgress, this, alive);
    // The answer is thrown away as it comes, so a long one never fills the memory.
    connect(reply, &QNetworkReply::readyRead, this,
            [reply] { reply->skip(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::finished, this, &SendSequence::replyFinished);
    alive();
}

void SendSequence::cancel() {
    if (isDone() || m_state == State::Idle)
        return;
    m_timer.stop();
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
    if (m_timedOut) {
        fail(QStringLiteral("сайт не ответил за %1 с").arg((m_timeoutMs + 999) / 1000));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(describe(*reply));
        return;
    }
    if (m_state == State::Announcing)
        upload(); // only after the announcement went through
    else
        setState(State::Sent);
}

} // namespace online
