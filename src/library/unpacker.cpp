#include "library/unpacker.h"

#include "core/file_replacer.h"
#include "library/catalogue.h"
#include "library/pack_reader.h"
#include "library/page_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace library {

namespace {

// A name as a message shows it: a stored name may be 65,535 characters long.
QString shownName(const QString& name) {
    return name.size() <= 60 ? name : name.left(40) + QChar(0x2026) + name.right(15);
}

} // namespace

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
        for (const QString& name : dir.entryList()) {
            // A parent's pack of an installed pack's name is its newer version (downloaded with
            // "Обновить"): it takes the installed one's place, whose pages would win otherwise.
            const auto same = std::find_if(paths.begin(), paths.end(), [&](const QString& p) {
                return QFileInfo(p).fileName().compare(name, Qt::CaseInsensitive) == 0;
            });
            if (same != paths.end())
                *same = dir.filePath(name);
            else
                paths.append(dir.filePath(name));
        }
    }
    return paths;
}

UnpackReport Unpacker::unpack(Catalogue& catalogue, const SplashHooks& hooks) {
    UnpackReport report;
    // Pages that a killed start left half-written under our temporary names.
    core::FileReplacer::removeLeftovers(m_unpackFolder, {QStringLiteral("*")});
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
        report.errors.append(QStringLiteral("Не удалось открыть пакет раскрасок %1: %2.")
                                 .arg(QFileInfo(path).fileName(), reader.errorString()));
        return;
    }
    const PackStamp stamp = PackStamp::of(path);
    m_cache.rememberPack(path, stamp);
    const int pack = catalogue.addPack(QString());
    ++report.packs;
    int records = 0;
    PackRecord record;
    while (reader.nextHeader(record)) {
        // A pack cut short (a copy or a download broken off) ends inside its last page: that
        // page would show half of itself and black below, so it is left out, and said once.
        if (record.truncated) {
            report.errors.append(
                QStringLiteral("Пакет раскрасок %1 повреждён: он обрывается на странице «%2», "
                               "эта страница пропущена. Скопируйте или скачайте пакет заново.")
                    .arg(QFileInfo(path).fileName(), shownName(record.name)));
            if (isSafePageName(record.name) && !m_writtenThisRun.contains(record.name))
                removePage(record.name); // an earlier start's page of this name is not it
            continue;
        }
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

        const QString tooLarge = refusedSize(record, path);
        if (!tooLarge.isEmpty()) {
            report.errors.append(tooLarge);
            removePage(record.name);
            continue;
        }
        if (m_cache.pageIntact(path, stamp, record.name)) {
            reader.copyData(nullptr);
            m_cache.rememberPage(path, record.name);
            ++report.kept;
            m_bytesThisRun += record.dataLength;
            continue;
        }
        QString reason, detail;
        if (!writePage(reader, record.name, reason, detail)) {
            report.errors.append(
                QStringLiteral("Не удалось распаковать страницу «%1» из пакета "
                               "%2: %3.")
                    .arg(shownName(record.name), QFileInfo(path).fileName(), reason));
            if (!detail.isEmpty())
                report.details.append(shownName(record.name) + QStringLiteral(": ") + detail);
            continue;
        }
        m_cache.rememberPage(path, record.name);
        ++report.written;
        m_bytesThisRun += record.dataLength;
    }
    catalogue.setCaption(pack, QFileInfo(path).fileName() + QStringLiteral(" (") +
                                   QString::number(records) + QLatin1Char(')'));
}

QString Unpacker::refusedSize(const PackRecord& record, const QString& packPath) const {
    const QString pack = QFileInfo(packPath).fileName();
    if (record.dataLength > MaxPageBytes)
        return QStringLiteral("Страница «%1» из пакета %2 больше %3 МБ, она пропущена.")
            .arg(shownName(record.name), pack)
            .arg(MaxPageBytes / (1024 * 1024));
    // Pages just under the limit, many of them (a sparse pack costs nothing on its own disk),
    // would still fill the temporary folder at every start.
    if (m_bytesThisRun + record.dataLength > m_totalLimit)
        return QStringLiteral("Страницы пакетов вместе больше %1 МБ: страница «%2» из пакета %3 "
                              "пропущена.")
            .arg(m_totalLimit / (1024 * 1024))
            .arg(shownName(record.name), pack);
    return {};
}

void Unpacker::removePage(const QString& name) {
    // A page from an earlier start under this name must not open in place of this one.
    QFile::remove(QDir(m_unpackFolder).filePath(name));
}

bool Unpacker::writePage(PackReader& reader, const QString& name, QString& reason,
                         QString& detail) {
    // A temporary file in the unpack folder renamed over the page: a page from an earlier start
    // (or a link planted at its name) is replaced, never written through, and a page that could
    // not be written whole never shows.
    // Not synced: the folder is a cache made again from the packs, and 600 syncs were most of a
    // start.
    core::FileReplacer page(QDir(m_unpackFolder).filePath(name));
    page.setSynced(false);
    if (page.open() && reader.copyData(&page.device()) && page.commit())
        return true;
    reader.copyData(nullptr); // the next record still starts where it should
    reason = page.errorString();
    detail = page.detail();
    if (reason.isEmpty())
        reason = QStringLiteral("ошибка записи");
    removePage(name);
    return false;
}

} // namespace library
