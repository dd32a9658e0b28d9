#include "core/file_replacer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// New files get the usual permissions (0666 less the umask), not the temporary file's 0600.
QFileDevice::Permissions defaultPermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR)
        p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        p |= QFileDevice::WriteOther;
    return p;
}

} // namespace

FileReplacer::FileReplacer(QString path)
    : m_path(std::move(path))
    , m_temp(QDir(QFileInfo(m_path).absolutePath())
                 .filePath(QStringLiteral(".") + QFileInfo(m_path).fileName() +
                           QStringLiteral(".XXXXXX"))) {}

bool FileReplacer::open() {
    if (QFileInfo(m_path).isDir()) {
        m_error = QStringLiteral("на этом месте папка");
        return false;
    }
    return m_temp.open();
}

bool FileReplacer::commit() {
    if (!m_temp.isOpen())
        return false;
    // On the disk before the rename: a crash right after it must not leave an empty file.
    const bool written = m_temp.flush() && m_temp.error() == QFileDevice::NoError &&
                         (!m_synced || ::fsync(m_temp.handle()) == 0) &&
                         m_temp.setPermissions(defaultPermissions());
    const QString temp = m_temp.fileName();
    m_temp.close();
    if (!written || m_temp.error() != QFileDevice::NoError)
        return false; // the temporary file is removed with m_temp
    // rename(2) replaces whatever the name holds, a link included, in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_path).constData()) !=
        0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_temp.setAutoRemove(false);
    return true;
}

bool FileReplacer::write(const QString& path, const QByteArray& bytes, QString* error) {
    FileReplacer file(path);
    const bool ok = file.open() && file.device().write(bytes) == bytes.size() && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

} // namespace core
