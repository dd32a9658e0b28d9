#include "online/version_check.h"

#include "core/plain_text.h"
#include "online/site.h"
#include "online/upload_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

namespace online {

namespace {

// More would not fit any window; the site's owner writes a few lines.
constexpr int MaxChanges = 50;
constexpr int MaxLineChars = 200;

std::optional<QList<qulonglong>> numbers(const QString& text) {
    if (!isVersion(text))
        return std::nullopt;
    QList<qulonglong> parts;
    for (const QString& part : text.split(QLatin1Char('.')))
        parts.append(part.toULongLong());
    return parts;
}

} // namespace

QString VersionOffer::versionText() const {
    return date.isEmpty() ? version : QStringLiteral("%1 от %2").arg(version, date);
}

bool isVersion(const QString& text) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}(\\.[0-9]{1,9}){0,3}")));
    return pattern.match(text).hasMatch();
}

std::optional<int> compareVersions(const QString& a, const QString& b) {
    const auto x = numbers(a), y = numbers(b);
    if (!x || !y)
        return std::nullopt;
    for (qsizetype i = 0; i < std::max(x->size(), y->size()); ++i) {
        const qulonglong p = x->value(i, 0), q = y->value(i, 0);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

std::optional<VersionOffer> parseVersionAnswer(const QByteArray& json, const QUrl& site) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue date = object.value(QLatin1String("date"));
    const QJsonValue changes = object.value(QLatin1String("changes"));
    const QJsonValue download = object.value(QLatin1String("download"));
    if (!version.isString() || !isVersion(version.toString()) || !date.isString() ||
        !changes.isArray() || !download.isString())
        return std::nullopt;

    VersionOffer offer;
    offer.version = version.toString();
    offer.date = core::plainLine(date.toString(), 60);
    const QJsonArray lines = changes.toArray();
    for (const QJsonValue& line : lines) {
        if (!line.isString())
            return std::nullopt;
        const QString text = core::plainLine(line.toString(), MaxLineChars);
        if (!text.isEmpty() && offer.changes.size() < MaxChanges)
            offer.changes.append(text);
    }
    // The site may name the file by a path of its own.
    const QUrl given(download.toString().trimmed(), QUrl::StrictMode);
    if (!given.isValid() || given.isEmpty())
        return std::nullopt;
    const QUrl address = given.isRelative() ? site.resolved(given) : given;
    offer.download = webAddressFromSetting(address.toString(QUrl::FullyEncoded));
    if (offer.download.isEmpty())
        return std::nullopt;
    return offer;
}

bool VersionCheck::isDue(const QDateTime& lastCheck, const QDateTime& now) {
    if (!lastCheck.isValid() || lastCheck > now)
        return true;
    return lastCheck.secsTo(now) >= 24 * 60 * 60;
}

VersionCheck::VersionCheck(QNetworkAccessManager& network, QString ourVersion, int timeoutMs,
                           QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_ours(std::move(ourVersion))
    , m_timeoutMs(timeoutMs) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_cut = true;
        if (m_reply)
            m_reply->abort(); // finishes the reply at once
    });
}

VersionCheck::~VersionCheck() {
    stop();
}

void VersionCheck::stop() {
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
}

void VersionCheck::start(const QUrl& site) {
    stop();
    m_site = site;
    m_body.clear();
    m_bytesRead = 0;
    m_cut = false;
    m_offer.reset();
    m_outcome = Outcome::Running;
    QNetworkReply* reply = m_network.get(makeRequest(sitePage(site, page::VersionNotice)));
    m_reply = reply;
    // A length announced past the cap is not waited for at all.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > MaxAnswerBytes) {
            m_cut = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &VersionCheck::read);
    connect(reply, &QNetworkReply::finished, this, &VersionCheck::replyFinished);
    // The whole answer within the limit: a site that trickles is given up like a silent one.
    m_timer.start(m_timeoutMs);
}

void VersionCheck::read() {
    if (!m_reply || m_cut)
        return;
    const QByteArray chunk = m_reply->read(MaxAnswerBytes + 1 - m_body.size());
    m_bytesRead += chunk.size();
    m_body += chunk;
    if (m_body.size() > MaxAnswerBytes) {
        m_cut = true;
        m_body.clear();
        m_reply->abort();
    }
}

void VersionCheck::replyFinished() {
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    m_timer.stop();
    if (!reply)
        return;
    reply->deleteLater();
    if (m_cut) {
        finish(Outcome::Failed);
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 404) {
        finish(Outcome::NotNewer); // the site offers no version at the moment
        return;
    }
    if (status != 200 || reply->error() != QNetworkReply::NoError) {
        finish(Outcome::Failed);
        return;
    }
    read();
    if (m_cut) {
        finish(Outcome::Failed);
        return;
    }
    m_offer = parseVersionAnswer(m_body, m_site);
    if (!m_offer) {
        finish(Outcome::Failed);
        return;
    }
    const std::optional<int> order = compareVersions(m_offer->version, m_ours);
    if (order && *order > 0) {
        finish(Outcome::Newer);
        return;
    }
    m_offer.reset();
    finish(Outcome::NotNewer);
}

void VersionCheck::finish(Outcome outcome) {
    m_outcome = outcome;
    if (outcome != Outcome::Newer)
        m_body.clear();
    emit finished();
}

} // namespace online
