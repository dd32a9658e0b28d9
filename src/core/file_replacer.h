#pragma once
// Replaces a file as a whole. The new content goes to a fresh temporary file beside it (created
// exclusively, so it never follows a link someone placed there), which is flushed and checked
// before it is renamed over the old name: a full disk or a crash never leaves a half-written or
// empty file, and a link at that name is replaced rather than written through. QSaveFile is not
// enough: it writes through links, and its commit() renames even after a failed buffered write.
#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

namespace core {

class FileReplacer {
public:
    explicit FileReplacer(QString path);

    bool open();
    QIODevice& device() { return m_temp; }
    // Whether commit() waits for the new content to reach the disk before the rename (the
    // default). A cache that is made again when lost can skip it: a sync costs milliseconds.
    void setSynced(bool synced) { m_synced = synced; }
    // Flushes, checks every write, and renames the new file over the path. Returns false (the
    // old file untouched, the temporary file removed) if any step failed.
    bool commit();
    QString errorString() const { return m_error.isEmpty() ? m_temp.errorString() : m_error; }

    // The whole cycle for content already in memory.
    static bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

private:
    QString m_path;
    QTemporaryFile m_temp;
    QString m_error;
    bool m_synced = true;
};

} // namespace core
