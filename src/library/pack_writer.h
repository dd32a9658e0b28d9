#pragma once
// Writes page packs. A pack is written whole to a temporary file that replaces the old one only
// when it is complete, so a failed write never leaves a damaged pack.
#include <QByteArray>
#include <QString>
#include <vector>

class QIODevice;

namespace library {

struct PackEntry {
    QString name;    // the page's file name, stored in Windows-1251
    QByteArray data; // the page file, byte for byte
};

class PackWriter {
public:
    // Appends one record to device; throws core::Error if the name cannot be stored (not
    // Windows-1251, longer than 65 535 bytes) or the data is over 4 GiB, or writing fails.
    static void writeRecord(QIODevice& device, const PackEntry& entry);

    // Writes the entries, in order, as the pack at path (temporary file + rename).
    static void writeFile(const QString& path, const std::vector<PackEntry>& entries);
};

} // namespace library
