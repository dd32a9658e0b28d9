// raskraska-artgen: draws the program's built-in pictures (usage below).

#include "buttons.h"
#include "checks.h"
#include "cursors.h"
#include "extras.h"
#include "icon.h"
#include "palette.h"
#include "stamps.h"
#include "swatches.h"
#include "textures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

#include <exception>
#include <map>

namespace {

// Goes to stdout with exit code 0 when help is asked for, and to stderr with exit code 2 when the
// arguments do not fit.
const char* const Usage = R"(Usage: raskraska-artgen OUTPUT_FOLDER
       raskraska-artgen --check FOLDER

Draws every built-in picture of the colouring book (tool buttons, cursors, swatches, the
palette, textures, stamps, the icon), checks the hard constraints (sizes, key areas, hotspots,
exact colours, the texture and stamp file contract) and only then writes the files into
OUTPUT_FOLDER: resources/art to make the committed pictures again (resources/art/README.md).
--check FOLDER checks the texture and stamp files already in FOLDER and writes nothing.
)";

// The texture and stamp pictures of an art folder, by path relative to it. Only regular files
// of a sane size are read.
std::map<QString, QImage> readArtFiles(const QDir& folder, QTextStream& err) {
    // 4 MiB. The limit is tested against the reported size and also caps the read itself, so a
    // file that grows in between cannot be read beyond it.
    constexpr qint64 kMaxFile = 4 * 1024 * 1024;
    std::map<QString, QImage> files;
    for (const char* sub : {"textures", "stamps"}) {
        // System and Hidden make odd entries such as pipes or dangling links show up in the
        // listing, so they are reported below and not passed over in silence. They are never
        // opened: the isFile and isSymLink tests come before open.
        QDirIterator it(folder.filePath(QLatin1String(sub)),
                        QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            const QString name = folder.relativeFilePath(info.filePath());
            QImage image;
            QFile file(info.filePath());
            if (info.isFile() && !info.isSymLink() && info.size() <= kMaxFile &&
                file.open(QIODevice::ReadOnly))
                image.loadFromData(file.read(kMaxFile), "PNG");
            if (image.isNull())
                err << "artgen: " << name << ": not a readable PNG\n";
            // An unreadable file is still entered, with a null image, so the contract check gets
            // to see its name.
            files[name] = image;
        }
    }
    return files;
}

// Prints each problem on a line of its own and turns the list into an exit code: 0 when it is
// empty, otherwise 1.
int report(const QStringList& problems, QTextStream& err) {
    for (const QString& problem : problems)
        err << "artgen: " << problem << "\n";
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin in this constructor, so the variable has to be set before it. A
    // platform the caller has chosen is kept.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << Usage;
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("--check")) {
        // The folder is made absolute because QDir::relativeFilePath hands a relative path back
        // unchanged. For a folder given as "art" the names would keep the "art/" in front and not
        // begin with "textures/" or "stamps/".
        const int rc = report(
            artgen::contractProblems(readArtFiles(QDir(QDir(args[1]).absolutePath()), err)), err);
        if (rc == 0)
            QTextStream(stdout) << "textures and stamps in " << args[1] << " are sound\n";
        return rc;
    }
    // An option it does not know is not taken for a folder to write into.
    if (args.size() != 1 || args[0].startsWith(QLatin1Char('-'))) {
        err << Usage;
        return 2;
    }
    const QDir folder(args[0]);
    artgen::Pictures all;
    try {
        // Everything is drawn in memory first, so an exception from one of the makers ends the run
        // before a file is written. The order here is also the order of writing.
        for (auto make : {artgen::makeToolButtons, artgen::makeCursors, artgen::makeSwatches,
                          artgen::makePalette, artgen::makeExtras, artgen::makeTextures,
                          artgen::makeStamps, artgen::makeIcon}) {
            artgen::Pictures part = make();
            all.insert(all.end(), part.begin(), part.end());
        }
    } catch (const std::exception& e) {
        err << "artgen: " << e.what() << "\n";
        return 1;
    }
    // Text entries such as the icon's SVG carry no image and are left out of the check. The keys
    // are the same relative names that readArtFiles produces, so both modes go through the same
    // contract.
    std::map<QString, QImage> drawn;
    for (const artgen::Picture& picture : all)
        if (picture.text.isEmpty())
            drawn[picture.file] = picture.image;
    if (report(artgen::contractProblems(drawn), err) != 0)
        return 1;
    for (const artgen::Picture& picture : all) {
        const QString path = folder.filePath(picture.file);
        const QString dir = QFileInfo(path).path();
        // The names contain subfolders, such as icon/16.png. mkpath creates missing parents too
        // and also succeeds when the folder is already there.
        if (!QDir().mkpath(dir)) {
            err << "artgen: cannot create " << dir << "\n";
            return 1;
        }
        bool written = false;
        if (picture.text.isEmpty()) {
            written = picture.image.save(path, "PNG", 0); // 0: the smallest file
        } else {
            QFile file(path);
            // A short write counts as a failure too. The first failure ends the run; files written
            // before it stay in place.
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
