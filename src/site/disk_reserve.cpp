#include "site/disk_reserve.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace site {

DiskReserve::DiskReserve(const QString& path)
    : m_path(path) {
    if (m_path.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(m_path);
    // O_NOFOLLOW: never a link someone placed beside the database.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Blocks really taken, not a sparse file that would give nothing back.
    m_held = ::posix_fallocate(fd, 0, Bytes) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!m_held)
        ::unlink(name.constData());
}

bool DiskReserve::release() {
    std::lock_guard lock(m_mutex);
    if (!m_held)
        return false;
    m_held = false;
    return ::unlink(QFile::encodeName(m_path).constData()) == 0;
}

bool DiskReserve::held() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

} // namespace site
