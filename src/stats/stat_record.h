#pragma once
// One run's summary in "stat.dat": 68 bytes, little-endian, text in Windows-1251 short strings
// (a length byte and 20 bytes of text). The decoder is a pure function over bytes, so hostile
// files can be thrown at it without a disk.
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <vector>

namespace stats {

struct StatRecord {
    qint32 Clicks = 0;
    QString Date;
    QString FavouriteColour;
    QString FavouritePage;

    bool operator==(const StatRecord&) const = default;
};

inline constexpr int RecordSize = 68;
inline constexpr int ShortStringChars = 20;

// The date of a run as its record keeps it: the Russian short date (15.12.2026), whatever the
// system's locale, for a program whose every other word is Russian.
QString recordDate(QDate day);

// The text as it will be stored: its first 20 characters, each one a Windows-1251 character
// ('?' for one the code page lacks).
QString shortStringText(const QString& text);

// Exactly RecordSize bytes; the bytes after each text and the padding byte are zero.
QByteArray encodeRecord(const StatRecord& record);

// Reads one record from the first RecordSize bytes (fewer give an empty record). A length byte
// over 20 reads as 20; bytes that are no printable Windows-1251 character read as '?'.
StatRecord decodeRecord(QByteArrayView bytes);

// Every whole record, oldest first; an incomplete tail is ignored.
std::vector<StatRecord> decodeRecords(QByteArrayView bytes);

} // namespace stats
