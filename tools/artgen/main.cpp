// raskraska-artgen OUTPUT_FOLDER: draws every built-in picture, checks the hard constraints
// (sizes, key areas, hotspots, exact colours) and only then writes the files.

#include "buttons.h"
#include "cursors.h"
#include "extras.h"
#include "icon.h"
#include "palette.h"
#include "swatches.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: raskraska-artgen OUTPUT_FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    artgen::Pictures all;
    try {
        for (auto make : {artgen::makeToolButtons, artgen::makeCursors, artgen::makeSwatches,
                          artgen::makePalette, artgen::makeExtras, artgen::makeIcon}) {
            artgen::Pictures part = make();
            all.insert(all.end(), part.begin(), part.end());
        }
    } catch (const std::exception& e) {
        err << "artgen: " << e.what() << "\n";
        return 1;
    }
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "artgen: cannot create " << folder.path() << "\n";
        return 1;
    }
    for (const artgen::Picture& picture : all) {
        const QString path = folder.filePath(picture.file);
        QDir().mkpath(QFileInfo(path).path());
        bool written = false;
        if (picture.text.isEmpty()) {
            written = picture.image.save(path, "PNG");
        } else {
            QFile file(path);
            written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                      file.write(picture.text) == picture.text.size();
        }
        if (!written) {
            err << "artgen: cannot write " << path << "\n";
            return 1;
        }
    }
    QTextStream(stdout) << "wrote " << all.size() << " files to " << folder.path() << "\n";
    return 0;
}
