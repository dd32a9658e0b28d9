#pragma once
// Fetches one pack of the site into a pack folder. The bytes go straight to a temporary file
// beside the pack's name; only when they are exactly as many as the list said, hash to what it
// said, and our pack reader finds the pages it promised, in order (checked on a worker thread), is
// the file renamed into place. A failure, a cancel or a kill leaves no pack behind, and an older
// pack of that name stays as it was until the new one is whole.
#include "online/fetch.h"
#include "online/site_packs.h"

#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QObject>
#include <memory>

namespace core {
class FileReplacer;
}

namespace online {

class PackDownload : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Downloading, Checking, Stored, Failed, Cancelled };

    explicit PackDownload(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~PackDownload() override;

    void setSilenceLimit(int ms) { m_fetch.setSilenceLimit(ms); }

    void start(const SitePack& pack, const QString& folder);
    void cancel();

    State state() const { return m_state; }
    bool isBusy() const { return m_state == State::Downloading || m_state == State::Checking; }
    bool isDone() const {
        return m_state == State::Stored || m_state == State::Failed || m_state == State::Cancelled;
    }
    // Why it failed: one Russian sentence for the user, and the system's text behind it.
    QString failure() const { return m_failure; }
    QString failureDetail() const { return m_failureDetail; }
    // The pack file once stored.
    QString path() const { return m_state == State::Stored ? m_target : QString(); }

    // Whether a downloaded pack holds what the list promised: readable by our reader, that
    // many pages, no page the catalogue would stumble on. Empty when it does, else why not.
    static QString checkPack(const QString& path, int pages);

signals:
    void progress(qint64 received, qint64 total);
    void finished();

private:
    void fetched();
    void checked();
    void fail(const QString& why, const QString& detail = QString());
    void setState(State state);

    Fetch m_fetch;
    SitePack m_pack;
    QString m_target; // the pack's file in the folder
    std::unique_ptr<core::FileReplacer> m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QFutureWatcher<QString> m_check;
    State m_state = State::Idle;
    QString m_failure;
    QString m_failureDetail;
};

} // namespace online
