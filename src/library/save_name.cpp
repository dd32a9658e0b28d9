/*
 * Counts the folder's bitmaps, then probes upward for a free name: with Ребенок1.bmp and
 * Ребенок3.bmp there, it starts at 3, finds that taken and returns Ребенок4.bmp.
 */
#include "library/save_name.h"

#include <QDir>
#include <QFileInfo>

namespace library {

QString SaveName::propose(const QString& folder) {
    const QDir dir(folder);
    const auto entries =
        dir.entryList({QStringLiteral("*.bmp")},
                      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    auto name = [](qsizetype n) { return QStringLiteral("Ребенок%1.bmp").arg(n); };
    qsizetype n = entries.size() + 1;
    while (QFileInfo::exists(dir.filePath(name(n))))
        ++n;
    return name(n);
}

} // namespace library
