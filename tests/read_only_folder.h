#pragma once
#include <QFile>
#include <QProcess>
#include <QString>
#include <unistd.h>

// Makes a folder refuse new files for the life of the object. Root ignores permission bits, so
// it is made immutable instead; returns false from ok() where neither works.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path)
        : m_path(std::move(path)) {
        if (geteuid() == 0)
            m_ok = QProcess::execute("chattr", {"+i", m_path}) == 0;
        else
            m_ok = QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~ReadOnlyFolder() {
        if (geteuid() == 0)
            QProcess::execute("chattr", {"-i", m_path});
        else
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};
