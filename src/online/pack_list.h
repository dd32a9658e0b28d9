#pragma once
// The site's list of packs, asked for and read: one GET of /packs.json within its byte limit, a
// time without progress and a time in all (a list that trickles a byte at a time is given up),
// then read on a worker thread, so a list of megabytes never holds up the window.
#include "online/fetch.h"
#include "online/site_packs.h"

#include <QFutureWatcher>
#include <QObject>
#include <optional>

namespace online {

class PackList : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Loading, Listed, Failed, NotAList, Cancelled };
    static constexpr int DefaultTimeLimitMs = 60000;

    explicit PackList(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~PackList() override;

    void setSilenceLimit(int ms) { m_fetch.setSilenceLimit(ms); }
    void setTimeLimit(int ms) { m_fetch.setTimeLimit(ms); }

    void start(const QUrl& site);
    void cancel();

    State state() const { return m_state; }
    bool isDone() const { return m_state != State::Idle && m_state != State::Loading; }
    // The packs listed, once Listed.
    const QList<SitePack>& packs() const { return m_packs; }
    // Why the list did not come (Failed): a Russian phrase for a sentence of the caller's.
    QString failure() const { return m_fetch.failure(); }

signals:
    void finished();

private:
    void fetched();
    void finish(State state);

    Fetch m_fetch;
    QUrl m_site;
    QFutureWatcher<std::optional<QList<SitePack>>> m_reading;
    QList<SitePack> m_packs;
    State m_state = State::Idle;
};

} // namespace online
