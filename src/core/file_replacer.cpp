#include "core/file_replacer.h"

#include "core/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// A file it replaces keeps its permissions (a config.ini set to 0600 stays 0600); a new file
// gets the usual ones (0666 less the umask), not the temporary file's 0600. A link at the name
// is replaced, not followed, so it lends no mode.
mode_t modeFor(const QByteArray& path) {
    struct stat old {};
    if (::lstat(path.constData(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A temporary name of ours: "." + the final name + "." + the six letters or digits of mkstemp.
bool isTemporaryName(const QString& name, const QList<QRegularExpression>& finalNames) {
    constexpr int Tail = 7; // ".XXXXXX"
    if (name.size() < Tail + 2 || !name.startsWith(QLatin1Char('.')) ||
        name.at(name.size() - Tail) != QLatin1Char('.'))
        return false;
    for (const QChar c : QStringView(name).right(Tail - 1))
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    const QString finalName = name.mid(1, name.size() - Tail - 1);
    return std::any_of(finalNames.begin(), finalNames.end(), [&](const QRegularExpression& re) {
        return re.match(finalName).hasMatch();
    });
}

} // namespace

// Unbuffered, so nothing waits in a buffer to fail unseen after the last check.
class FileReplacer::Writer : public QIODevice {
public:
    explicit Writer(int fd)
        : m_fd(fd) {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~Writer() override { closeFile(); }

    int fd() const { return m_fd; }
    int error() const { return m_error; }
    bool closeFile() {
        if (m_fd < 0)
            return true;
        const bool ok = ::close(m_fd) == 0;
        if (!ok && !m_error)
            m_error = errno;
        m_fd = -1;
        return ok;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (m_error || m_fd < 0)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n < 0 ? errno : ENOSPC;
                setErrorString(systemText(m_error));
                return done > 0 ? done : -1;
            }
            done += n;
        }
        return done;
    }

private:
    int m_fd;
    int m_error = 0;
};

FileReplacer::FileReplacer(QString path)
    : m_path(std::move(path)) {}

FileReplacer::~FileReplacer() {
    discard();
}

void FileReplacer::fail(int error) {
    if (!m_errno)
        m_errno = error ? error : EIO;
}

void FileReplacer::discard() {
    m_writer.reset();
    if (!m_tempName.isEmpty())
        ::unlink(m_tempName.constData());
    m_tempName.clear();
}

bool FileReplacer::open() {
    discard();
    m_errno = 0;
    if (QFileInfo(m_path).isDir()) {
        fail(EISDIR);
        return false;
    }
    const QFileInfo info(m_path);
    // mkstemp creates with O_EXCL: a name someone placed there is never opened.
    QByteArray name = QFile::encodeName(
        QDir(info.absolutePath())
            .filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    m_tempName = name;
    m_writer = std::make_unique<Writer>(fd);
    return true;
}

QIODevice& FileReplacer::device() {
    if (!m_writer)
        m_writer = std::make_unique<Writer>(-1); // refuses every write
    return *m_writer;
}

QString FileReplacer::temporaryPath() const {
    return QFile::decodeName(m_tempName);
}

bool FileReplacer::commit() {
    if (!m_writer || m_tempName.isEmpty() || m_writer->fd() < 0) {
        fail(m_writer ? m_writer->error() : EBADF);
        discard();
        return false;
    }
    // On the disk before the rename: a crash right after it must not leave an empty file.
    bool ok = !m_writer->error();
    if (ok && m_synced && ::fsync(m_writer->fd()) != 0)
        ok = false, fail(errno);
    if (ok && ::fchmod(m_writer->fd(), modeFor(QFile::encodeName(m_path))) != 0)
        ok = false, fail(errno);
    if (!m_writer->closeFile() && ok)
        ok = false, fail(m_writer->error());
    if (!ok) {
        fail(m_writer->error());
        discard();
        return false;
    }
    // rename(2) replaces whatever the name holds, a link included, in one step.
    if (std::rename(m_tempName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    m_tempName.clear();
    m_writer.reset();
    return true;
}

int FileReplacer::errorNumber() const {
    // A failed write is seen by the caller before commit() is reached.
    return m_errno ? m_errno : m_writer ? m_writer->error() : 0;
}

QString FileReplacer::errorString() const {
    return errorNumber() ? russianReason(errorNumber()) : QString();
}

QString FileReplacer::detail() const {
    return errorNumber() ? systemText(errorNumber()) : QString();
}

bool FileReplacer::write(const QString& path, const QByteArray& bytes, QString* error,
                         QString* detail) {
    FileReplacer file(path);
    const bool ok = file.open() && file.device().write(bytes) == bytes.size() && file.commit();
    if (!ok && error)
        *error = file.errorString();
    if (!ok && detail)
        *detail = file.detail();
    return ok;
}

int FileReplacer::removeLeftovers(const QString& folder, const QStringList& finalNames,
                                  int olderThanSeconds) {
    QList<QRegularExpression> patterns;
    for (const QString& pattern : finalNames)
        patterns.append(
            QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)));
    // Every step through the folder's descriptor and without following links: a folder that is
    // a link is not entered, and an entry swapped for a link is never followed.
    const int dirFd = ::open(QFile::encodeName(QDir::cleanPath(folder)).constData(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    const int listing = ::dup(dirFd);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        ::close(dirFd);
        return 0;
    }
    const time_t before = std::time(nullptr) - olderThanSeconds;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(QFile::decodeName(entry->d_name), patterns))
            continue;
        struct stat info {};
        // Ours, a plain file, and old enough that no running copy is still writing it.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_mtime < before &&
            ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    ::close(dirFd);
    return removed;
}

} // namespace core
