/*
 * Asks the site for its version notice and tells whether it offers something newer than the
 * running program. start() launches the fetch and a timer; fetched() stops the timer, parses the
 * answer, compares the versions and ends through finish(). An offer is kept only when the outcome
 * is Newer.
 */
#include "online/version_check.h"

#include "core/plain_text.h"
#include "online/site.h"
#include "online/upload_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace online {

namespace {

// More would not fit any window; the site's owner writes a few lines.
constexpr int MaxChanges = 50;
constexpr int MaxLineChars = 200;

// isVersion limits each part to nine digits, at most 999999999, so the conversion below cannot
// overflow or fail.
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
    // The two-argument arg() replaces both places in one pass, so a "%1" inside the site's date
    // stays plain text.
    return date.isEmpty() ? version : QStringLiteral("%1 от %2").arg(version, date);
}

bool isVersion(const QString& text) {
    // The whole text has to match: one to four parts of digits, so "1.10" passes while "1.", "v1"
    // and an empty text do not.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,9}(\\.[0-9]{1,9}){0,3}")));
    return pattern.match(text).hasMatch();
}

std::optional<int> compareVersions(const QString& a, const QString& b) {
    const auto x = numbers(a), y = numbers(b);
    if (!x || !y)
        return std::nullopt;
    for (qsizetype i = 0; i < std::max(x->size(), y->size()); ++i) {
        // Parts compare as numbers, and a missing part counts as 0: 1.10 is above 1.9, and 1.2
        // equals 1.2.0.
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
        // One change that is not a string rejects the whole answer, even past the limit of 50,
        // while empty lines and surplus ones are merely left out.
        if (!line.isString())
            return std::nullopt;
        const QString text = core::plainLine(line.toString(), MaxLineChars);
        if (!text.isEmpty() && offer.changes.size() < MaxChanges)
            offer.changes.append(text);
    }
    // The site may name the file by a path of its own.
    offer.download = webAddressUnder(site, download.toString());
    if (offer.download.isEmpty())
        return std::nullopt;
    return offer;
}

bool VersionCheck::isDue(const QDateTime& lastCheck, const QDateTime& now) {
    // A last check in the future means the clock was set back; without this test no check would be
    // due until that time had passed.
    if (!lastCheck.isValid() || lastCheck > now)
        return true;
    return lastCheck.secsTo(now) >= 24 * 60 * 60;
}

VersionCheck::VersionCheck(QNetworkAccessManager& network, QString ourVersion, int timeoutMs,
                           QObject* parent)
    : QObject(parent)
    , m_ours(std::move(ourVersion))
    , m_fetch(network, MaxAnswerBytes)
    , m_timeoutMs(timeoutMs) {
    // The same limit serves twice: here for silence during the fetch, and in m_timer for the whole
    // fetch, which a slow trickle of bytes could otherwise stretch.
    m_fetch.setSilenceLimit(timeoutMs);
    connect(&m_fetch, &Fetch::finished, this, &VersionCheck::fetched);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, &m_fetch, &Fetch::cancel);
}

void VersionCheck::start(const QUrl& site) {
    m_site = site;
    // Clears the previous run's offer, so a failed check cannot leave an old one behind.
    m_offer.reset();
    m_outcome = Outcome::Running;
    m_timer.start(m_timeoutMs);
    m_fetch.start(sitePage(site, page::VersionNotice));
}

void VersionCheck::fetched() {
    m_timer.stop();
    if (m_fetch.state() != Fetch::State::Done) {
        // 404: the site offers no version at the moment. Anything else tells nothing.
        const bool none =
            m_fetch.failureKind() == Fetch::Failure::Status && m_fetch.status() == 404;
        finish(none ? Outcome::NotNewer : Outcome::Failed);
        return;
    }
    // Only a 200 answer is parsed; another status that the fetch counts as done ends as Failed.
    m_offer = m_fetch.status() == 200 ? parseVersionAnswer(m_fetch.bytes(), m_site) : std::nullopt;
    if (!m_offer) {
        finish(Outcome::Failed);
        return;
    }
    // If our own version text is malformed, the comparison has no result and counts as 0, so no
    // update is offered.
    if (compareVersions(m_offer->version, m_ours).value_or(0) > 0) {
        finish(Outcome::Newer);
        return;
    }
    m_offer.reset();
    finish(Outcome::NotNewer);
}

void VersionCheck::finish(Outcome outcome) {
    // Set before the signal, so that a slot connected to finished() already reads the final
    // outcome.
    m_outcome = outcome;
    emit finished();
}

} // namespace online
