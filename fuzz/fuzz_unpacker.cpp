// The unpacker on a pack file in a temporary folder. Properties: nothing is written outside the
// unpack folder; every file there has a safe name and holds exactly the data of the first whole
// record of that name; the catalogue has one page node per record; no temporary file is left.
#include "library/catalogue.h"
#include "library/pack_reader.h"
#include "library/page_name.h"
#include "library/unpacker.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

QTemporaryDir& root() {
    static QTemporaryDir dir;
    return dir;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray pack(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString packFolder = root().filePath("pak");
    const QString unpackFolder = root().filePath("unpack");
    QDir(packFolder).removeRecursively();
    QDir(unpackFolder).removeRecursively();
    QDir().mkpath(packFolder);
    QDir().mkpath(unpackFolder);
    {
        QFile file(packFolder + "/a.pak");
        check(file.open(QIODevice::WriteOnly) && file.write(pack) == pack.size());
    }

    // What the files must hold: the first record of each safe name, read in memory.
    QHash<QString, QByteArray> expected;
    int records = 0;
    bool cutShort = false;
    {
        QBuffer device;
        device.setData(pack);
        device.open(QIODevice::ReadOnly);
        library::PackReader reader(&device);
        reader.open();
        library::PackRecord record;
        QByteArray page;
        while (true) {
            page.clear();
            QBuffer sink(&page);
            sink.open(QIODevice::WriteOnly);
            if (!reader.next(record, &sink))
                break;
            ++records;
            cutShort = cutShort || record.truncated;
            if (library::isSafePageName(record.name) && !expected.contains(record.name))
                expected.insert(record.name, page);
        }
    }

    library::Catalogue catalogue;
    const library::UnpackReport report =
        library::Unpacker(packFolder, unpackFolder).unpack(catalogue);
    check(report.errors.isEmpty());
    check(report.pages == records && report.packs == 1);
    check(report.written == expected.size());
    check(catalogue.size() == 1 + records);

    check(entries(root().path()) == (QStringList{"pak", "unpack"}));
    check(entries(packFolder) == QStringList{"a.pak"});
    const QStringList files = entries(unpackFolder);
    check(files.size() == expected.size());
    for (const QString& name : files) {
        check(library::isSafePageName(name));
        QFile file(unpackFolder + '/' + name);
        check(file.open(QIODevice::ReadOnly));
        check(file.readAll() == expected.value(name));
    }
    (void)cutShort;
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}
