/*
 * Loads the list in two steps under the one Loading state: m_fetch downloads the bytes, then
 * parseSitePacks reads them on a worker thread and m_reading brings the result back. finish
 * reports each ending.
 */
#include "online/pack_list.h"

#include "online/site.h"

#include <QtConcurrent/QtConcurrentRun>

namespace online {

PackList::PackList(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent)
    , m_fetch(network, MaxPackListBytes) {
    m_fetch.setTimeLimit(DefaultTimeLimitMs);
    connect(&m_fetch, &Fetch::finished, this, &PackList::fetched);
    connect(&m_reading, &QFutureWatcher<std::optional<QList<SitePack>>>::finished, this, [this] {
        if (m_state != State::Loading)
            return;
        const std::optional<QList<SitePack>> packs = m_reading.result();
        // No value ends as NotAList; an empty list is still a value and ends as Listed.
        if (!packs) {
            finish(State::NotAList);
            return;
        }
        m_packs = *packs;
        finish(State::Listed);
    });
}

PackList::~PackList() {
    m_reading.disconnect(this);
    m_reading.waitForFinished(); // it reads its own copy of the answer, nothing of ours
}

void PackList::start(const QUrl& site) {
    cancel();
    m_reading.waitForFinished();
    m_site = site;
    m_packs.clear();
    m_state = State::Loading;
    m_fetch.start(sitePage(site, page::PackList));
}

void PackList::cancel() {
    if (m_state != State::Loading)
        return;
    // While the download runs, this calls fetched at once with the state still Loading; its test
    // for Cancelled leaves the single finish to the line below.
    m_fetch.cancel();
    finish(State::Cancelled);
}

void PackList::fetched() {
    if (m_state != State::Loading || m_fetch.state() == Fetch::State::Cancelled)
        return;
    if (m_fetch.state() != Fetch::State::Done) {
        finish(State::Failed);
        return;
    }
    m_reading.setFuture(QtConcurrent::run(
        [bytes = m_fetch.bytes(), site = m_site] { return parseSitePacks(bytes, site); }));
}

void PackList::finish(State state) {
    m_state = state;
    emit finished();
}

} // namespace online
