/*
 * Serves held pictures as of a known log entry. find() first has lookAtTheLog() drop everything if
 * the log moved; after a miss, keep() takes the generation read before the database was asked and
 * refuses bytes a removal may have overtaken.
 */
#include "site/picture_cache.h"

#include "site/store.h"

namespace site {

PictureCache::PictureCache(qint64 maxBytes)
    : m_maxBytes(maxBytes)
    , m_held(maxBytes > 0 ? qsizetype(maxBytes) : 0) {}

void PictureCache::lookAtTheLog(Store& store) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_mutex);
        if (m_generation >= 0 && now - m_checked < LogCheck)
            return;
    }
    // The database is asked under this lock alone, without m_mutex, so other threads keep finding
    // pictures meanwhile.
    std::unique_lock checking(m_checking, std::try_to_lock);
    if (!checking.owns_lock())
        return; // another thread looks right now
    const qint64 newest = store.logGeneration();
    std::lock_guard lock(m_mutex);
    if (newest != m_generation) {
        m_held.clear();
        m_generation = newest;
    }
    m_checked = now;
}

std::optional<QByteArray> PictureCache::find(qint64 id, bool small, qint64 group, Store& store) {
    if (m_maxBytes <= 0)
        return std::nullopt;
    lookAtTheLog(store);
    std::lock_guard lock(m_mutex);
    const Held* held = m_held.object(key(id, small));
    if (!held || held->group != group || m_generation < 0)
        return std::nullopt;
    return held->bytes;
}

void PictureCache::keep(qint64 id, bool small, qint64 group, const QByteArray& bytes,
                        qint64 since) {
    if (m_maxBytes <= 0 || bytes.size() > LargestPicture)
        return;
    std::lock_guard lock(m_mutex);
    // With since 41 and the log now at 42, the bytes may belong to a removed work.
    if (since < 0 || since != m_generation)
        return;
    m_held.insert(key(id, small), new Held{group, bytes}, bytes.size());
}

qint64 PictureCache::generation() const {
    std::lock_guard lock(m_mutex);
    return m_generation;
}

void PictureCache::clear() {
    std::lock_guard lock(m_mutex);
    m_held.clear();
    // Makes the next find() ask the log at once, whatever LogCheck says, and keep() refuse bytes
    // fetched earlier.
    m_generation = -1;
}

} // namespace site
