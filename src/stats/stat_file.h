#pragma once
// "stat.dat": one 68-byte record per run, oldest first, only ever appended to. An append never
// damages an earlier record: it goes after the last whole record (over an incomplete tail that a
// crash may have left), and a write that fails part-way is cut off again, so no later reader
// takes half a record for a whole one. The file is never written through a link.
#include "stats/stat_record.h"

#include <QString>
#include <vector>

namespace stats {

class StatFile {
public:
    static constexpr const char* FileName = "stat.dat";
    // A quarter of a million runs; anything larger is not ours to put into a table.
    static constexpr qint64 MaxBytes = 16 * 1024 * 1024;

    explicit StatFile(QString path)
        : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }

    struct Loaded {
        enum Status {
            Ok,
            Missing,    // no file: only the current run shows
            CannotOpen, // there, but not a file we may read: the table stays as it was
        };
        Status status = Missing;
        std::vector<StatRecord> records;
    };
    // Throws core::Error when the file opened but could not be read whole.
    Loaded load() const;

    // Returns false with a reason the user can read; the earlier records are untouched.
    bool append(const StatRecord& record, QString* error = nullptr) const;

private:
    QString m_path;
};

} // namespace stats
