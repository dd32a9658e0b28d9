#pragma once
// A tiny file system made for one test (tmpfs of a few KB), to see what a full disk does. Needs
// the right to mount (root here); where that is missing, ok() is false and the test skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    // Mounted on a fresh temporary folder, or on mountPoint (an existing folder) when given.
    explicit SmallDisk(int kilobytes, const QString& mountPoint = QString())
        : m_path(mountPoint.isEmpty() ? m_dir.path() : mountPoint) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        m_ok = m_dir.isValid() && ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs",
                                          MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (m_ok)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_ok; }
    static const char* skipReason() { return "cannot mount a small tmpfs here (needs root)"; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

    // Takes every free byte, so the next write of any size fails.
    void fill() {
        const int fd = ::open(QFile::encodeName(filePath(".filler")).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        while (::write(fd, block.constData(), 1) > 0) { // the last partial block
        }
        ::close(fd);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_ok = false;
};
