#include "library/unpacker.h"

#include "core/file_replacer.h"
#include "library/catalogue.h"
#include "library/pack_reader.h"
#include "library/page_name.h"

#include <QDir>
#include <QFileInfo>

namespace library {

Unpacker::Unpacker(QString packFolder, QString unpackFolder)
    : Unpacker(QStringList{std::move(packFolder)}, std::move(unpackFolder)) {}

Unpacker::Unpacker(QStringList packFolders, QString unpackFolder)
    : m_packFolders(std::move(packFolders))
    , m_unpackFolder(std::move(unpackFolder))
    , m_cache(m_unpackFolder) {}

QStringList Unpacker::packEntries() const {
    QStringList paths;
    for (const QString& folder : m_packFolders) {
        if (folder.isEmpty())
            continue;
        QDir dir(folder);
        dir.setNameFilters({QStringLiteral("*.pak")});
        // Without QDir::CaseSensitive the filter ignores case: "*.PAK" counts, as on Windows.
        dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        dir.setSorting(QDir::Name | QDir::IgnoreCase); // Windows lists names without regard to case
        for (const QString& name : dir.entryList())
            paths.append(dir.filePath(name));
    }
    return paths;
}

UnpackReport Unpacker::unpack(Catalogue& catalogue, const SplashHooks& hooks) {
    UnpackReport report;
    m_cache.load();
    const QStringList entries = packEntries();
    if (hooks.raiseMaximum)
        hooks.raiseMaximum(int(entries.size()));
    for (const QString& path : entries) {
        if (hooks.step)
            hooks.step();
        if (QFileInfo(path).isFile())
            unpackPack(path, catalogue, report);
    }
    m_cache.save();
    return report;
}

void Unpacker::unpackPack(const QString& path, Catalogue& catalogue, UnpackReport& report) {
    PackReader reader(path);
    if (!reader.open()) {
        report.errors.append(QStringLiteral("Не удалось открыть пакет раскрасок %1: %2")
                                 .arg(QDir::toNativeSeparators(path), reader.errorString()));
        return;
    }
    const PackStamp stamp = PackStamp::of(path);
    m_cache.rememberPack(path, stamp);
    const int pack = catalogue.addPack(QString());
    ++report.packs;
    int records = 0;
    PackRecord record;
    while (reader.nextHeader(record)) {
        ++records;
        catalogue.addPage(pack, pageCaption(record.name));
        ++report.pages;

        // The name decides a file path: a name that could reach outside the unpack folder gets
        // its node but no file, so it opens as the blank page.
        if (!isSafePageName(record.name)) {
            report.unsafeNames.append(record.name);
            continue;
        }
        if (m_writtenThisRun.contains(record.name))
            continue;
        m_writtenThisRun.insert(record.name);

        if (m_cache.pageIntact(path, stamp, record.name)) {
            reader.copyData(nullptr);
            m_cache.rememberPage(path, record.name);
            ++report.kept;
            continue;
        }
        QString error;
        if (!writePage(record.name, reader, error)) {
            report.errors.append(QStringLiteral("Не удалось распаковать страницу %1 из %2: %3")
                                     .arg(record.name, QDir::toNativeSeparators(path), error));
            continue;
        }
        m_cache.rememberPage(path, record.name);
        ++report.written;
    }
    catalogue.setCaption(pack, QFileInfo(path).fileName() + QStringLiteral(" (") +
                                   QString::number(records) + QLatin1Char(')'));
}

// A temporary file in the unpack folder renamed over the page: a page from an earlier start is
// replaced, and a half-written page never shows. Not synced: the folder is a cache made again
// from the packs, and 600 syncs were most of a start.
bool Unpacker::writePage(const QString& name, PackReader& reader, QString& error) {
    core::FileReplacer page(QDir(m_unpackFolder).filePath(name));
    page.setSynced(false);
    if (page.open() && reader.copyData(&page.device()) && page.commit())
        return true;
    error = page.errorString();
    return false;
}

} // namespace library
