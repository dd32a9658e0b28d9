#include "app/folders.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace app {

bool canCreateFilesIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}

core::Folders resolveFolders(const QString& programFolder) {
    core::Folders f;
    f.program = QDir::cleanPath(programFolder);
    f.pack = f.program + QStringLiteral("/pak/");
    f.data = f.program;
    if (!canCreateFilesIn(f.program)) {
        const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!userData.isEmpty())
            f.data = QDir::cleanPath(userData);
    }
    f.myPages = f.data + QStringLiteral("/Мои раскраски/");
    f.savedPages = f.data + QStringLiteral("/Сохраненные раскраски/");
    f.upload = f.data + QStringLiteral("/upload/");
    return f;
}

bool createWritableFolders(const core::Folders& f) {
    bool ok = true;
    for (const QString& folder : {f.data, f.myPages, f.savedPages})
        ok = QDir().mkpath(folder) && ok;
    return ok;
}

} // namespace app
