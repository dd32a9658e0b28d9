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
    // A kept picture larger than this is not ours to send.
    static constexpr qint64 MaxPictureBytes = 64 * 1024 * 1024;

    // timeoutMs: how long a request may go without any progress before it is given up.
    SendSequence(QNetworkAccessManager& network, int timeoutMs = DefaultTimeoutMs,
                 QObject* parent = nullptr);
    ~SendSequence() override;

    void start(const Job& job);
    // Stops the request under way; the state becomes Cancelled.
    void cancel();

    State state() const { return m_state; }
    bool isDone() const {
        return m_state == State::Sent || m_state == State::Failed || m_state == State::Cancelled;
    }
    // Why the sending failed, in Russian, for the user.
    QString failure() const { return m_failure; }

signals:
    void stateChanged(online::SendSequence::State state);
    void finished(); // the state is Sent, Failed or Cancelled

private:
    void setState(State state);
    void fail(const QString& why);
    void watch(QNetworkReply* reply);
    void replyFinished();
    void upload();

    QNetworkAccessManager& m_network;
    int m_timeoutMs;
    Job m_job;
    State m_state = State::Idle;
    QString m_failure;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    bool m_timedOut = false;
};

} // namespace online
