#pragma once
// A few megabytes of the disk held back beside an SQLite database. When the disk fills up, no
// write can be made, not even the admin's login or the deletion that would make room; then the
// reserve is given up once, and the request that met the full disk runs again in the space it
// left. A later start takes the reserve again when there is room.
#include <QString>
#include <mutex>

namespace site {

class DiskReserve {
public:
    static constexpr qint64 Bytes = 4LL * 1024 * 1024;

    // Nothing is held for an empty path (PostgreSQL keeps its own disk).
    explicit DiskReserve(const QString& path = QString());

    // Gives the space back; false when there was none held.
    bool release();
    bool held() const;

private:
    QString m_path;
    mutable std::mutex m_mutex;
    bool m_held = false;
};

} // namespace site
