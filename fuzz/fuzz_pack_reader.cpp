// The pack reader on a pack in memory. Properties: the records tile the pack exactly (headers
// plus the data present add up to its size), a record is marked cut short exactly when its data
// or header is incomplete, and a whole record whose name survives Windows-1251 is written back
// by the pack writer byte for byte.
#include "check.h"
#include "core/cp1251.h"
#include "library/pack_reader.h"
#include "library/pack_writer.h"
#include "library/page_name.h"
#include "next_record.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray pack =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device;
    device.setData(pack);
    device.open(QIODevice::ReadOnly);
    library::PackReader reader(&device);
    check(reader.open());

    qint64 offset = 0;
    library::PackRecord record;
    QByteArray page;
    while (nextRecord(reader, record, page)) {
        const qint64 header = 2 + record.rawName.size() + 4;
        const bool wholeHeader = offset + header <= qint64(size);
        check(record.dataLength == page.size());
        check(record.dataLength <= qint64(record.declaredLength));
        check(record.truncated == (!wholeHeader || record.dataLength < record.declaredLength));
        if (!record.truncated) {
            check(pack.mid(offset + header, record.dataLength) == page);
            if (core::toCp1251(record.name) == record.rawName) {
                QByteArray written;
                QBuffer out(&written);
                out.open(QIODevice::WriteOnly);
                library::PackWriter::writeRecord(out, {record.name, page});
                check(written == pack.mid(offset, header + record.dataLength));
            }
        }
        // A name that passes can only be a plain file name.
        if (library::isSafePageName(record.name))
            check(!record.name.contains(u'/') && !record.name.contains(u'\\') &&
                  record.name != QLatin1String(".."));
        offset = qMin<qint64>(offset + header, qint64(size)) + record.dataLength;
    }
    check(offset == qint64(size));
    return 0;
}
