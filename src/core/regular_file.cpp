/*
 * Opens a path only if it leads to a regular file, and reads such a file whole up to a size cap.
 * The reader gets its descriptor from the opener, so the type check and the reads concern the same
 * open file even if the path is replaced meanwhile. Failures come back as a status, with no bytes.
 */
#include "core/regular_file.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace core {

namespace {

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

int openRegularFile(const QString& path, FileBytes::Status* status) {
    *status = FileBytes::Missing;
    if (path.isEmpty())
        return -1;
    Descriptor file;
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat can
    // reject it.
    file.fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        *status = FileBytes::ReadFailed;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *status = FileBytes::NotRegular;
        return -1;
    }
    const int flags = ::fcntl(file.fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK);
    *status = FileBytes::Ok;
    // The caller now owns the descriptor; the -1 left behind keeps the destructor from closing it.
    return std::exchange(file.fd, -1);
}

FileBytes readRegularFile(const QString& path, qint64 maxBytes) {
    FileBytes result;
    Descriptor file;
    file.fd = openRegularFile(path, &result.status);
    if (file.fd < 0)
        return result;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        result.status = FileBytes::ReadFailed;
        return result;
    }
    if (info.st_size > maxBytes) {
        result.status = FileBytes::TooLarge;
        return result;
    }

    // The file may still grow while it is read: one byte past the cap tells.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qint64 done = 0;
    while (true) {
        // A full buffer does not prove the end of the file, so it grows and read is asked again.
        // With maxBytes 100 and a 100-byte file it grows to 101: a read of 0 ends the loop, one
        // more byte gives TooLarge.
        if (done == bytes.size()) {
            if (done > maxBytes) {
                result.status = FileBytes::TooLarge;
                return result;
            }
            bytes.resize(qsizetype(qMin<qint64>(maxBytes + 1, done + 65536)));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.status = FileBytes::ReadFailed;
            return result;
        }
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(qsizetype(done));
    result.status = FileBytes::Ok;
    result.bytes = std::move(bytes);
    return result;
}

} // namespace core
