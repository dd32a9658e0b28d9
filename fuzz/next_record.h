#pragma once
// The pack reader's next record with its page's bytes, for the fuzz targets that read packs.
#include "library/pack_reader.h"

#include <QBuffer>
#include <QByteArray>

// False at the end of the pack (or where it breaks off).
inline bool nextRecord(library::PackReader& reader, library::PackRecord& record, QByteArray& page) {
    page.clear();
    QBuffer sink(&page);
    sink.open(QIODevice::WriteOnly);
    return reader.next(record, &sink);
}
