// raskraska-film-bench: what the film of a colouring costs (see bench/README.md).
//   record [--size WxH] [--steps N] [--page N] [--level L]
//       colours a sample page step by step (fills and strokes) and times, per step, the history's
//       own record next to what the film adds on the window's thread (the tile hashes compared,
//       the page handed over without a copy); the recording thread's CPU per step; the film's
//       size.
//   export [--size WxH] [--seconds S] [--work DIR] [--page N]
//       a colouring long enough to fill S seconds, saved as an MP4 (and a WebP), next to the
//       ffmpeg program making the same MP4 from the same pictures as PNG files.
// Every figure is CPU time (all threads) beside the wall clock, with the load average: the
// machine is shared.
#include "canvas/flood_fill.h"
#include "canvas/page.h"
#include "canvas/page_loader.h"
#include "canvas/palette16.h"
#include "film/film_export.h"
#include "film/film_player.h"
#include "film/film_recorder.h"
#include "library/pack_reader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

namespace {

using Options = QMap<QString, QString>;

[[noreturn]] void fail(const QString& text) {
    std::fprintf(stderr, "raskraska-film-bench: %s\n", qPrintable(text));
    std::exit(2);
}

QSize sizeOf(const QString& text) {
    const QStringList wh = text.split('x');
    if (wh.size() != 2)
        fail("a size is WxH: " + text);
    return {wh[0].toInt(), wh[1].toInt()};
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// CPU of every thread of this process, or of the programs it ran and waited for.
double processCpuMs(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

QString load() {
    double l[3] = {};
    if (getloadavg(l, 3) != 3)
        return "?";
    return QString("%1 %2 %3").arg(l[0], 0, 'f', 2).arg(l[1], 0, 'f', 2).arg(l[2], 0, 'f', 2);
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// A page of the sample packs, as the program loads it into a drawing area of that size.
QImage samplePage(QSize area, int index) {
    const QDir packs(RASKRASKA_SOURCE_DIR "/resources/pak");
    int seen = 0;
    for (const QString& name : packs.entryList({"*.pak"}, QDir::Files, QDir::Name)) {
        library::PackReader reader(packs.filePath(name));
        if (!reader.open())
            continue;
        library::PackRecord record;
        while (true) {
            QBuffer data;
            data.open(QIODevice::WriteOnly);
            if (!reader.next(record, &data))
                break;
            if (seen++ != index)
                continue;
            QTemporaryDir dir;
            const QString file = dir.filePath("page.bmp");
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(data.data()) != data.data().size())
                fail("cannot write " + file);
            out.close();
            return canvas::PageLoader::load(file, area);
        }
    }
    fail("no such sample page");
}

// One step of a child's colouring: mostly fills of areas still white, now and then a brush
// stroke across the page; each in one of the page colours.
QRect colourStep(QImage& page, QRandomGenerator& random, int step) {
    const QRgb colour = canvas::StandardPalette16[1 + random.bounded(14)];
    if (step % 4 != 3) {
        for (int tries = 0; tries < 2000; ++tries) {
            const QPoint p(random.bounded(page.width()), random.bounded(page.height()));
            if (page.pixel(p) != qRgb(255, 255, 255))
                continue;
            QRect painted;
            canvas::FloodFill::fill(page, p, qRgb(0, 0, 0), canvas::FloodFill::Style::Border,
                                    {colour, nullptr}, &painted);
            return painted;
        }
    }
    // A stroke of 10 to 30 points, 8 to 40 pixels wide, drawn as the brush draws (no smoothing).
    QPainter p(&page);
    p.setPen(QPen(QColor::fromRgb(colour), 8 + random.bounded(33), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    QPoint at(random.bounded(page.width()), random.bounded(page.height()));
    QRect painted(at, at);
    for (int i = 0, n = 10 + random.bounded(21); i < n; ++i) {
        const QPoint next = at + QPoint(random.bounded(81) - 40, random.bounded(81) - 40);
        p.drawLine(at, next);
        painted |= QRect(next, next);
        at = next;
    }
    return painted.adjusted(-21, -21, 21, 21) & page.rect();
}

int record(const Options& o) {
    const QSize size = sizeOf(o.value("size", "1920x1080"));
    const int steps = o.value("steps", "200").toInt();
    QTemporaryDir dir;
    canvas::Page page;
    page.LoadPage(samplePage(size, o.value("page", "3").toInt()));
    film::FilmRecorder recorder(film::MaxBytes, o.value("level", "6").toInt());
    const film::FilmPaths paths{dir.filePath("page.film"), dir.filePath("page.film-new")};
    recorder.begin({paths, {"bench", "bench"}, false}, page.PageBitmap(), page.tileHashes(), 0);
    QRandomGenerator random(42);
    std::vector<double> historyMs, historyCpu, filmMs, filmCpu;
    const double processBefore = processCpuMs();
    double mainCpu = 0;
    const QString loadBefore = load();
    int changes = 0;
    std::vector<quint64> hashesBefore = page.tileHashes();
    for (int i = 0; i < steps; ++i) {
        page.paint([&](QImage& bitmap) { return colourStep(bitmap, random, i); });
        const double c0 = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        page.RecordStep(size);
        historyMs.push_back(timer.nsecsElapsed() / 1e6);
        const double c1 = threadCpuMs();
        historyCpu.push_back(c1 - c0);
        timer.restart();
        recorder.record(page.PageBitmap(), page.tileHashes(), qint64(i + 1) * 2000);
        filmMs.push_back(timer.nsecsElapsed() / 1e6);
        filmCpu.push_back(threadCpuMs() - c1);
        // A step that changed no pixel (a stroke in the colour already there) makes no frame.
        std::vector<quint64> hashes = page.tileHashes();
        changes += hashes != hashesBefore ? 1 : 0;
        hashesBefore = std::move(hashes);
        mainCpu += historyCpu.back() + filmCpu.back();
        // A child's next press comes a tenth of a second later at the very least: by then the
        // thread has read the tiles and let the page go, so the press copies nothing.
        const double c2 = threadCpuMs();
        recorder.flush();
        mainCpu += threadCpuMs() - c2;
    }
    recorder.flush();
    // The rest of the process's CPU is the recording thread's (packing and writing the frames).
    const double threadCpu = processCpuMs() - processBefore - mainCpu;
    const qint64 bytes = QFileInfo(paths.pending).size();
    const film::Film film = film::Film::read(paths.pending);
    std::printf("record %dx%d, %d steps, load average %s .. %s\n", size.width(), size.height(),
                steps, qPrintable(loadBefore), qPrintable(load()));
    std::printf("  history record   median %.3f ms CPU (%.3f wall), 95%% %.3f ms CPU\n",
                median(historyCpu), median(historyMs), percentile(historyCpu, 0.95));
    std::printf("  film, window     median %.3f ms CPU (%.3f wall), 95%% %.3f ms CPU\n",
                median(filmCpu), median(filmMs), percentile(filmCpu, 0.95));
    std::printf("  film, its thread %.3f ms CPU a step on average\n", threadCpu / steps);
    std::printf("  film size %.2f MB, %d frames: the page as loaded and the %d steps that "
                "changed a pixel\n",
                bytes / 1048576.0, film.frameCount(), changes);
    // Should a press come while the thread still reads the tiles, the page is copied once.
    std::vector<double> copyCpu;
    for (int i = 0; i < 20; ++i) {
        const double c0 = threadCpuMs();
        QImage copy = page.PageBitmap().copy();
        copyCpu.push_back(threadCpuMs() - c0);
    }
    std::printf("  a press before the thread let go of the page: one copy, %.3f ms CPU\n",
                median(copyCpu));
    return 0;
}

// "threads=3 lookahead_threads=1": how many threads x264 ran, from the settings it writes into
// the stream.
QString encoderThreads(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    const QByteArray bytes = file.read(4 << 20);
    const qsizetype at = bytes.indexOf(" threads=");
    if (at < 0)
        return "?";
    const qsizetype end = bytes.indexOf(" sliced_threads", at);
    return QString::fromLatin1(bytes.mid(at + 1, end < 0 ? 30 : end - at - 1));
}

// Whether two MP4s show the same film: the number of pictures of each and the PSNR between
// them, by the ffmpeg program; "identical" for the same bytes.
QString sameFilm(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) &&
        fa.readAll() == fb.readAll())
        return "identical files";
    const auto count = [](const QString& path) {
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
        probe.waitForFinished(-1);
        return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
    };
    QProcess psnr;
    psnr.setProcessChannelMode(QProcess::MergedChannels);
    psnr.start("ffmpeg", {"-v", "info", "-i", a, "-i", b, "-lavfi", "psnr", "-f", "null", "-"});
    psnr.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(psnr.readAll());
    const qsizetype at = out.indexOf("average:");
    return QString("%1 and %2 pictures, PSNR %3")
        .arg(count(a), count(b), at < 0 ? "?" : out.mid(at + 8).section(' ', 0, 0) + " dB");
}

// A film of `steps` changes two seconds apart (each plays as half a second).
film::Film colouringFilm(QSize size, int steps, int pageIndex) {
    QImage page = samplePage(size, pageIndex);
    QImage state;
    QByteArray bytes = film::encodeHeader({"bench", "bench"});
    QRandomGenerator random(7);
    for (int i = 0; i <= steps; ++i) {
        if (i > 0)
            colourStep(page, random, i);
        film::FrameBuilder frame(state, qint64(i) * 2000, size);
        frame.addPage(page);
        bytes += frame.finish();
    }
    return film::Film::parse(bytes);
}

int exportFilm(const Options& o) {
    const QSize size = sizeOf(o.value("size", "1920x1080"));
    const int seconds = o.value("seconds", "30").toInt();
    // Half a second a step and the last page held for two: just over the length.
    const int steps = (seconds * 1000 - int(film::EndHold)) / int(film::LongestGap) + 4;
    const film::Film film = colouringFilm(size, steps, o.value("page", "3").toInt());
    const QString work = o.value("work", QDir::temp().filePath("raskraska-film-bench"));
    QDir(work).removeRecursively();
    QDir().mkpath(work + "/png");
    std::printf("export %dx%d, a %d s film of %d steps, H.264 through %s, load average %s\n",
                size.width(), size.height(), seconds, steps, qPrintable(film::h264EncoderName()),
                qPrintable(load()));

    // Ours: the film in, the MP4 out.
    film::ExportOptions options;
    options.seconds = seconds;
    double cpu0 = processCpuMs();
    QElapsedTimer timer;
    timer.start();
    const film::ExportResult mp4 =
        film::exportFilm(film, film::ExportFormat::Mp4, work + "/ours.mp4", options);
    const double oursWall = timer.elapsed(), oursCpu = processCpuMs() - cpu0;
    if (!mp4.ok)
        fail(mp4.error);
    std::printf("  ours    MP4  %6.0f ms wall %6.0f ms CPU  %d pictures %dx%d, %.2f MB\n", oursWall,
                oursCpu, mp4.pictures, mp4.size.width(), mp4.size.height(),
                QFileInfo(work + "/ours.mp4").size() / 1048576.0);

    // The same distinct pictures as BMP files (not timed; a BMP reads back as one copy), each
    // with how long it shows, for the concat reader. ffmpeg converts each once, with the same
    // converter, flags and matrix as ours (BT.709, limited range), and the fps filter repeats it
    // to 30 pictures a second after the conversion, as ours hands the encoder the one converted
    // picture again; the encoder's settings are ours.
    film::FilmPlayer player(film);
    const std::vector<int> frames = film::pictureFrames(film::playTimes(film), 30, seconds);
    QFile list(work + "/pictures.txt");
    if (!list.open(QIODevice::WriteOnly))
        fail("cannot write " + list.fileName());
    int distinct = 0;
    QString last;
    for (size_t k = 0; k < frames.size();) {
        size_t n = 1;
        while (k + n < frames.size() && frames[k + n] == frames[k])
            ++n;
        player.seek(frames[k]);
        last = QString("%1/png/%2.bmp").arg(work).arg(distinct++, 4, 10, QChar('0'));
        if (!player.image().convertToFormat(QImage::Format_RGB888).save(last, "BMP"))
            fail("cannot write " + last);
        // Read at 30 pictures a second: at the image reader's own 25 the starts are rounded
        // to 1/25 s, and a picture comes a frame late.
        list.write(QString("file '%1'\noption framerate 30\nduration %2\n")
                       .arg(last)
                       .arg(double(n) / 30.0, 0, 'f', 9)
                       .toUtf8());
        k += n;
    }
    // The concat reader ends on the last file's start unless it is named once more.
    list.write(QString("file '%1'\noption framerate 30\n").arg(last).toUtf8());
    list.close();
    const QStringList arguments{
        "-v",
        "error",
        "-y",
        "-f",
        "concat",
        "-safe",
        "0",
        "-i",
        list.fileName(),
        "-vf",
        "scale=out_color_matrix=bt709:out_range=tv:flags=bicubic+accurate_rnd+full_chroma_int,"
        "format=yuv420p,fps=30",
        "-frames:v",
        QString::number(mp4.pictures),
        "-c:v",
        "libx264",
        "-preset",
        "veryfast",
        "-tune",
        "animation",
        "-crf",
        "20",
        "-g",
        "60",
        "-profile:v",
        "high",
        "-color_range",
        "tv",
        "-colorspace",
        "bt709",
        "-color_primaries",
        "bt709",
        "-color_trc",
        "bt709",
        "-movflags",
        "+faststart",
        work + "/ffmpeg.mp4"};
    // A process the bench waits for, so its CPU is counted whole, every thread.
    cpu0 = processCpuMs(RUSAGE_CHILDREN);
    timer.restart();
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", arguments);
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
        fail("ffmpeg: " + QString::fromLocal8Bit(ffmpeg.readAllStandardError()));
    const double theirsWall = timer.elapsed(), theirsCpu = processCpuMs(RUSAGE_CHILDREN) - cpu0;
    std::printf(
        "  ffmpeg  MP4  %6.0f ms wall %6.0f ms CPU  from the %d distinct pictures, %.2f MB\n",
        theirsWall, theirsCpu, distinct, QFileInfo(work + "/ffmpeg.mp4").size() / 1048576.0);
    std::printf("  ours / ffmpeg: %.2f wall, %.2f CPU\n", oursWall / theirsWall,
                oursCpu / theirsCpu);
    std::printf("  encoder threads: ours %s, ffmpeg %s (x264's own record in each file)\n",
                qPrintable(encoderThreads(work + "/ours.mp4")),
                qPrintable(encoderThreads(work + "/ffmpeg.mp4")));
    std::printf("  the same film: %s\n",
                qPrintable(sameFilm(work + "/ours.mp4", work + "/ffmpeg.mp4")));

    cpu0 = processCpuMs();
    timer.restart();
    const film::ExportResult webp =
        film::exportFilm(film, film::ExportFormat::WebP, work + "/ours.webp", options);
    if (!webp.ok)
        fail(webp.error);
    std::printf("  ours    WebP %6.0f ms wall %6.0f ms CPU  %d pictures %dx%d, %.2f MB\n",
                double(timer.elapsed()), processCpuMs() - cpu0, webp.pictures, webp.size.width(),
                webp.size.height(), QFileInfo(work + "/ours.webp").size() / 1048576.0);
    std::printf("  load average after %s; files in %s\n", qPrintable(load()), qPrintable(work));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        fail("usage: raskraska-film-bench record|export [--option value]...");
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2)
        o[args[i].mid(2)] = args[i + 1];
    if (args[0] == "record")
        return record(o);
    if (args[0] == "export")
        return exportFilm(o);
    fail("unknown command " + args[0]);
}
