#pragma once
// Sending one picture: the announcement, then the upload, each an asynchronous request with a
// time limit, so the window stays alive and the user can cancel. A test drives it with a local
// server and watches its state.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace online {

class SendSequence : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Announcing, Uploading, Sent, Failed, Cancelled };
    struct Job {
        QUrl site;
        QString fileName; // the name alone, as the site gets it
        QString path;     // the JPEG in the upload folder
        QString childName;
        QString age;
    };

    static constexpr int DefaultTimeoutMs = 30000;
    // The whole sending, both requests: a large picture (1 MB) gets through a slow mobile line
    // (32 kbit/s, 4 KB a second) in about four minutes; a site that trickles a byte now and then
    // holds the window no longer than this.
    static constexpr int DefaultOverallLimitMs = 5 * 60 * 1000;
    // Redirects of the upload followed at most.
    static constexpr int MaxRedirects = 10;
    // A kept picture larger than this is not ours to send.
    static constexpr qint64 MaxPictureBytes = 64 * 1024 * 1024;

    // timeoutMs: how long a request may go without any progress before it is given up;
    // overallLimitMs: how long the whole sending may take.
    SendSequence(QNetworkAccessManager& network, int timeoutMs = DefaultTimeoutMs,
                 int overallLimitMs = DefaultOverallLimitMs, QObject* parent = nullptr);
    ~SendSequence() override;

    void start(const Job& job);
    // Stops the request under way; the state becomes Cancelled.
    void cancel();

    State state() const { return m_state; }
    bool isDone() const {
        return m_state == State::Sent || m_state == State::Failed || m_state == State::Cancelled;
    }
    // Why the sending failed, in Russian, for the user: always our own sentence, never the
    // site's wording.
    QString failure() const { return m_failure; }
    // The reason our site gave with a refusal, one plain line; empty when it gave none that
    // passes siteReason().
    QString refusalReason() const { return m_refusalReason; }
    // The network library's own (English) text behind it, for the details; plain text.
    QString failureDetail() const { return m_failureDetail; }
    // Once sent: the work's own page that our site named in its answer (empty when it named
    // none), and the receipt file written beside the picture (empty when none was written).
    QUrl receipt() const { return m_receipt; }
    QString receiptFile() const { return m_receiptFile; }

    // Our sentence for an HTTP status that is not a success (the site's own reason phrase is
    // never shown: it can be anything, markup included).
    static QString statusSentence(int status);
    // Whether the upload may follow a redirect from one address to another: the same host, by
    // the same scheme and port, or from http to https.
    static bool redirectAllowed(const QUrl& from, const QUrl& to);
    // A refusal's body of no more than this is read; the rest is thrown away.
    static constexpr qsizetype MaxReasonBytes = 512;
    static constexpr int MaxReasonChars = 160;
    // The reason in a refusal's body when it is what our site sends: plain text in UTF-8, short,
    // a Russian sentence of letters, digits and ordinary punctuation. Empty for anything else
    // (markup, control bytes, another encoding, a long or foreign text): the user then reads
    // our own sentence only.
    static QString siteReason(const QByteArray& contentType, const QByteArray& body);

signals:
    void stateChanged(online::SendSequence::State state);
    void finished(); // the state is Sent, Failed or Cancelled

private:
    void setState(State state);
    void fail(const QString& why, const QString& detail = QString());
    void watch(QNetworkReply* reply);
    void replyFinished();
    void keepAnswerStart(QNetworkReply& reply);
    void upload();
    void post(const QUrl& url);
    void uploadAnswered(QNetworkReply& reply);

    QNetworkAccessManager& m_network;
    int m_timeoutMs;
    int m_overallLimitMs;
    Job m_job;
    State m_state = State::Idle;
    QString m_failure;
    QString m_failureDetail;
    QString m_refusalReason;
    QUrl m_receipt;
    QString m_receiptFile;
    QByteArray m_answer; // the start of the current answer, for a refusal's reason
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;   // silence
    QTimer m_overall; // the whole sending
    bool m_timedOut = false;
    bool m_overrun = false;
    QByteArray m_form; // the upload's body and type, sent again to a redirect's target
    QByteArray m_formType;
    int m_redirects = 0;
};

} // namespace online
