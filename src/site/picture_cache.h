#pragma once
// The pictures of approved works held in memory, so a busy gallery does not fetch the same
// bytes from the database again and again (on PostgreSQL that transfer is most of a picture's
// cost). Bounded in bytes, the least recently asked for going first. A picture once approved
// never changes; it only goes, and every removal is in the moderation log: the log's newest
// entry is looked at again at most every tenth of a second, and when it moved everything held
// goes. So a removal made through another copy of the site on the same database holds here
// within that tenth; one made here holds at once.
#include <QByteArray>
#include <QCache>
#include <chrono>
#include <mutex>
#include <optional>

namespace site {

class Store;

class PictureCache {
public:
    static constexpr std::chrono::milliseconds LogCheck{100};
    // A picture larger than this is not held: it would push out hundreds of small ones.
    static constexpr qint64 LargestPicture = 1024 * 1024;

    // maxBytes 0: nothing is held.
    explicit PictureCache(qint64 maxBytes);

    // The picture of a work in the group's gallery when it is held; store is the calling
    // thread's, for the look at the log.
    std::optional<QByteArray> find(qint64 id, bool small, qint64 group, Store& store);
    // What a miss found public in the database, to hold: only when nothing was removed since
    // `since` (what generation() said before the database was asked).
    void keep(qint64 id, bool small, qint64 group, const QByteArray& bytes, qint64 since);
    // The log's entry the held pictures are as of (-1: not known yet).
    qint64 generation() const;
    // After a removal here: nothing held survives it.
    void clear();

private:
    struct Held {
        qint64 group;
        QByteArray bytes;
    };
    static qint64 key(qint64 id, bool small) { return id * 2 + (small ? 1 : 0); }
    void lookAtTheLog(Store& store);

    qint64 m_maxBytes;
    mutable std::mutex m_mutex;
    QCache<qint64, Held> m_held;
    qint64 m_generation = -1;
    std::chrono::steady_clock::time_point m_checked{};
    std::mutex m_checking; // one thread looks at the log at a time; the others go on
};

} // namespace site
