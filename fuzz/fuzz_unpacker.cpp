// The unpacker on a pack file in a temporary folder. Properties: nothing is written outside the
// unpack folder; every file there has a safe name and holds exactly the data of the first record
// of that name; only names too long for the file system and a pack cut short are reported; the
// catalogue has one page node per whole record (a record the pack ends inside has none, and no
// file); no temporary file is left.
#include "check.h"
#include "library/catalogue.h"
#include "library/pack_reader.h"
#include "library/page_name.h"
#include "library/unpacker.h"
#include "next_record.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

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
    int tooLong = 0; // names the file system cannot hold: reported, no file
    int cut = 0;     // the record the pack ends inside: reported, no node, no file
    {
        QBuffer device;
        device.setData(pack);
        device.open(QIODevice::ReadOnly);
        library::PackReader reader(&device);
        reader.open();
        library::PackRecord record;
        QByteArray page;
        QSet<QString> seen;
        while (nextRecord(reader, record, page)) {
            if (record.truncated) {
                ++cut;
                continue;
            }
            ++records;
            if (!library::isSafePageName(record.name) || seen.contains(record.name))
                continue;
            seen.insert(record.name);
            // The temporary file beside the page adds "." and ".XXXXXX" to its name.
            if (QFile::encodeName(record.name).size() + 8 > 255)
                ++tooLong;
            else
                expected.insert(record.name, page);
        }
    }

    library::Catalogue catalogue;
    const library::UnpackReport report =
        library::Unpacker(packFolder, unpackFolder).unpack(catalogue);
    check(cut <= 1 && report.errors.size() == tooLong + cut);
    check(report.pages == records && report.packs == 1);
    check(report.written + report.kept == expected.size());
    check(catalogue.size() == 1 + records);

    check(entries(root().path()) == (QStringList{"pak", "unpack"}));
    check(entries(packFolder) == QStringList{"a.pak"});
    // Beside the pages, only the index of the unpacked-page cache (a name no page can have).
    QStringList files = entries(unpackFolder);
    check(files.removeAll(QStringLiteral("cache:index")) == 1);
    check(files.size() == expected.size());
    for (const QString& name : files) {
        check(library::isSafePageName(name));
        QFile file(unpackFolder + '/' + name);
        check(file.open(QIODevice::ReadOnly));
        check(file.readAll() == expected.value(name));
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}
