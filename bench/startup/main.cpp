// Times the unpacking and catalogue building of a start: the first start writes every page into a
// fresh unpack folder, the second keeps the pages of the packs that did not change.
#include "core/app_state.h"
#include "library/catalogue.h"
#include "library/pack_writer.h"
#include "library/tree_loader.h"
#include "made_page.h"
#include "online/pack_download.h"
#include "timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

const char* const Usage = R"(Usage: bench_startup [--cpu]
Times the unpacking and catalogue building of a start, first (every page written into a fresh
unpack folder) and second (the pages of unchanged packs kept): the sample packs, then 5 and 20
generated packs of 30 pages, all in temporary folders removed at the end; then what one more pack
downloaded from the site costs: its check, and the catalogue built again with it. Each figure is printed
by the wall clock and by the time on a core (cpu); --cpu makes the cpu time the figure.
)";

using bench::makePage;

// Packs first ... first + packs - 1, each page named after its pack.
void generatePacks(const QString& folder, int packs, int pages, int first = 0) {
    // The page number runs on across packs: with 30 pages a pack, pack 2 gets pages 60 to 89. So
    // no two packs of a set hold the same numbers, and each pack of 30 has exactly three coloured
    // pages (60, 70 and 80 here).
    QDir().mkpath(folder);
    for (int p = first; p < first + packs; ++p) {
        std::vector<library::PackEntry> entries;
        for (int i = 0; i < pages; ++i)
            entries.push_back(
                {QStringLiteral("Страница %1-%2.bmp").arg(p).arg(i), makePage(p * pages + i)});
        library::PackWriter::writeFile(QDir(folder).filePath(QStringLiteral("Набор %1.pak").arg(p)),
                                       entries);
    }
}

// Only the packs directly in the folder count, not those in subfolders; a missing folder gives 0.
qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.pak")}, QDir::Files))
        total += f.size();
    return total;
}

long maxRssKb() {
    // Linux gives ru_maxrss in KiB. It is the highest value since the process began and never
    // falls, so it covers all the measurements made before the call.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Median cpu times in milliseconds of the first and the second start, for main to subtract between
// two pack counts.
struct Figures {
    double first = 0, second = 0;
};

Figures measure(QTextStream& out, const QString& title, const QString& packFolder) {
    // An odd number of runs gives the median a true middle: the third of five sorted times.
    constexpr int Runs = 5;
    std::vector<double> first, second, firstCpu, secondCpu;
    int written = 0, kept = 0;
    int pages = 0;
    for (int run = 0; run < Runs; ++run) {
        // A new folder for each run makes its first start find nothing unpacked; it is deleted
        // when the run ends.
        QTemporaryDir tmp;
        core::Folders folders;
        folders.pack = packFolder;
        folders.myPages = tmp.filePath(QStringLiteral("Мои раскраски"));
        folders.unpack = tmp.filePath(QStringLiteral("unpack"));
        // Both passes use the same folders, and that alone makes the second one a second start.
        // The catalogue is new each time, so the second pass does not build on a filled one.
        for (auto* times : {&first, &second}) {
            library::Catalogue catalogue;
            QElapsedTimer timer;
            // This clock counts the calling thread only; work done on other threads would show in
            // the wall clock alone.
            const double cpu0 = bench::threadCpuMs();
            timer.start();
            const library::UnpackReport report = library::TreeLoader::load(catalogue, folders);
            times->push_back(timer.nsecsElapsed() / 1e6);
            (times == &first ? firstCpu : secondCpu).push_back(bench::threadCpuMs() - cpu0);
            pages = report.pages;
            (times == &first ? written : kept) = times == &first ? report.written : report.kept;
        }
    }
    // The wall and cpu medians are taken separately, so the two figures on one line may come from
    // different runs. The counts of pages are those of the last run.
    out << title << ": " << QDir(packFolder).entryList({QStringLiteral("*.pak")}).size()
        << " packs, " << pages << " pages, " << folderBytes(packFolder) / 1024 << " KiB\n"
        << "  first start  " << bench::shown({bench::median(first), bench::median(firstCpu)}, 1)
        << ", medians of " << Runs << "\n"
        << "  second start " << bench::shown({bench::median(second), bench::median(secondCpu)}, 1)
        << ", " << written << " pages written at the first, " << kept << " kept at the second\n";
    out.flush();
    // The cpu medians are returned with or without --cpu, which changes only the printed figures.
    return {bench::median(firstCpu), bench::median(secondCpu)};
}

// What a pack downloaded from the site costs once its bytes are here: the check before it is
// stored (every page decoded) and the catalogue built again with it beside the packs already
// unpacked (the window does this at once).
void packAdded(QTextStream& out, const QString& packFolder) {
    constexpr int Runs = 5;
    QTemporaryDir tmp;
    core::Folders folders;
    folders.pack = packFolder;
    folders.userPack = tmp.filePath(QStringLiteral("pak"));
    folders.myPages = tmp.filePath(QStringLiteral("Мои раскраски"));
    folders.unpack = tmp.filePath(QStringLiteral("unpack"));
    library::Catalogue catalogue;
    library::TreeLoader::load(catalogue, folders); // the start, before the download
    std::vector<double> check, checkCpu, reload, reloadCpu;
    for (int run = 0; run < Runs; ++run) {
        // Takes away the pack that the previous run added, so each check and reload begins with
        // the 20 packs alone. It also clears the target name, because QFile::rename does not
        // overwrite an existing file.
        QDir(folders.userPack).removeRecursively();
        QTemporaryDir download;
        generatePacks(download.path(), 1, 30, 100); // pages of names the 20 packs do not hold
        // This must be the name generatePacks gives to pack number 100.
        const QString pack = QDir(download.path()).filePath(QStringLiteral("Набор 100.pak"));
        QElapsedTimer timer;
        double cpu0 = bench::threadCpuMs();
        timer.start();
        const QString problem = online::PackDownload::checkPack(pack, 30);
        check.push_back(timer.nsecsElapsed() / 1e6);
        checkCpu.push_back(bench::threadCpuMs() - cpu0);
        // An empty text means the pack was accepted. A refusal ends the whole measurement without
        // medians, and main still goes on to the memory figure.
        if (!problem.isEmpty()) {
            out << "the generated pack was refused: " << problem << "\n";
            return;
        }
        // The folder was removed at the top of the run and a rename does not create it.
        QDir().mkpath(folders.userPack);
        QFile::rename(pack, QDir(folders.userPack).filePath(QStringLiteral("Новый набор.pak")));
        // Both clocks start again here, so moving the file is not counted in the reload.
        cpu0 = bench::threadCpuMs();
        timer.start();
        library::TreeLoader::load(catalogue, folders);
        reload.push_back(timer.nsecsElapsed() / 1e6);
        reloadCpu.push_back(bench::threadCpuMs() - cpu0);
    }
    out << "a downloaded pack of 30 pages beside the 20 packs, medians of " << Runs << ":\n"
        << "  its check    " << bench::shown({bench::median(check), bench::median(checkCpu)}, 1)
        << "\n  catalogue again "
        << bench::shown({bench::median(reload), bench::median(reloadCpu)}, 1) << "\n";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Only --cpu as the sole argument counts; "--cpu --help" is not equal to the list and prints
    // the usage.
    bench::cpuFigure = args == QStringList{QStringLiteral("--cpu")};
    if (!args.isEmpty() && !bench::cpuFigure) { // --help, or anything else, gets the usage
        const bool help = args.contains(QStringLiteral("--help")) || args.contains("-h");
        QTextStream(help ? stdout : stderr) << Usage;
        return help ? 0 : 2;
    }

    const QString samples = QStringLiteral(RASKRASKA_SOURCE_DIR "/resources/pak");
    if (!QDir(samples).entryList({QStringLiteral("*.pak")}).isEmpty())
        measure(out, QStringLiteral("sample packs"), samples);
    else
        out << "sample packs: none in " << samples << "\n";

    // The cost of one more pack: 5 and 20 packs of 30 pages.
    QTemporaryDir generated;
    Figures figures[2];
    // Two sizes are needed to separate the cost per pack from the fixed cost of a start. With 100
    // ms for 5 packs and 400 ms for 20, the result is 300 / 15 = 20 ms a pack.
    const int counts[2] = {5, 20};
    for (int i = 0; i < 2; ++i) {
        const QString folder = generated.filePath(QStringLiteral("pak%1").arg(counts[i]));
        generatePacks(folder, counts[i], 30);
        figures[i] = measure(out, QStringLiteral("%1 packs x 30 pages").arg(counts[i]), folder);
    }
    const double extra = counts[1] - counts[0];
    out << "each extra pack (cpu): first start "
        << QString::number((figures[1].first - figures[0].first) / extra, 'f', 2)
        << " ms, second start "
        << QString::number((figures[1].second - figures[0].second) / extra, 'f', 2) << " ms\n";

    // Uses the folder the loop above filled for the count of 20, so it must run after the loop and
    // while the temporary folder still exists.
    packAdded(out, generated.filePath(QStringLiteral("pak20")));

    out << "peak memory " << maxRssKb() / 1024 << " MiB (the generation of the packs included)\n";
    return 0;
}
