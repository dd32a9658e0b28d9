#include "core/own_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// A trailing "/" would make lstat follow a link to a directory.
QByteArray nativeFolder(const QString& path) {
    return QFile::encodeName(QDir::cleanPath(path));
}

} // namespace

int checkOwnFolder(const QString& path) {
    if (path.isEmpty())
        return ENOENT;
    struct stat info {};
    if (::lstat(nativeFolder(path).constData(), &info) != 0)
        return errno;
    if (S_ISLNK(info.st_mode))
        return ELOOP;
    if (!S_ISDIR(info.st_mode))
        return ENOTDIR;
    if (info.st_uid != ::geteuid())
        return EACCES;
    return 0;
}

int makeOwnFolder(const QString& path) {
    if (path.isEmpty())
        return ENOENT;
    const QByteArray native = nativeFolder(path);
    // Only the last part is made here: mkdir never follows a link at that name.
    if (::mkdir(native.constData(), 0777) != 0 && errno == ENOENT) {
        const QString parent = QFileInfo(QDir::cleanPath(path)).path();
        if (!QDir().mkpath(parent))
            return errno ? errno : ENOENT;
        ::mkdir(native.constData(), 0777);
    }
    return checkOwnFolder(path);
}

bool othersCanWrite(const QString& folder) {
    struct stat info {};
    if (::stat(nativeFolder(folder).constData(), &info) != 0)
        return false;
    return info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace core
