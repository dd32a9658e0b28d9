#pragma once
// Whether the web site offers a newer program: one small request for "/version.json", made in
// the background, read strictly and compared with our own version. Nothing here is ever shown as
// an error: offline, a bad answer or an old version simply offer nothing.
#include "online/fetch.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace online {

// What the site offers, every text already one plain line.
struct VersionOffer {
    QString version; // "3.9"
    QString date;    // "1 марта 2026", may be empty
    QStringList changes;
    QUrl download; // http or https
    // "3.9 от 1 марта 2026", or the version alone.
    QString versionText() const;
};

// Numbers separated by dots ("3.10"), nothing else.
bool isVersion(const QString& text);
// Compares two versions number by number ("3.10" is after "3.9", "3.9" equals "3.9.0"): below
// zero, zero or above zero; nothing when either is not a version.
std::optional<int> compareVersions(const QString& a, const QString& b);

// The answer read strictly: an object with "version" (a version), "date" (a text), "changes" (a
// list of texts) and "download" (an http or https address, absolute or under the site).
// Anything else, or anything missing, gives nothing.
std::optional<VersionOffer> parseVersionAnswer(const QByteArray& json, const QUrl& site);

class VersionCheck : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Idle,
        Running,
        Newer,    // the site offers a version after ours
        NotNewer, // the site offers ours or an older one, or none at all (404)
        Failed,   // no answer, a slow, large or bad one: nothing is known
    };

    // The site's answer is a few hundred bytes; anything past this is not read.
    static constexpr qint64 MaxAnswerBytes = 64 * 1024;
    static constexpr int DefaultTimeoutMs = 30000;

    // At most once a day; a clock put back (the last check "in the future") checks again.
    static bool isDue(const QDateTime& lastCheck, const QDateTime& now);

    VersionCheck(QNetworkAccessManager& network, QString ourVersion,
                 int timeoutMs = DefaultTimeoutMs, QObject* parent = nullptr);

    void start(const QUrl& site);

    Outcome outcome() const { return m_outcome; }
    bool isDone() const { return m_outcome != Outcome::Idle && m_outcome != Outcome::Running; }
    // The offer when the outcome is Newer.
    const std::optional<VersionOffer>& offer() const { return m_offer; }
    // The answer's bytes when the outcome is Newer, to keep until the next check.
    QByteArray answer() const {
        return m_outcome == Outcome::Newer ? m_fetch.bytes() : QByteArray();
    }
    // How much of the answer was read: at most one byte past the cap.
    qint64 bytesRead() const { return m_fetch.received(); }

signals:
    void finished();

private:
    void fetched();
    void finish(Outcome outcome);

    QString m_ours;
    QUrl m_site;
    Fetch m_fetch;
    QTimer m_timer; // the whole answer, however slowly it trickles
    int m_timeoutMs;
    Outcome m_outcome = Outcome::Idle;
    std::optional<VersionOffer> m_offer;
};

} // namespace online
