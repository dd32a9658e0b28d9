// Times the start of the whole window: from the entry to the first page on the screen, and on to
// the last small picture of the catalogue, on the first start (empty picture cache) and the
// second (every picture cached); with the pictures switched off for comparison. Run with the
// offscreen platform: QT_QPA_PLATFORM=offscreen build-*/bench/bench_startup_window
#include "app/catalogue_thumbnails.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/program.h"
#include "core/cp1251.h"
#include "library/pack_writer.h"
#include "made_page.h"
#include "sound/clip_player.h"
#include "timing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

namespace {

const char* const Usage =
    R"(Usage: QT_QPA_PLATFORM=offscreen bench_startup_window [samples] [generated] [many] [--cpu]
Times the start of the whole window: from the entry to the first page on the screen and on to
the last small picture of the catalogue, on the first start (empty picture cache) and the
second, with the pictures on and off; on the sample packs, on 20 generated packs of 30 pages,
or both (the default); "many": the sample packs and a pack of 100,000 empty pages, which the
start refuses. Each figure is printed by the wall clock and by the time every thread
of the process spent on a core (cpu); --cpu makes the cpu time the figure. Everything it writes
goes to temporary folders removed at the end.
)";

// Drops every sound request, so a start is timed without any sound output. startOnce puts it in
// place before program.start().
class Silence : public sound::ClipPlayer {
public:
    void playOnce(const QString&) override {}
    void playInTurn(const QStringList&) override {}
    void playLooped(const QString&) override {}
    void stopAll() override {}
};

using bench::makePage;

// The wall clock, and every thread's time on a core (the pictures may be made off the main
// thread).
struct Times {
    // Both readings count from the same zero, the entry of startOnce, so allPictures includes the
    // time to the first page and is not a separate stretch.
    bench::Timing firstPage;
    bench::Timing allPictures;
    // Read once the wait for the pictures has ended: how many were made in this start and how many
    // came from the cache.
    int made = 0;
    int cached = 0;
};

// Runs one complete start in this process. The Program is a local object, so it is destroyed on
// return, after the last reading; its teardown is in neither figure, and the next call builds a
// new one.
Times startOnce(const QString& programFolder) {
    Times t;
    QElapsedTimer timer;
    // The processor clock has no restart, so its value at the entry is kept and subtracted in
    // now(). The wall clock gives nanoseconds: 250,000,000 / 1e6 is 250 ms.
    const double cpu0 = bench::processCpuMs();
    timer.start();
    const auto now = [&] {
        return bench::Timing{timer.nsecsElapsed() / 1e6, bench::processCpuMs() - cpu0};
    };
    app::Program program(programFolder);
    program.player = std::make_unique<Silence>();
    program.start();
    app::TForm1* form = program.mainWindow();
    form->resize(1300, 950);
    form->show();
    // qWaitFor keeps the event loop running while it waits, which lets the start go on. A start
    // that never shows a page ends the whole benchmark instead of giving a false figure.
    if (!QTest::qWaitFor([form] { return !form->page().PageBitmap().isNull(); }, 30000))
        qFatal("no first page after 30 s");
    QCoreApplication::processEvents(); // the page is painted
    t.firstPage = now();
    const auto allPictures = [form] {
        // Both conditions are needed: an empty queue does not end the wait while the icon height
        // is still 24 or less.
        return form->TreeView1->iconSize().height() > 24 && form->thumbnails().pending() == 0;
    };
    // With the pictures off the wait is skipped, so allPictures is read straight after firstPage
    // and the two figures nearly agree.
    if (form->thumbnails().on() && !QTest::qWaitFor(allPictures, 600000))
        qFatal("the pictures were not all made after 10 minutes");
    t.allPictures = now();
    t.made = form->thumbnails().made();
    t.cached = form->thumbnails().fromCache();
    return t;
}

// Not named like the program's own temporary folders, which a start may tidy away.
QString scratch() {
    return QDir::tempPath() + QStringLiteral("/bench-startup-window-XXXXXX");
}

// The medians of both clocks.
bench::Timing median(const std::vector<bench::Timing>& times) {
    // Each clock gets its own median, so the two results may come from different runs: (10, 30),
    // (20, 10) and (30, 20) give 20 from the second run and 20 from the third.
    std::vector<double> wall, cpu;
    for (const bench::Timing& t : times) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    return {bench::median(wall), bench::median(cpu)};
}

// Each run gets a new program folder and a new cache folder and starts twice in them. Only the
// second start can find pictures left by the first, and no run profits from an earlier one.
void measure(QTextStream& out, const QString& title, const QString& packs, bool pictures) {
    constexpr int Runs = 3;
    std::vector<bench::Timing> page1, all1, page2, all2;
    Times last1, last2;
    for (int run = 0; run < Runs; ++run) {
        QTemporaryDir folder(scratch());
        QDir(folder.path()).mkpath(QStringLiteral("pak"));
        for (const QFileInfo& pak : QDir(packs).entryInfoList({QStringLiteral("*.pak")}))
            QFile::copy(pak.filePath(), folder.filePath(QStringLiteral("pak/") + pak.fileName()));
        QFile ini(folder.filePath(QStringLiteral("config.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(core::toCp1251(
                QStringLiteral("[Настройки]\r\nThumbnails=%1\r\n").arg(pictures ? 1 : 0)));
        // Closing writes the buffered text to disk, which must happen before startOnce reads the
        // folder.
        ini.close();
        QTemporaryDir cache(scratch()); // the user's cache folder, empty at the first start
        // Must be set before the first start and stay the same for the second, or the second would
        // find an empty cache too.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        last1 = startOnce(folder.path());
        page1.push_back(last1.firstPage);
        all1.push_back(last1.allPictures);
        last2 = startOnce(folder.path());
        page2.push_back(last2.firstPage);
        all2.push_back(last2.allPictures);
    }
    // The times are medians over the runs, but the made and cached counts are those of the last
    // run, as last1 and last2 are overwritten each time.
    out << title << (pictures ? "" : ", pictures off") << " (median of " << Runs << ")\n"
        << "  first start:  first page " << bench::shown(median(page1), 0) << ", all pictures "
        << bench::shown(median(all1), 0) << ", " << last1.made << " made, " << last1.cached
        << " from the cache\n"
        << "  second start: first page " << bench::shown(median(page2), 0) << ", all pictures "
        << bench::shown(median(all2), 0) << ", " << last2.made << " made, " << last2.cached
        << " from the cache\n";
    // Shows each result as soon as it is ready, since the next measurement may take minutes.
    out.flush();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("raskraska"));
    QTextStream out(stdout);

    const QStringList args = QCoreApplication::arguments();
    const QStringList known{QStringLiteral("samples"), QStringLiteral("generated"),
                            QStringLiteral("many"), QStringLiteral("--cpu")};
    for (const QString& arg : args.mid(1)) {
        if (!known.contains(arg)) { // --help, or anything it does not know: the usage alone
            const bool help = arg == QLatin1String("--help") || arg == QLatin1String("-h");
            QTextStream(help ? stdout : stderr) << Usage;
            return help ? 0 : 2;
        }
    }
    bench::cpuFigure = args.contains(QStringLiteral("--cpu"));
    // --cpu does not count as a choice of packs: given alone, it still runs both the sample and
    // the generated packs.
    const bool all = !args.contains(QStringLiteral("samples")) &&
                     !args.contains(QStringLiteral("generated")) &&
                     !args.contains(QStringLiteral("many"));
    const QString samples = QStringLiteral(RASKRASKA_SOURCE_DIR "/resources/pak");
    if (all || args.contains(QStringLiteral("samples"))) {
        measure(out, QStringLiteral("sample packs"), samples, false);
        measure(out, QStringLiteral("sample packs"), samples, true);
    }
    if (args.contains(QStringLiteral("many"))) {
        // The sample packs and one pack of 100,000 empty pages (1.9 MB), which a start refuses
        // with a message (answered here by nobody: the box is only counted).
        int messages = 0;
        // Set before measure, as the starts happen inside it. The counter runs over all of them, 3
        // runs of 2 starts, so one refusal per start would print 6.
        app::setMessagePresenter([&messages](const app::Message&) { ++messages; });
        QTemporaryDir many(scratch());
        const QString folder = many.filePath(QStringLiteral("pak"));
        QDir().mkpath(folder);
        for (const QFileInfo& pak : QDir(samples).entryInfoList({QStringLiteral("*.pak")}))
            QFile::copy(pak.filePath(), QDir(folder).filePath(pak.fileName()));
        std::vector<library::PackEntry> empty;
        // The number is padded to six digits, so 42 gives 000042 and every page has its own name.
        for (int i = 0; i < 100000; ++i)
            empty.push_back({QStringLiteral("Пустая %1.bmp").arg(i, 6, 10, QLatin1Char('0')), {}});
        library::PackWriter::writeFile(QDir(folder).filePath(QStringLiteral("Пустые.pak")), empty);
        measure(out, QStringLiteral("sample packs and 100,000 empty pages"), folder, true);
        out << "  refusals shown: " << messages << "\n";
        return 0;
    }
    if (!all && !args.contains(QStringLiteral("generated")))
        return 0;

    QTemporaryDir generated(scratch());
    const QString folder = generated.filePath(QStringLiteral("pak"));
    QDir().mkpath(folder);
    // Packs are built before measure, so drawing and encoding are not timed. p * 30 + i numbers
    // the pages 0 to 599 without repeats; pack 2, page 5 is 65. The coloured pages fall on i = 0,
    // 10 and 20, three in each pack.
    for (int p = 0; p < 20; ++p) {
        std::vector<library::PackEntry> entries;
        for (int i = 0; i < 30; ++i)
            entries.push_back(
                {QStringLiteral("Страница %1-%2.bmp").arg(p).arg(i), makePage(p * 30 + i)});
        library::PackWriter::writeFile(QDir(folder).filePath(QStringLiteral("Набор %1.pak").arg(p)),
                                       entries);
    }
    measure(out, QStringLiteral("20 packs x 30 pages"), folder, false);
    measure(out, QStringLiteral("20 packs x 30 pages"), folder, true);
    return 0;
}
