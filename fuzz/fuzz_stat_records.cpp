// The statistics file's reader on any bytes. Properties: every whole 68-byte record is read and
// a tail is ignored, each record reads alone as it reads in the file, its texts are at most 20
// characters that store as themselves, and a record written back reads the same.
#include "check.h"
#include "stats/stat_record.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<stats::StatRecord> records = stats::decodeRecords(bytes);
    check(records.size() == size / stats::RecordSize);
    for (size_t i = 0; i < records.size(); ++i) {
        const stats::StatRecord& r = records[i];
        check(stats::decodeRecord(bytes.sliced(qsizetype(i) * stats::RecordSize)) == r);
        for (const QString& text : {r.Date, r.FavouriteColour, r.FavouritePage}) {
            check(text.size() <= stats::ShortStringChars);
            check(stats::shortStringText(text) == text);
        }
        const QByteArray written = stats::encodeRecord(r);
        check(written.size() == stats::RecordSize);
        check(stats::decodeRecord(written) == r);
    }
    return 0;
}
