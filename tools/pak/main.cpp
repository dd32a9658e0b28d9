// raskraska-pak: the page-pack tool for parents and teachers.
#include "core/error.h"
#include "core/file_replacer.h"
#include "library/pack_check.h"
#include "library/pack_reader.h"
#include "library/pack_writer.h"
#include "library/page_encoder.h"
#include "library/page_name.h"
#include "library/photo_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

constexpr int ExitProblems = 1;
constexpr int ExitUsage = 2;

const char* const Usage = R"(Usage:
  raskraska-pak create PACK.pak PICTURE...   build a pack from PNG, JPEG or BMP pictures
  raskraska-pak list PACK.pak                 list the pages of a pack
  raskraska-pak extract PACK.pak DIR          write the pages of a pack into DIR
  raskraska-pak verify PACK.pak               check a pack; exit code 1 if anything is wrong

create stores each picture as the page "<name>.bmp" (the picture's file name without its
extension). Dark line pixels become pure black, so fills stop at the outlines; a page of only
black and white is stored at 1 bit per pixel, any other at 8 bits per pixel.
Options of create:
  --black N   how dark a line pixel is (default 120): a grey (red, green and blue at most 40
              apart) with none of them above N, or any colour with none above min(N, 80)
  --from-photo [--detail N]
              make each picture (a photo or a drawing) into a colouring page first: black
              closed outlines of its main shapes on white; detail from 1 (least) to 10 (most),
              default 5. A picture with no outline to find is an error.
verify also warns about pages whose outlines are not pure black (a fill would leak).
Exit codes: 0 success (warnings only, too), 1 problems found or a step failed, 2 wrong usage.
)";

int usage() {
    err() << Usage;
    return ExitUsage;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

int create(QStringList args) {
    int threshold = library::PageEncoder::DefaultBlackThreshold;
    const qsizetype option = args.indexOf(QStringLiteral("--black"));
    if (option >= 0) {
        bool ok = false;
        threshold = option + 1 < args.size() ? args[option + 1].toInt(&ok) : -1;
        if (!ok || threshold < 0 || threshold > 255) {
            err() << "--black needs a number from 0 to 255\n";
            return ExitUsage;
        }
        args.remove(option, 2);
    }
    const bool fromPhoto = args.removeAll(QStringLiteral("--from-photo")) > 0;
    int detail = library::PhotoPage::DefaultDetail;
    if (const qsizetype at = args.indexOf(QStringLiteral("--detail")); at >= 0) {
        bool ok = false;
        detail = at + 1 < args.size() ? args[at + 1].toInt(&ok) : -1;
        if (!fromPhoto || !ok || detail < library::PhotoPage::LeastDetail ||
            detail > library::PhotoPage::MostDetail) {
            err() << "--detail goes with --from-photo and needs a number from 1 to 10\n";
            return ExitUsage;
        }
        args.remove(at, 2);
    }
    if (args.size() < 2)
        return usage();
    const QString packPath = args.takeFirst();

    std::vector<library::PackEntry> entries;
    QSet<QString> names;
    for (const QString& picturePath : args) {
        QImageReader reader(picturePath);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);
        QImage picture = reader.read();
        if (picture.isNull()) {
            err() << native(picturePath) << ": cannot read the picture: " << reader.errorString()
                  << "\n";
            return ExitProblems;
        }
        if (fromPhoto) {
            library::PhotoPage::Result made = library::PhotoPage::make(picture, detail);
            if (made.blank) {
                err() << native(picturePath) << ": no outline found in the picture\n";
                return ExitProblems;
            }
            picture = std::move(made.page);
        }
        const QString name = QFileInfo(picturePath).completeBaseName() + QStringLiteral(".bmp");
        if (!library::isSafePageName(name)) {
            err() << native(picturePath) << ": \"" << name << "\" cannot be a page name\n";
            return ExitProblems;
        }
        if (names.contains(name)) {
            err() << native(picturePath) << ": a page named \"" << name
                  << "\" is already in the pack\n";
            return ExitProblems;
        }
        names.insert(name);
        const QImage page = library::PageEncoder::prepare(picture, threshold);
        entries.push_back({name, library::PageEncoder::encode(page)});
        out() << name << "  " << page.width() << "x" << page.height() << "  "
              << (library::PageEncoder::isBlackAndWhite(page) ? "1-bit" : "8-bit") << "  "
              << entries.back().data.size() << " bytes\n";
    }
    library::PackWriter::writeFile(packPath, entries);
    out() << native(packPath) << ": " << entries.size() << " pages, " << QFileInfo(packPath).size()
          << " bytes\n";
    return 0;
}

int list(const QStringList& args) {
    if (args.size() != 1)
        return usage();
    library::PackReader reader(args[0]);
    if (!reader.open()) {
        err() << native(args[0]) << ": cannot open: " << reader.errorString() << "\n";
        return ExitProblems;
    }
    library::PackRecord record;
    int count = 0;
    while (reader.next(record, nullptr)) {
        ++count;
        out() << record.name << "\t" << record.declaredLength;
        if (record.truncated)
            out() << "\t(cut short: " << record.dataLength << " bytes present)";
        if (!library::isSafePageName(record.name))
            out() << "\t(unsafe name)";
        out() << "\n";
    }
    out() << count << " pages\n";
    return 0;
}

int extract(const QStringList& args) {
    if (args.size() != 2)
        return usage();
    library::PackReader reader(args[0]);
    if (!reader.open()) {
        err() << native(args[0]) << ": cannot open: " << reader.errorString() << "\n";
        return ExitProblems;
    }
    const QDir dir(args[1]);
    if (!QDir().mkpath(dir.path())) {
        err() << native(dir.path()) << ": cannot create the folder\n";
        return ExitProblems;
    }
    int written = 0;
    int problems = 0;
    QSet<QString> done;
    library::PackRecord record;
    while (reader.nextHeader(record)) {
        if (record.truncated) {
            err() << record.name << ": cut short, " << record.dataLength << " of "
                  << record.declaredLength << " bytes present\n";
            ++problems;
        }
        if (!library::isSafePageName(record.name)) {
            err() << "skipped unsafe name \"" << record.name << "\"\n";
            ++problems;
            continue;
        }
        if (done.contains(record.name)) {
            err() << "skipped second page named \"" << record.name << "\"\n";
            ++problems;
            continue;
        }
        done.insert(record.name);
        const QString path = dir.filePath(record.name);
        core::FileReplacer file(path);
        if (!file.open() || !reader.copyData(&file.device()) || !file.commit()) {
            err() << native(path) << ": cannot write: " << file.detail() << "\n";
            ++problems;
            continue;
        }
        ++written;
    }
    out() << written << " pages written to " << native(dir.path()) << "\n";
    return problems ? ExitProblems : 0;
}

int verify(const QStringList& args) {
    if (args.size() != 1)
        return usage();
    const library::PackCheckReport report = library::PackCheck::check(args[0]);
    for (const library::PackProblem& p : report.problems)
        out() << "record " << p.record << " \"" << p.name << "\": " << p.text << "\n";
    for (const library::PackProblem& p : report.warnings)
        out() << "record " << p.record << " \"" << p.name << "\": warning: " << p.text << "\n";
    out() << native(args[0]) << ": " << report.records << " pages, " << report.problems.size()
          << " problems, " << report.warnings.size() << " warnings\n";
    // A warning alone keeps exit code 0: the pack works, a page may just fill badly.
    return report.problems.isEmpty() ? 0 : ExitProblems;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --help anywhere (extract PACK.pak --help) asks for the usage alone: nothing is written.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h")))
        args = QStringList{QStringLiteral("--help")};
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("create"))
            return create(args);
        if (command == QLatin1String("list"))
            return list(args);
        if (command == QLatin1String("extract"))
            return extract(args);
        if (command == QLatin1String("verify"))
            return verify(args);
        if (command == QLatin1String("-h") || command == QLatin1String("--help")) {
            out() << Usage;
            return 0;
        }
    } catch (const core::Error& e) {
        err() << e.text() << "\n";
        return ExitProblems;
    }
    return usage();
}
