#pragma once
// Reading a whole file that comes from the user: only a regular file, only up to a size cap. A
// pipe or a device named like a picture would otherwise block the window or never end.
#include <QByteArray>
#include <QString>

namespace core {

struct FileBytes {
    enum Status {
        Ok,
        Missing,    // no such file, or it cannot be opened
        NotRegular, // a folder, a pipe, a device
        TooLarge,   // more than the cap
        ReadFailed,
    };
    Status status = Missing;
    QByteArray bytes; // the whole file when status is Ok
};

// Opens without blocking (a pipe with no writer does not wait), checks the opened handle (so the
// file cannot be swapped between the check and the read) and reads at most maxBytes.
FileBytes readRegularFile(const QString& path, qint64 maxBytes);

// The same checks for a file read in parts (a page pack): returns an open descriptor, blocking
// again for reads, that the caller closes; or -1 with *status telling why.
int openRegularFile(const QString& path, FileBytes::Status* status);

} // namespace core
