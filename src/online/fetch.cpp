/*
 * Runs one GET at a time as a small state machine driven by the reply's signals and two timers.
 * start resets the last result and connects the reply, take moves arriving bytes to the sink or
 * into m_bytes, and done judges the finished answer. Success, failure and cancel end in stop,
 * which drops the reply and emits finished. The sink and the limits stay set from one start to the
 * next.
 */
#include "online/fetch.h"

#include "core/plain_text.h"
#include "online/network_failure.h"
#include "online/site.h"
#include "online/upload_request.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace online {

// The listed codes are tested before the ranges, so 503 reads as a busy site while 500 falls
// through to the general server error.
QString fetchStatusSentence(int status) {
    QString text;
    if (status == 404 || status == 410)
        text = QStringLiteral("на сайте этого больше нет");
    else if (status == 429 || status == 502 || status == 503 || status == 504)
        text = QStringLiteral("сайт сейчас занят, попробуйте позже");
    else if (status >= 500)
        text = QStringLiteral("на сайте произошла ошибка");
    else if (status >= 400)
        text = QStringLiteral("сайт отказал в запросе");
    else
        text = QStringLiteral("сайт ответил не так, как ожидалось");
    return QStringLiteral("%1 (код ответа %2)").arg(text).arg(status);
}

Fetch::Fetch(QNetworkAccessManager& network, qint64 limitBytes, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_limit(limitBytes) {
    m_silence.setSingleShot(true);
    m_overall.setSingleShot(true);
    connect(&m_overall, &QTimer::timeout, this, [this] {
        fail(Failure::Slow,
             QStringLiteral("сайт присылает ответ дольше %1").arg(shownDuration(m_timeLimitMs)));
    });
    connect(&m_silence, &QTimer::timeout, this, [this] {
        fail(Failure::Silent,
             QStringLiteral("сайт не отвечает дольше %1").arg(shownDuration(m_silenceMs)));
    });
}

Fetch::~Fetch() {
    // Passing the current state keeps stop from seeing a change, so finished is not emitted from
    // the destructor.
    stop(m_state);
}

void Fetch::start(const QUrl& url) {
    m_url = url;
    m_bytes.clear();
    m_contentType.clear();
    m_received = 0;
    m_total = -1;
    m_status = 0;
    m_failureKind = Failure::None;
    m_failure.clear();
    m_failureDetail.clear();
    m_state = State::Running;
    QNetworkRequest request = makeRequest(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = m_network.get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& to) {
        if (isOnSite(m_url, reply->url().resolved(to)))
            emit reply->redirectAllowed();
        else
            fail(Failure::Redirect, QStringLiteral("сайт отправил за ответом на другой адрес"));
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        m_status = httpStatus(*reply);
        // A declared length over the limit is refused before a byte of it is read.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            m_total = length.toLongLong();
            // An error page with a long body is let through here, so it ends as Status with its
            // code, not as TooLarge.
            if (m_total > m_limit && httpStatus(*reply) < 300)
                fail(Failure::TooLarge, QStringLiteral("ответ сайта больше, чем ожидалось"));
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &Fetch::take);
    connect(reply, &QNetworkReply::finished, this, &Fetch::done);
    m_silence.start(m_silenceMs);
    if (m_timeLimitMs > 0)
        m_overall.start(m_timeLimitMs);
}

void Fetch::take() {
    if (!m_reply || m_state != State::Running)
        return;
    m_silence.start(m_silenceMs);
    // Only a success's body is ours: an error page is thrown away as it comes.
    if (httpStatus(*m_reply) >= 300) {
        m_reply->skip(m_reply->bytesAvailable());
        return;
    }
    // Never more than one byte past the limit, however much has arrived at once.
    const QByteArray piece = m_reply->read(m_limit - m_received + 1);
    if (piece.isEmpty())
        return;
    m_received += piece.size();
    // With a limit of 100 and 90 received, at most 11 bytes are read: 10 make exactly 100 and
    // pass, 11 make 101 and fail.
    if (m_received > m_limit) {
        fail(Failure::TooLarge, QStringLiteral("ответ сайта больше, чем ожидалось"));
        return;
    }
    if (m_sink) {
        if (!m_sink(piece)) {
            fail(Failure::Sink, QString());
            return;
        }
    } else {
        m_bytes += piece;
    }
    emit progress(m_received, m_total);
}

void Fetch::done() {
    if (!m_reply || m_state != State::Running)
        return;
    // Bytes may still be waiting in the reply. Reading them can fail the fetch, or a progress
    // listener can cancel it, and then m_reply is null, hence the second state check.
    take();
    if (m_state != State::Running)
        return;
    QNetworkReply& reply = *m_reply;
    const int status = m_status = httpStatus(reply);
    // Tested before error(), because Qt reports 4xx and 5xx as errors too and the status gives the
    // clearer sentence. Without an answer the status is 0 and error() decides.
    if (status >= 300) {
        fail(Failure::Status, fetchStatusSentence(status));
        return;
    }
    if (reply.error() != QNetworkReply::NoError) {
        fail(Failure::Connection, connectionFailure(reply), reply.errorString());
        return;
    }
    m_contentType = reply.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    stop(State::Done);
}

void Fetch::fail(Failure kind, const QString& why, const QString& detail) {
    if (m_state != State::Running)
        return;
    m_failureKind = kind;
    m_failure = why;
    m_failureDetail = core::printableText(detail);
    stop(State::Failed);
}

void Fetch::cancel() {
    if (m_state == State::Running)
        stop(State::Cancelled);
}

void Fetch::stop(State state) {
    m_silence.stop();
    m_overall.stop();
    if (QNetworkReply* reply = m_reply) {
        // Cleared and disconnected before abort, which emits finished at once and would otherwise
        // re-enter done. deleteLater is needed because this can run inside one of the reply's own
        // signals.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    const bool ended = m_state == State::Running && state != State::Running;
    m_state = state;
    if (ended)
        emit finished();
}

} // namespace online
