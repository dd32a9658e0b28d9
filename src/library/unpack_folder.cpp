#include "library/unpack_folder.h"

#include "core/error.h"
#include "core/system_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace library {

namespace {

// Removes what the open folder holds, never following a link: every step goes through the
// descriptor of the folder just checked, so an entry swapped for a link meanwhile is removed, not
// followed. Folders of another owner, or nested deeper than anything of ours, are not entered.
bool emptyAt(int folder, int depth) {
    if (depth > 8)
        return false;
    const int listing = ::dup(folder);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info {};
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            empty = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            const int sub =
                info.st_uid == ::geteuid()
                    ? ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                    : -1;
            const bool cleared = sub >= 0 && ::fchmod(sub, 0700) == 0 && emptyAt(sub, depth + 1);
            if (sub >= 0)
                ::close(sub);
            if (!cleared || ::unlinkat(folder, name, AT_REMOVEDIR) != 0)
                empty = false;
        } else if (::unlinkat(folder, name, 0) != 0) {
            empty = false;
        }
    }
    ::closedir(dir);
    return empty;
}

// true when the folder is empty afterwards.
bool emptyFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool empty = emptyAt(fd, 0);
    ::close(fd);
    return empty;
}

bool removeTree(const QByteArray& folder) {
    return emptyFolder(folder) && ::rmdir(folder.constData()) == 0;
}

bool ownDirectory(const QByteArray& native, struct stat& info) {
    return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

// The fresh folder of this run, and the lock on it that tells other runs it is in use (a lock
// on the folder itself: a file inside could be replaced by a page of that name).
struct Fallback {
    QByteArray path;
    int lock = -1;
    ~Fallback() { release(); }
    void release() {
        if (path.isEmpty())
            return;
        removeTree(path);
        if (lock >= 0)
            ::close(lock);
        lock = -1;
        path.clear();
    }
};

Fallback& fallback() {
    static Fallback current;
    return current;
}

// Fresh folders that earlier runs left behind (killed, or before they were removed at exit):
// ours, private, and not locked by a run still going.
void removeStaleFallbacks() {
    const QDir temp(QDir::tempPath());
    const QStringList names =
        temp.entryList({QStringLiteral("raskraska-??????")}, QDir::Dirs | QDir::Hidden);
    for (const QString& name : names) {
        const QByteArray native = QFile::encodeName(temp.filePath(name));
        if (native == fallback().path || name == QFileInfo(UnpackFolder::defaultPath()).fileName())
            continue;
        struct stat info {};
        if (!ownDirectory(native, info) || (info.st_mode & 0077) != 0)
            continue;
        const int lock =
            ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0)
            continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
            removeTree(native);
        ::close(lock);
    }
}

QString makeFallback() {
    QByteArray name =
        QFile::encodeName(QDir(QDir::tempPath()).filePath(UnpackFolder::fallbackTemplate()));
    if (!::mkdtemp(name.data())) {
        const int error = errno;
        throw core::Error(
            QStringLiteral("Не удалось создать папку для раскрасок во временной "
                           "папке %1: %2.")
                .arg(QDir::toNativeSeparators(QDir::tempPath()), core::russianReason(error)),
            core::systemText(error));
    }
    Fallback& f = fallback();
    f.path = name;
    f.lock = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (f.lock >= 0)
        ::flock(f.lock, LOCK_EX | LOCK_NB);
    return QFile::decodeName(name);
}

} // namespace

// The effective user is the one who creates and owns the files, so that is whose folder counts.
QString UnpackFolder::defaultPath() {
    return QDir::tempPath() + QStringLiteral("/raskraska-") + QString::number(::geteuid());
}

QString UnpackFolder::fallbackTemplate() {
    return QStringLiteral("raskraska-XXXXXX");
}

bool UnpackFolder::isPrivate(const QString& path) {
    struct stat info {};
    return ownDirectory(QFile::encodeName(path), info) && (info.st_mode & 0077) == 0;
}

QString UnpackFolder::prepare(const QString& path) {
    removeFallback(); // a second start in one process (tests) makes its own
    removeStaleFallbacks();
    const QByteArray native = QFile::encodeName(path);
    (void)::mkdir(native.constData(), 0700); // whatever is there now is checked below
    struct stat info {};
    if (ownDirectory(native, info)) {
        if ((info.st_mode & 0077) == 0)
            return path;
        // Others could enter it: close it first so nothing new comes in, then throw out what
        // they may have put there (links to the user's files among it).
        if (::chmod(native.constData(), 0700) == 0 && emptyFolder(native) && isPrivate(path))
            return path;
    }
    // Someone else's folder, a link or a file in the way: never use it, take a new one.
    return makeFallback();
}

void UnpackFolder::removeFallback() {
    fallback().release();
}

} // namespace library
