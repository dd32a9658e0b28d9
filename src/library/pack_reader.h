#pragma once
// Walks the records of a page pack: 16-bit LE name length, Windows-1251 name, 32-bit LE data
// length, data; no header, records run to the end of the file.
#include <QByteArray>
#include <QFile>
#include <QString>

class QIODevice;

namespace library {

struct PackRecord {
    QByteArray rawName;         // the stored bytes
    QString name;               // decoded from Windows-1251
    quint32 declaredLength = 0; // the data length the record claims
    qint64 dataLength = 0;      // the bytes actually present (less when the pack is cut short)
    bool truncated = false;     // the pack ended inside this record
};

class PackReader {
public:
    // The copy buffer: memory use never grows with a page's or a pack's size.
    static constexpr qint64 BufferSize = 4096;
    // A pack of more pages is refused whole: a 2 MB pack of 100,000 empty pages made a start of
    // 46 s and 100,000 files. The sample packs hold a few dozen each.
    static constexpr int MaxRecords = 10000;

    explicit PackReader(const QString& path);
    // Reads a pack already open on device (a pack in memory); the device must be able to seek.
    explicit PackReader(QIODevice* device);

    // False if the pack cannot be opened, is not a regular file (a pipe or a device would
    // block or never end) or holds more than MaxRecords pages; errorString() tells why, in
    // Russian.
    bool open();
    QString errorString() const { return m_error; }
    qint64 size() const { return m_size; }

    // Reads the name and length of the next record; false when no record is left. A record
    // whose lengths reach past the end of the file ends at the end of the file.
    bool nextHeader(PackRecord& record);

    // Copies the data of the record just read to destination, or skips it when destination is
    // null. False if writing to destination failed; the reader still moves past the record.
    bool copyData(QIODevice* destination);

    // nextHeader() and copyData() in one; false when no record is left or the copy failed.
    bool next(PackRecord& record, QIODevice* destination);

private:
    QByteArray readUpTo(qint64 count, bool& shortRead);
    bool withinRecordLimit();

    QFile m_file;
    QIODevice* m_device = &m_file;
    QString m_error;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    qint64 m_dataLeft = 0; // bytes of the current record's data not yet copied or skipped
};

} // namespace library
