#include "app/folders.h"

#include "core/file_replacer.h"
#include "library/album.h"
#include "stats/stat_file.h"

#include "core/own_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace app {

bool canCreateFilesIn(const QString& folder) {
    // The probe gets a unique name in place of the X's and is removed when the object goes out of
    // scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}

QString installedShareFolder(const QString& programFolder) {
    // A pak/ beside the program wins over an installed share folder.
    if (QFileInfo(QDir(programFolder).filePath(QStringLiteral("pak"))).isDir())
        return {};
    // For /usr/bin this gives /usr/share/raskraska.
    const QString shared = QDir::cleanPath(programFolder + QStringLiteral("/../share/raskraska"));
    return QFileInfo(shared + QStringLiteral("/pak")).isDir() ? shared : QString();
}

core::Folders resolveFolders(const QString& programFolder) {
    core::Folders f;
    f.program = QDir::cleanPath(programFolder);
    const QString installedShare = installedShareFolder(f.program);
    f.shared = installedShare.isEmpty() ? f.program : installedShare;
    f.pack = f.shared + QStringLiteral("/pak/");
    f.data = f.program;
    // An installed program's folder (bin/) is never ours to write into, even for root; nor is a
    // folder that others can write into: they could plant links named like our folders there.
    if (!installedShare.isEmpty() || core::othersCanWrite(f.program) ||
        !canCreateFilesIn(f.program)) {
        const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!userData.isEmpty())
            f.data = QDir::cleanPath(userData);
    }
    // Stays empty when everything lives beside the program, which is how packDownloadFolder()
    // knows to use the program's own pack folder.
    if (f.data != f.program)
        f.userPack = f.data + QStringLiteral("/pak/");
    f.myPages = f.data + QStringLiteral("/Мои раскраски/");
    f.savedPages = f.data + QStringLiteral("/Сохраненные раскраски/");
    f.album = f.data + QStringLiteral("/Мой альбом/");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty()) // else the small pictures are made at every start
        f.thumbnails = QDir::cleanPath(cache) + QStringLiteral("/thumbnails/");
    f.upload = f.data + QStringLiteral("/upload/");
    return f;
}

QString packDownloadFolder(const core::Folders& folders) {
    return folders.userPack.isEmpty() ? folders.pack : folders.userPack;
}

int createWritableFolders(const core::Folders& f) {
    int firstError = 0;
    // The data folder comes first because the other two lie inside it. A failure does not stop the
    // loop; only the first error is kept.
    for (const QString& folder : {f.data, f.myPages, f.savedPages})
        if (const int error = core::makeOwnFolder(folder); error && !firstError)
            firstError = error;
    return firstError;
}

void removeLeftovers(const core::Folders& f) {
    // What a killed run left half-written: our own temporary names only, in our own folders.
    const std::pair<QString, QStringList> ours[] = {
        {f.data, {QStringLiteral("config.ini"), QStringLiteral("new_version.json")}},
        {f.album, {library::Album::fileNamePattern()}},
        {f.myPages, {QStringLiteral("*.bmp")}},
        {f.savedPages, {QStringLiteral("*.bmp")}},
        {f.thumbnails, {QStringLiteral("*.png")}},
        {packDownloadFolder(f), {QStringLiteral("*.pak")}},
    };
    for (const auto& [folder, names] : ours)
        if (!folder.isEmpty())
            core::FileReplacer::removeLeftovers(folder, names);
}

QString firstSaveFolder(QStandardPaths::StandardLocation kind, const QString& fallback) {
    const QString desktop = QStandardPaths::writableLocation(kind);
    // A desktop without that folder names the home folder itself, or one that is not there.
    if (desktop.isEmpty() || QDir(desktop) == QDir::home() || !QFileInfo(desktop).isDir())
        return fallback;
    const QString ours = QDir(desktop).filePath(QStringLiteral("Раскраски"));
    return core::makeOwnFolder(ours) == 0 ? ours : fallback;
}

QString settingsPath(const core::Folders& folders) {
    return folders.data + QStringLiteral("/config.ini");
}

QString statPath(const core::Folders& folders) {
    return QDir(folders.data).filePath(QLatin1String(stats::StatFile::FileName));
}

} // namespace app
