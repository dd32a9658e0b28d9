#include "stats/stat_file.h"

#include "core/error.h"
#include "core/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stats {

namespace {

QString reason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("на диске нет места");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("нет права записи");
    case EISDIR:
        return QStringLiteral("на месте файла папка");
    case ELOOP:
        return QStringLiteral("на месте файла ссылка");
    case EWOULDBLOCK:
        return QStringLiteral("файл занят другой копией программы");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Another copy of the program closing at the same moment would otherwise find the same end and
// write over this record. The lock is held for one short write, so a brief wait is enough.
bool lockExclusively(int fd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        QThread::msleep(20);
    }
    errno = EWOULDBLOCK;
    return false;
}

} // namespace

StatFile::Loaded StatFile::load() const {
    Loaded loaded;
    if (!QFileInfo::exists(m_path))
        return loaded;
    const core::FileBytes file = core::readRegularFile(m_path, MaxBytes);
    switch (file.status) {
    case core::FileBytes::Ok:
        loaded.status = Loaded::Ok;
        loaded.records = decodeRecords(file.bytes);
        return loaded;
    case core::FileBytes::Missing:
    case core::FileBytes::NotRegular:
        loaded.status = Loaded::CannotOpen;
        return loaded;
    case core::FileBytes::TooLarge:
        throw core::Error(QStringLiteral("Файл статистики %1 больше %2 МБ: таблица не показана.")
                              .arg(m_path)
                              .arg(MaxBytes / (1024 * 1024)));
    case core::FileBytes::ReadFailed:
        break;
    }
    throw core::Error(QStringLiteral("Ошибка чтения файла статистики %1.").arg(m_path));
}

bool StatFile::append(const StatRecord& record, QString* error) const {
    const QByteArray bytes = encodeRecord(record);
    const auto fail = [&](int code) {
        if (error)
            *error = reason(code);
        return false;
    };
    Descriptor file;
    // O_NOFOLLOW: a link planted at the name is refused, never written through; O_NONBLOCK: a
    // pipe with no reader fails at once instead of holding the window open.
    file.fd = ::open(QFile::encodeName(m_path).constData(),
                     O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (file.fd < 0)
        return fail(errno);
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return fail(errno);
    if (!S_ISREG(info.st_mode))
        return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    if (!lockExclusively(file.fd))
        return fail(errno);
    if (::fstat(file.fd, &info) != 0) // the size now that nobody else writes
        return fail(errno);

    // After the last whole record: an incomplete tail is written over.
    const off_t start = info.st_size - info.st_size % RecordSize;
    qsizetype done = 0;
    int failure = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(file.fd, bytes.constData() + done, size_t(bytes.size() - done), start + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    // On the disk before the window goes: a record the user was not warned about must be there.
    if (!failure && ::fsync(file.fd) != 0)
        failure = errno;
    if (failure) {
        // Whatever part of the record reached the file is cut off again, so the file ends on a
        // whole record. Should the cut fail too, less than a record remains past the last whole
        // one, which readers skip and the next append writes over.
        if (done > 0)
            static_cast<void>(::ftruncate(file.fd, start) == 0);
        return fail(failure);
    }
    return true;
}

} // namespace stats
