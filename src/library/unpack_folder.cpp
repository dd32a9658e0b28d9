#include "library/unpack_folder.h"

#include "core/error.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace library {

// The effective user is the one who creates and owns the files, so that is whose folder counts.
QString UnpackFolder::defaultPath() {
    return QDir::tempPath() + QStringLiteral("/raskraska-") + QString::number(::geteuid());
}

bool UnpackFolder::isPrivate(const QString& path) {
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0;
}

QString UnpackFolder::prepare(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    (void)::mkdir(native.constData(), 0700); // whatever is there now is checked below
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid()) {
        if ((info.st_mode & 0077) != 0)
            ::chmod(native.constData(), 0700);
        if (isPrivate(path))
            return path;
    }

    // Someone else's folder, a link or a file in the way: never use it, take a new one.
    QTemporaryDir fresh(QDir::tempPath() + QStringLiteral("/raskraska-XXXXXX"));
    if (!fresh.isValid())
        throw core::Error(QStringLiteral("Не удалось создать папку для раскрасок во временной "
                                         "папке %1")
                              .arg(QDir::toNativeSeparators(QDir::tempPath())));
    fresh.setAutoRemove(false); // it holds this run's pages
    return fresh.path();
}

} // namespace library
