#include "stats/stat_record.h"

#include "core/cp1251.h"

#include <QHash>
#include <QtEndian>
#include <array>

namespace stats {

namespace {

constexpr int ClicksAt = 0;
constexpr int DateAt = 4;
constexpr int ColourAt = 25;
constexpr int PageAt = 46;

// The code page both ways, read once from the system's codec: a record is then decoded by table
// alone, which a long file of them needs. A byte that is no printable character (a control byte,
// the one unassigned byte 0x98) reads as '?', as it would otherwise show as nothing or break a
// table row.
struct CodePage {
    std::array<QChar, 256> chars;
    QHash<char32_t, char> bytes;
};

const CodePage& codePage() {
    static const CodePage table = [] {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        const QString text = core::fromCp1251(all);
        CodePage t;
        for (int b = 0; b < 256; ++b) {
            const QChar c = b < text.size() ? text.at(b) : QChar();
            t.chars[std::size_t(b)] = c.isPrint() ? c : QLatin1Char('?');
            if (c.isPrint())
                t.bytes.insert(c.unicode(), char(b));
        }
        return t;
    }();
    return table;
}

// One byte per character: a character outside the code page (an emoji in a picture's file name)
// becomes '?', so the 20-character cut and the length byte agree.
QByteArray shortStringBytes(const QString& text) {
    const QHash<char32_t, char>& table = codePage().bytes;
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

QString fromBytes(QByteArrayView bytes) {
    const std::array<QChar, 256>& chars = codePage().chars;
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = chars[quint8(bytes[i])];
    return text;
}

QString shortString(QByteArrayView record, int at) {
    const int length = qMin(int(quint8(record[at])), ShortStringChars);
    return fromBytes(record.sliced(at + 1, length));
}

} // namespace

QString recordDate(QDate day) {
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString shortStringText(const QString& text) {
    return fromBytes(shortStringBytes(text));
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
