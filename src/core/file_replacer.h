#pragma once
// Replaces a file as a whole. The new content goes to a fresh temporary file beside it (created
// exclusively, so it never follows a link someone placed there) through unbuffered writes, each
// checked as it happens; the file is synced and only then renamed over the old name. A full disk
// or a crash never leaves a half-written or empty file, and a link at that name is replaced
// rather than written through; the new file keeps the permissions of the one it replaces.
// QSaveFile is not enough: it writes through links, and its commit() renames even after a failed
// buffered write.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>

namespace core {

class FileReplacer {
public:
    explicit FileReplacer(QString path);
    ~FileReplacer(); // an uncommitted temporary file is removed

    bool open();
    // Writes go straight to the temporary file; a short or failed write returns less than asked
    // and is remembered, so commit() refuses.
    QIODevice& device();
    // The temporary file being written, to read the new content back before commit(); empty
    // before open() and after commit().
    QString temporaryPath() const;
    // Whether commit() waits for the new content to reach the disk before the rename (the
    // default). A cache that is made again when lost can skip it: a sync costs milliseconds.
    void setSynced(bool synced) { m_synced = synced; }
    // Syncs, checks every write, and renames the new file over the path. Returns false (the old
    // file untouched, the temporary file removed) if any step failed.
    bool commit();

    // Why the last step failed: a short Russian reason ("на диске не хватает места").
    QString errorString() const;
    // The system's own text for it, for the details of a message.
    QString detail() const;
    int errorNumber() const;

    // Removes the temporary files that a killed run left in folder: only names of ours ("." +
    // a final name matching one of the wildcard patterns + "." + six letters or digits), only
    // regular files of ours last written more than olderThanSeconds ago (a running copy may be
    // writing a younger one), never following a link. Returns how many went.
    static int removeLeftovers(const QString& folder, const QStringList& finalNames,
                               int olderThanSeconds = 60);

    // The whole cycle for content already in memory.
    static bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                      QString* detail = nullptr);

private:
    class Writer;
    void fail(int error);
    void discard();

    QString m_path;
    QByteArray m_tempName; // encoded, empty when there is no temporary file
    std::unique_ptr<Writer> m_writer;
    int m_errno = 0;
    bool m_synced = true;
};

} // namespace core
