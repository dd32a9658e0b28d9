#pragma once
// One GET from the site, asynchronous: the answer is kept in memory up to a limit, or handed to
// a sink piece by piece as it arrives (a pack written to disk). A site that falls silent is given
// up after a time without progress, one that trickles after a time in all if one is set; the
// user can cancel. A redirect is followed only on the same host (isOnSite). What went wrong is
// told in Russian.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace online {

class Fetch : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, Done, Failed, Cancelled };
    enum class Failure { None, Connection, Status, TooLarge, Silent, Slow, Redirect, Sink };
    // Takes each piece of the answer; false stops the fetch (a write failed).
    using Sink = std::function<bool(const QByteArray&)>;

    static constexpr int DefaultSilenceMs = 30000;

    Fetch(QNetworkAccessManager& network, qint64 limitBytes, QObject* parent = nullptr);
    ~Fetch() override;

    void setSink(Sink sink) { m_sink = std::move(sink); }
    void setSilenceLimit(int ms) { m_silenceMs = ms; }
    // The longest the whole answer may take; 0, the default, for no limit (a pack of a gigabyte
    // may take long, and shows its progress).
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }
    void setLimitBytes(qint64 bytes) { m_limit = bytes; }

    void start(const QUrl& url);
    void cancel();

    State state() const { return m_state; }
    bool isDone() const { return m_state != State::Idle && m_state != State::Running; }
    Failure failureKind() const { return m_failureKind; }
    // Why it failed, a Russian phrase for a sentence of the caller's; plain text.
    QString failure() const { return m_failure; }
    // The network library's own text behind it, for the details.
    QString failureDetail() const { return m_failureDetail; }
    // The answer, when there is no sink.
    const QByteArray& bytes() const { return m_bytes; }
    qint64 received() const { return m_received; }
    // The answer's HTTP status, 0 before one came.
    int status() const { return m_status; }
    QByteArray contentType() const { return m_contentType; }
    QUrl url() const { return m_url; }

signals:
    void progress(qint64 received, qint64 total); // total -1 while unknown
    void finished();

private:
    void take();
    void done();
    void fail(Failure kind, const QString& why, const QString& detail = QString());
    void stop(State state);

    QNetworkAccessManager& m_network;
    qint64 m_limit;
    int m_silenceMs = DefaultSilenceMs;
    int m_timeLimitMs = 0;
    Sink m_sink;
    QUrl m_url;
    QPointer<QNetworkReply> m_reply;
    QTimer m_silence;
    QTimer m_overall;
    State m_state = State::Idle;
    Failure m_failureKind = Failure::None;
    QString m_failure;
    QString m_failureDetail;
    QByteArray m_bytes;
    QByteArray m_contentType;
    qint64 m_received = 0;
    qint64 m_total = -1;
    int m_status = 0;
};

// Our phrase for a status that is not a success when something is fetched from the site.
QString fetchStatusSentence(int status);

} // namespace online
