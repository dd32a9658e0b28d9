#include "stats/stat_record.h"

#include "core/cp1251.h"

#include <QHash>
#include <QtEndian>

namespace stats {

namespace {

constexpr int ClicksAt = 0;
constexpr int DateAt = 4;
constexpr int ColourAt = 25;
constexpr int PageAt = 46;

// The code page's characters and their bytes, read once from the system's codec.
const QHash<char32_t, char>& codePage() {
    static const QHash<char32_t, char> table = [] {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString text = core::fromCp1251(all);
        QHash<char32_t, char> t;
        for (int b = 0; b < 256 && b < text.size(); ++b)
            if (text.at(b).isPrint())
                t.insert(text.at(b).unicode(), char(b));
        return t;
    }();
    return table;
}

// One byte per character: a character outside the code page (an emoji in a picture's file name)
// becomes '?', so the 20-character cut and the length byte agree.
QByteArray shortStringBytes(const QString& text) {
    const QHash<char32_t, char>& table = codePage();
    QByteArray bytes;
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (bytes.size() == ShortStringChars)
            break;
        bytes.append(table.value(c, '?'));
    }
    return bytes;
}

void putShortString(QByteArray& record, int at, const QString& text) {
    const QByteArray bytes = shortStringBytes(text);
    record[at] = char(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record.begin() + at + 1);
}

QString shortString(QByteArrayView record, int at) {
    const int length = qMin(int(quint8(record[at])), ShortStringChars);
    QString text = core::fromCp1251(record.sliced(at + 1, length).toByteArray());
    // Control bytes and the code page's one unassigned byte (0x98, which decodes to a control
    // character) would show as nothing or break a table row.
    for (QChar& c : text)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return text;
}

} // namespace

QString shortStringText(const QString& text) {
    return core::fromCp1251(shortStringBytes(text));
}

QByteArray encodeRecord(const StatRecord& record) {
    QByteArray bytes(RecordSize, '\0');
    qToLittleEndian<qint32>(record.Clicks, bytes.data() + ClicksAt);
    putShortString(bytes, DateAt, record.Date);
    putShortString(bytes, ColourAt, record.FavouriteColour);
    putShortString(bytes, PageAt, record.FavouritePage);
    return bytes;
}

StatRecord decodeRecord(QByteArrayView bytes) {
    StatRecord record;
    if (bytes.size() < RecordSize)
        return record;
    record.Clicks = qFromLittleEndian<qint32>(bytes.data() + ClicksAt);
    record.Date = shortString(bytes, DateAt);
    record.FavouriteColour = shortString(bytes, ColourAt);
    record.FavouritePage = shortString(bytes, PageAt);
    return record;
}

std::vector<StatRecord> decodeRecords(QByteArrayView bytes) {
    std::vector<StatRecord> records;
    const qsizetype count = bytes.size() / RecordSize;
    records.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        records.push_back(decodeRecord(bytes.sliced(i * RecordSize, RecordSize)));
    return records;
}

} // namespace stats
