// raskraska-bench: times the canvas raster work on given pictures (usage below).
#include "canvas/brush_tool.h"
#include "canvas/effects.h"
#include "canvas/eraser_tool.h"
#include "canvas/flood_fill.h"
#include "canvas/gap_fill.h"
#include "canvas/history_ring.h"
#include "canvas/page.h"
#include "canvas/palette16.h"
#include "canvas/raster_buffer.h"
#include "canvas/rotate_bitmap.h"
#include "canvas/spray_tool.h"
#include "canvas/stamp_tool.h"
#include "canvas/white_areas.h"
#include "core/error.h"
#include "library/own_picture.h"
#include "library/photo_page.h"
#include "timing.h"

#include <opencv2/core.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <immintrin.h>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

using Options = QMap<QString, QString>;

const char* const Usage = R"(Usage: raskraska-bench COMMAND [--OPTION VALUE ...] [--cpu]

Times the colouring book's raster work. Each command prints the median of its repeats by the
wall clock and by the time every thread of the process spent on a core (cpu); --cpu makes the
cpu time the figure each line leads with. --threads N lets OpenCV (the photo page) use N
threads (default 1). --cold empties the caches after each copy of the page (fill, rotate,
effects), so the work reads its page from memory at every size. Nothing is written but the
picture of --out.

  fill    --image FILE --at X,Y --kind ordinary|special --colour RRGGBB
          [--pattern FILE | --texture] [--close-gaps [GAP]] [--out FILE] [--repeat N]
          [--passes]
  load    --image FILE --size WxH [--out FILE] [--repeat N]
  rotate  --image FILE --angle A [--out FILE] [--repeat N] [--passes]
  history --image FILE --strokes N
  stroke  [--size WxH] [--events N] [--pen P] [--image FILE] [--rounds R]
  effects [--size WxH] [--image FILE] [--only waves|mosaic|invert|snow] [--repeat N]
  stamp   [--size WxH] [--count N] [--image FILE]
  photo   --image FILE [--detail N] [--out FILE] [--repeat N]
  finished --image FILE [--size WxH] [--repeat N]

bench/README.md says what each one measures and against what.
)";

[[noreturn]] void fail(const QString& text) {
    std::fprintf(stderr, "raskraska-bench: %s\n", qPrintable(text));
    std::exit(2);
}

QString need(const Options& o, const QString& key) {
    if (!o.contains(key))
        fail("missing --" + key);
    return o[key];
}

QImage readPage(const QString& path) {
    QImage image(path);
    if (image.isNull())
        fail("cannot read " + path);
    return image.convertToFormat(QImage::Format_RGB32);
}

// --cold: the caches emptied of the page after each copy, as after other work.
bool coldPages = false;

// Reads and writes a buffer four times the size of this machine's last cache (32 MB): a page
// copied in just before (33 MB at 4K) otherwise waits mostly in that cache, where an 8K one
// (133 MB) cannot, so the work on it reads the memory at 8K and the cache at 4K.
void emptyCaches() {
    static std::vector<char> other(size_t(128) << 20, 1);
    for (size_t i = 0; i < other.size(); i += 64)
        other[i] = char(other[i] + 1);
}

// The original copied into `page`: one buffer of the kind the program keeps its page in (huge
// pages where offered), made at the first call and kept, as the program keeps its page.
void restorePage(QImage& page, const QImage& original) {
    if (page.size() != original.size() || page.format() != original.format())
        page = canvas::allocateImage(original.size(), original.format());
    for (int y = 0; y < original.height(); ++y)
        std::memcpy(page.scanLine(y), original.constScanLine(y), size_t(original.bytesPerLine()));
    if (coldPages)
        emptyCaches();
}

using bench::cpuFigure;
using bench::median;
using bench::processCpuMs;
using bench::shown;
using bench::Timing;

// Runs `work` (setup excluded) `repeat` times; the medians of both clocks.
Timing medianOf(int repeat, const std::function<void()>& setup, const std::function<void()>& work) {
    std::vector<double> times, cpu;
    for (int i = 0; i < std::max(1, repeat); ++i) {
        setup();
        QElapsedTimer timer;
        const double cpu0 = processCpuMs();
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
        cpu.push_back(processCpuMs() - cpu0);
    }
    return {median(times), median(cpu)};
}

// Both clocks of single events, one sample each.
struct Samples {
    std::vector<double> wall, cpu;
    Timing medians() const { return {median(wall), median(cpu)}; }
    // "median 0.014 ms, 99% 0.050 ms, max 0.130 ms, mean 0.020 ms" of one clock.
    static QString spread(std::vector<double> ms) {
        std::sort(ms.begin(), ms.end());
        const double total = std::accumulate(ms.begin(), ms.end(), 0.0);
        return QString::asprintf("median %.3f ms, 99%% %.3f ms, max %.3f ms, mean %.3f ms",
                                 ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(),
                                 total / double(ms.size()));
    }
    // The figure's clock first, the other in brackets.
    void print(const char* what) const {
        if (wall.empty())
            return;
        std::printf("%-34s %4zu events: %s %s (%s %s)\n", what, wall.size(),
                    cpuFigure ? "cpu" : "wall", qPrintable(spread(cpuFigure ? cpu : wall)),
                    cpuFigure ? "wall" : "cpu", qPrintable(spread(cpuFigure ? wall : cpu)));
    }
};

// Started with both clocks; addTo() records the time since.
class Stopwatch {
public:
    Stopwatch()
        : m_cpu0(processCpuMs()) {
        m_timer.start();
    }
    void addTo(Samples& samples) const {
        samples.wall.push_back(m_timer.nsecsElapsed() / 1e6);
        samples.cpu.push_back(processCpuMs() - m_cpu0);
    }

private:
    double m_cpu0;
    QElapsedTimer m_timer;
};

void save(const QImage& image, const Options& o) {
    if (o.contains("out") && !image.save(o["out"]))
        fail("cannot write " + o["out"]);
}

// A 150 x 150 texture of our own: diagonal bands and dots, every row different.
QImage madeUpTexture() {
    QImage texture(150, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y) {
        auto* row = reinterpret_cast<QRgb*>(texture.scanLine(y));
        for (int x = 0; x < 150; ++x)
            row[x] = ((x + y) / 15) % 2 ? qRgb(250, 200, 60 + x) : qRgb(40 + y, 120, 200);
    }
    return texture;
}

// The same fill stopping at gaps, timed beside the plain one (same scratch buffers kept from
// one repeat to the next, as the fill tool keeps them).
void fillClosingGaps(const Options& o, const QImage& original, QPoint start, bool special,
                     const canvas::FillBrush& brush, Timing plain) {
    const int given = o.value("close-gaps").toInt();
    const int gap = given > 0 ? given : canvas::GapFill::gapFor(original.size());
    canvas::GapFill closer;
    QImage page;
    canvas::GapFill::Result result;
    const Timing t = medianOf(
        o.value("repeat", "1").toInt(), [&] { restorePage(page, original); },
        [&] {
            result = special ? closer.fill(page, start, qRgb(0, 0, 0),
                                           canvas::FloodFill::Style::Border, brush, gap)
                             : closer.fill(page, start, original.pixel(start),
                                           canvas::FloodFill::Style::Surface, brush, gap);
        });
    qint64 painted = 0;
    for (int y = 0; y < page.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(page.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(original.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            painted += a[x] != b[x];
    }
    std::printf("fill %s closing gaps of %d px: %s, %.2fx the plain fill (wall %.2fx, cpu %.2fx), "
                "%lld px changed, %zu holes held\n",
                special ? "special" : "ordinary", gap, qPrintable(shown(t)),
                cpuFigure ? t.cpu / plain.cpu : t.wall / plain.wall, t.wall / plain.wall,
                t.cpu / plain.cpu, static_cast<long long>(painted), result.gaps.size());
    save(page, o);
}

// One pass over the page as the fills meet it, each copied in as before a fill: reading and
// writing every pixel once (the alpha byte set again, so every store is real), and a memcpy of
// it into a second buffer (one stream read, one written). A fill's time over the first is the
// passes over memory it costs.
struct Passes {
    Timing readModifyWrite, copy;
};

// The alpha byte of n pixels set again, as fast as the processor reads and writes: eight pixels
// a step where it has AVX2.
__attribute__((target("avx2"))) void setAlphaAvx2(quint32* row, int n) {
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(row + x);
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_loadu_si256(at), alpha));
    }
    for (; x < n; ++x)
        row[x] |= 0xFF000000u;
}

void setAlpha(quint32* row, int n) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        setAlphaAvx2(row, n);
        return;
    }
    for (int x = 0; x < n; ++x)
        row[x] |= 0xFF000000u;
}

Passes measurePasses(const QImage& original, int repeat) {
    QImage page, other;
    restorePage(other, original);
    Passes passes;
    passes.readModifyWrite = medianOf(
        repeat, [&] { restorePage(page, original); },
        [&] {
            for (int y = 0; y < page.height(); ++y)
                setAlpha(reinterpret_cast<quint32*>(page.scanLine(y)), page.width());
        });
    passes.copy = medianOf(
        repeat, [&] { restorePage(page, original); },
        [&] {
            for (int y = 0; y < page.height(); ++y)
                std::memcpy(other.scanLine(y), page.constScanLine(y), size_t(page.bytesPerLine()));
        });
    return passes;
}

int fill(const Options& o) {
    const QImage original = readPage(need(o, "image"));
    const QStringList at = need(o, "at").split(',');
    const QPoint start(at.value(0).toInt(), at.value(1).toInt());
    const bool special = need(o, "kind") == "special";
    const QRgb colour = 0xFF000000u | need(o, "colour").toUInt(nullptr, 16);
    QImage pattern;
    if (o.contains("pattern"))
        pattern = readPage(o["pattern"]);
    else if (o.contains("texture"))
        pattern = madeUpTexture();
    const canvas::FillBrush brush{colour, pattern.isNull() ? nullptr : &pattern};

    QImage page;
    qint64 painted = 0;
    QRect bounds; // asked for, as the fill tool asks for it
    const Timing t = medianOf(
        o.value("repeat", "1").toInt(), [&] { restorePage(page, original); },
        [&] {
            if (special)
                canvas::FloodFill::fill(page, start, qRgb(0, 0, 0),
                                        canvas::FloodFill::Style::Border, brush, &bounds);
            else
                canvas::FloodFill::fill(page, start, original.pixel(start),
                                        canvas::FloodFill::Style::Surface, brush, &bounds);
        });
    // Pixels that changed, to turn the time into a rate (counted outside the timing).
    for (int y = 0; y < page.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(page.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(original.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            painted += a[x] != b[x];
    }
    std::printf("fill %s%s: %s, %lld px changed, %.0f Mpx/s of cpu\n",
                special ? "special" : "ordinary", pattern.isNull() ? "" : " textured",
                qPrintable(shown(t)), static_cast<long long>(painted), painted / (t.cpu * 1000.0));
    if (o.contains("passes")) {
        const Passes passes = measurePasses(original, o.value("repeat", "1").toInt());
        std::printf("one read-modify-write pass %s, one memcpy %s: the fill is %.2f passes "
                    "(by cpu %.2f)\n",
                    qPrintable(shown(passes.readModifyWrite)), qPrintable(shown(passes.copy)),
                    t.wall / passes.readModifyWrite.wall, t.cpu / passes.readModifyWrite.cpu);
    }
    if (o.contains("close-gaps"))
        fillClosingGaps(o, original, start, special, brush, t);
    else
        save(page, o);
    return 0;
}

int load(const Options& o) {
    const QStringList size = need(o, "size").split('x');
    const QSize area(size.value(0).toInt(), size.value(1).toInt());
    canvas::Page page;
    const QString path = need(o, "image");
    try {
        const Timing t = medianOf(
            o.value("repeat", "1").toInt(), [] {}, [&] { page.LoadKartinka(path, area); });
        std::printf("load %dx%d: %s\n", area.width(), area.height(), qPrintable(shown(t)));
    } catch (const core::Error& e) {
        fail(e.text());
    }
    save(page.PageBitmap(), o);
    return 0;
}

int rotate(const Options& o) {
    const QImage original = readPage(need(o, "image"));
    const double angle = need(o, "angle").toDouble();
    QImage page;
    // A turn gives the page a new buffer: each repeat turns a fresh copy in the program's own
    // kind of page buffer.
    const Timing t = medianOf(
        o.value("repeat", "1").toInt(),
        [&] {
            page = QImage();
            restorePage(page, original);
        },
        [&] { canvas::RotateBitmap(page, qRgb(255, 255, 255), angle); });
    std::printf("rotate %g: %s, %dx%d -> %dx%d\n", angle, qPrintable(shown(t)), original.width(),
                original.height(), page.width(), page.height());
    if (o.contains("passes")) {
        // The memory's own share of a turn: the same fresh page buffer, every pixel read once
        // and written once, in order, and the old buffer let go.
        QImage copy;
        const Timing pass = medianOf(
            o.value("repeat", "1").toInt(),
            [&] {
                copy = QImage();
                page = QImage();
                restorePage(page, original);
            },
            [&] {
                const QImage old = std::move(page);
                copy = canvas::allocateImage(old.size());
                for (int y = 0; y < old.height(); ++y)
                    std::memcpy(copy.scanLine(y), old.constScanLine(y), size_t(old.bytesPerLine()));
            });
        std::printf("one copy into a new page buffer %s: the turn is %.2f passes (by cpu %.2f)\n",
                    qPrintable(shown(pass)), t.wall / pass.wall, t.cpu / pass.cpu);
    }
    save(page, o);
    return 0;
}

// Colours the page stroke by stroke (a special fill at a random white point in a palette
// colour), recording each state, then steps back and forward through the ring.
int history(const Options& o) {
    QImage page = readPage(need(o, "image"));
    const int strokes = need(o, "strokes").toInt();
    canvas::HistoryRing ring;
    QRandomGenerator random(42);
    Samples records;
    for (int i = 0; i < strokes; ++i) {
        for (int tries = 0; tries < 1000; ++tries) {
            const QPoint p(random.bounded(page.width()), random.bounded(page.height()));
            if (page.pixel(p) == qRgb(255, 255, 255)) {
                const QRgb colour = canvas::StandardPalette16[1 + random.bounded(14)];
                canvas::FloodFill::fill(page, p, qRgb(0, 0, 0), canvas::FloodFill::Style::Border,
                                        {colour, nullptr});
                break;
            }
        }
        const Stopwatch watch;
        ring.RecordStep(page, page.size());
        watch.addTo(records);
    }
    Samples back, forward;
    for (int round = 0; round < 3; ++round) {
        for (const bool backwards : {true, false}) {
            for (int i = 0; i < canvas::HistoryRing::SlotCount - 1; ++i) {
                const Stopwatch watch;
                if (!(backwards ? ring.StepBack(page) : ring.StepForward(page)))
                    break;
                watch.addTo(backwards ? back : forward);
            }
        }
    }
    // The same strokes through the page, as the program records them: the page knows what each
    // fill painted, so a record reads only the tiles over it.
    canvas::Page onPage;
    onPage.setPageBitmap(readPage(need(o, "image")));
    onPage.ResetHistory();
    random.seed(42);
    Samples pageRecords;
    for (int i = 0; i < strokes; ++i) {
        for (int tries = 0; tries < 1000; ++tries) {
            const QPoint p(random.bounded(page.width()), random.bounded(page.height()));
            if (onPage.PageBitmap().pixel(p) == qRgb(255, 255, 255)) {
                const QRgb colour = canvas::StandardPalette16[1 + random.bounded(14)];
                onPage.paint([&](QImage& bitmap) {
                    QRect painted;
                    canvas::FloodFill::fill(bitmap, p, qRgb(0, 0, 0),
                                            canvas::FloodFill::Style::Border, {colour, nullptr},
                                            &painted);
                    return painted;
                });
                break;
            }
        }
        const Stopwatch watch;
        onPage.RecordStep(page.size());
        watch.addTo(pageRecords);
    }
    std::printf("history %d strokes on %dx%d: ring holds %.2f MB (raw %.1f MB); record %s, back "
                "%s, forward %s; record of the painted tiles %s\n",
                strokes, page.width(), page.height(), ring.memoryUsed() / 1e6,
                double(page.width()) * page.height() * 4 * canvas::HistoryRing::SlotCount / 1e6,
                qPrintable(shown(records.medians())), qPrintable(shown(back.medians())),
                qPrintable(shown(forward.medians())), qPrintable(shown(pageRecords.medians())));
    return 0;
}

// Per-event times of a drag: each event's tool step and the repaint of what it changed (the page
// part and the tool's overlay) into a screen-sized picture, as the drawing area does. Wall clock
// and the thread's time on a core.
struct EventTimes {
    std::vector<double> ms, cpu;
    void add(const EventTimes& more) {
        ms.insert(ms.end(), more.ms.begin(), more.ms.end());
        cpu.insert(cpu.end(), more.cpu.begin(), more.cpu.end());
    }
    static double at(std::vector<double> v, double share) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(double(v.size()) * share))];
    }
    void print(const char* what) const {
        const double total = std::accumulate(ms.begin(), ms.end(), 0.0);
        std::printf("%-34s %4zu events: median %.3f ms (cpu %.3f), 99%% %.3f ms (cpu %.3f), "
                    "max %.3f ms, mean %.3f ms\n",
                    what, ms.size(), at(ms, 0.5), at(cpu, 0.5), at(ms, 0.99), at(cpu, 0.99),
                    at(ms, 1), total / double(std::max<size_t>(1, ms.size())));
    }
};

// A wavy drag across the page, as a child's hand makes it: N events a few dozen pixels apart.
std::vector<QPoint> dragPath(QSize page, int events) {
    std::vector<QPoint> points;
    for (int i = 0; i < events; ++i) {
        const double t = double(i) / (events - 1);
        points.emplace_back(int(page.width() * (0.05 + 0.9 * t)),
                            int(page.height() * (0.5 + 0.35 * std::sin(t * 12.0))));
    }
    return points;
}

// Per-event times of a drag: each event's tool step and the repaint of what it changed (the page
// part and the tool's overlay) into a screen-sized picture, as the drawing area does.
EventTimes runDrag(canvas::Tool& tool, canvas::Page& page, QImage& screen,
                   const std::vector<QPoint>& path, const canvas::ToolSettings& settings) {
    EventTimes times;
    auto repaint = [&](QRect changed, QRect overlayBefore) {
        const QRect dirty = changed | overlayBefore | tool.overlayRect();
        QPainter painter(&screen);
        painter.setClipRect(dirty);
        painter.drawImage(dirty.topLeft(), page.PageBitmap(), dirty);
        tool.paintOverlay(painter);
    };
    for (size_t i = 0; i < path.size(); ++i) {
        QElapsedTimer timer;
        const double cpu0 = processCpuMs();
        timer.start();
        const QRect overlay = tool.overlayRect();
        canvas::ToolOutcome outcome;
        if (i == 0)
            outcome = tool.press(page, path[i], settings);
        else if (i + 1 == path.size())
            outcome = tool.release(page, path[i], settings);
        else
            outcome = tool.move(page, path[i], settings);
        repaint(outcome.changed, overlay);
        times.ms.push_back(timer.nsecsElapsed() / 1e6);
        times.cpu.push_back(processCpuMs() - cpu0);
    }
    return times;
}

// A picture file loaded into a drawing area of that size, as the program loads a page.
QImage loadedPage(const QString& path, QSize area) {
    canvas::Page page;
    try {
        page.LoadKartinka(path, area);
    } catch (const core::Error& e) {
        fail(e.text());
    }
    return page.PageBitmap();
}

// Line art to scribble over: white paper with black lines 3 pixels wide every 97 and 89 pixels,
// or FILE loaded into the size.
QImage lineArt(const Options& o, QSize area) {
    if (o.contains("image"))
        return loadedPage(o["image"], area);
    QImage art(area, QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(art.scanLine(y));
        for (int x = 0; x < area.width(); ++x)
            row[x] = (x % 97 < 3 || y % 89 < 3) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return art;
}

int stroke(const Options& o) {
    const QStringList size = o.value("size", "3840x2160").split('x');
    const QSize area(size.value(0).toInt(), size.value(1).toInt());
    if (area.isEmpty())
        fail("bad --size");
    const int events = std::max(3, o.value("events", "300").toInt());
    const int rounds = std::max(1, o.value("rounds", "3").toInt());
    canvas::ToolSettings settings;
    settings.penSize = o.value("pen", "70").toInt();
    settings.colour = 0x0000FF;
    const std::vector<QPoint> path = dragPath(area, events);
    const QImage original = lineArt(o, area);

    QImage screen(area, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    canvas::BrushTool brush;
    canvas::EraserTool eraser;
    canvas::SprayTool spray;
    const std::pair<const char*, canvas::Tool*> tools[] = {
        {"brush", &brush}, {"eraser", &eraser}, {"spray", &spray}};
    // With the page's lines kept and without, rounds alternating, each on the page as loaded.
    std::printf("stroke: %d events on %dx%d, pen %d, %d rounds each\n", events, area.width(),
                area.height(), settings.penSize, rounds);
    for (const auto& [name, tool] : tools) {
        EventTimes kept, plain;
        for (int round = -1; round < rounds; ++round) // round -1 warms the caches and the page
            for (const bool keep : {false, true}) {
                canvas::Page page;
                QImage copy;
                restorePage(copy, original);
                page.LoadPage(copy);
                settings.keepOutline = keep;
                const EventTimes times = runDrag(*tool, page, screen, path, settings);
                if (round >= 0)
                    (keep ? kept : plain).add(times);
            }
        plain.print(qPrintable(QStringLiteral("%1, lines not kept").arg(name)));
        kept.print(qPrintable(QStringLiteral("%1, lines kept").arg(name)));
        std::printf("%-34s kept / not kept: median cpu %.2fx, mean %.2fx\n", name,
                    EventTimes::at(kept.cpu, 0.5) / EventTimes::at(plain.cpu, 0.5),
                    std::accumulate(kept.cpu.begin(), kept.cpu.end(), 0.0) /
                        std::accumulate(plain.cpu.begin(), plain.cpu.end(), 0.0));
    }

    // The same segments with QPainter's own wide line, for comparison.
    QImage page = original.copy();
    EventTimes line;
    for (int round = 0; round < 2; ++round) {
        line = {};
        for (size_t i = 1; i < path.size(); ++i) {
            QElapsedTimer timer;
            const double cpu0 = processCpuMs();
            timer.start();
            QPainter painter(&page);
            painter.setPen(QPen(QColor(255, 0, 0), settings.penSize, Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin));
            painter.drawLine(path[i - 1], path[i]);
            painter.end();
            const QRect dirty = QRect(path[i - 1], path[i])
                                    .normalized()
                                    .adjusted(-settings.penSize, -settings.penSize,
                                              settings.penSize, settings.penSize);
            QPainter onScreen(&screen);
            onScreen.drawImage(dirty.topLeft(), page, dirty);
            line.ms.push_back(timer.nsecsElapsed() / 1e6);
            line.cpu.push_back(processCpuMs() - cpu0);
        }
    }
    line.print(qPrintable(QStringLiteral("QPainter::drawLine (pen %1)").arg(settings.penSize)));
    return 0;
}

// The four picture effects with their buttons' arguments, each on a fresh copy of the page: by
// default a made-up 4K page of coloured bands and black outlines, or FILE loaded into the size.
int effects(const Options& o) {
    const QStringList size = o.value("size", "3840x2160").split('x');
    const QSize area(size.value(0).toInt(), size.value(1).toInt());
    if (area.isEmpty())
        fail("bad --size");
    QImage original;
    if (o.contains("image")) {
        original = loadedPage(o["image"], area);
    } else {
        original = QImage(area, QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(original.scanLine(y));
            for (int x = 0; x < area.width(); ++x)
                row[x] = (x % 97 < 3 || y % 89 < 3)
                             ? qRgb(0, 0, 0)
                             : canvas::StandardPalette16[(x / 97 + y / 89) % 16];
        }
    }
    const int repeat = o.value("repeat", "5").toInt();
    const int W = original.width();
    const QRgb white = qRgb(255, 255, 255);
    const std::vector<std::pair<const char*, std::function<void(QImage&)>>> runs = {
        {"waves", [&](QImage& p) { canvas::WaveEffect(p, W / 20, W / 20, white, true); }},
        {"mosaic", [](QImage& p) { canvas::MosaicEffect(p, 8, 8); }},
        {"invert", [](QImage& p) { canvas::InvertEffect(p); }},
        {"snow", [&](QImage& p) { canvas::SnowEffect(p, 5, 5, white); }},
    };
    const QString only = o.value("only");
    if (!only.isEmpty() &&
        std::none_of(runs.begin(), runs.end(), [&](const auto& run) { return only == run.first; }))
        fail("unknown effect " + only);
    std::printf("effects on %dx%d, median of %d:\n", W, original.height(), std::max(1, repeat));
    for (const auto& [name, run] : runs) {
        if (!only.isEmpty() && only != name)
            continue;
        QImage page;
        const Timing t = medianOf(
            repeat, [&] { restorePage(page, original); }, [&] { run(page); });
        std::printf("  %-6s %s\n", name, qPrintable(shown(t)));
    }
    return 0;
}

// Stamps as the tool prints them: a 116 x 103 picture with a transparent ground and soft edges
// (or FILE), turned by a random whole angle and blended onto a page at random points.
int stamp(const Options& o) {
    const QStringList size = o.value("size", "3840x2160").split('x');
    const QSize area(size.value(0).toInt(), size.value(1).toInt());
    if (area.isEmpty())
        fail("bad --size");
    const int count = std::max(1, o.value("count", "1000").toInt());
    QImage picture;
    if (o.contains("image")) {
        picture = QImage(o["image"]);
        if (picture.isNull())
            fail("cannot read " + o["image"]);
    } else {
        picture = QImage(116, 103, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(220, 40, 90));
        painter.setPen(QPen(QColor(90, 10, 30), 3));
        painter.drawEllipse(QRectF(8, 6, 100, 90));
    }
    QImage white(area, QImage::Format_RGB32);
    white.fill(Qt::white);
    canvas::Page page;
    page.setPageBitmap(white);
    QRandomGenerator random(7);
    Samples times;
    for (int round = 0; round < 2; ++round) { // the first round warms the caches
        times = {};
        for (int i = 0; i < count; ++i) {
            const QPoint at(random.bounded(area.width()), random.bounded(area.height()));
            const Stopwatch watch;
            canvas::StampTool::PlaceStamp(page, at, &picture);
            watch.addTo(times);
        }
    }
    times.print(qPrintable(QStringLiteral("stamp %1x%2 turned and printed")
                               .arg(picture.width())
                               .arg(picture.height())));
    return 0;
}

// A colouring page made from a photo, the whole way from the file: reading and decoding it (a
// JPEG reduced to what the page needs), then making the page.
int photo(const Options& o) {
    const QString path = need(o, "image");
    const int detail =
        o.value("detail", QString::number(library::PhotoPage::DefaultDetail)).toInt();
    QImage picture;
    library::PhotoPage::Result result;
    Samples whole, decode, make;
    for (int i = 0; i < std::max(1, o.value("repeat", "1").toInt()); ++i) {
        const Stopwatch all;
        try {
            const Stopwatch reading;
            picture = library::OwnPicture::readPhoto(path, library::PhotoPage::MaxSide);
            reading.addTo(decode);
        } catch (const core::Error& e) {
            fail(e.text());
        }
        const Stopwatch making;
        result = library::PhotoPage::make(picture, detail);
        making.addTo(make);
        all.addTo(whole);
    }
    std::printf("photo %s -> page %dx%d, detail %d: %s; decoded at %dx%d in %s, the page made "
                "in %s%s\n",
                qPrintable(QFileInfo(path).fileName()), result.page.width(), result.page.height(),
                detail, qPrintable(shown(whole.medians())), picture.width(), picture.height(),
                qPrintable(shown(decode.medians())), qPrintable(shown(make.medians())),
                result.blank ? ", blank" : "");
    save(result.page, o);
    return 0;
}

// The page coloured in: every closed white area painted, the ground left white. As the page
// looks after its last fill, when the check finds nothing and so reads the whole page.
QImage colouredIn(const QImage& page) {
    QImage done = page.copy();
    const QRgb ground = 0xFF00FF01, paint = 0xFFE02020, white = 0xFFFFFFFF;
    for (int x = 0; x < done.width(); ++x)
        for (int y : {0, done.height() - 1})
            if (done.pixel(x, y) == white)
                canvas::FloodFill::fill(done, {x, y}, white, canvas::FloodFill::Style::Surface,
                                        {ground, nullptr});
    for (int y = 0; y < done.height(); ++y)
        for (int x : {0, done.width() - 1})
            if (done.pixel(x, y) == white)
                canvas::FloodFill::fill(done, {x, y}, white, canvas::FloodFill::Style::Surface,
                                        {ground, nullptr});
    for (int y = 0; y < done.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(done.scanLine(y));
        for (int x = 0; x < done.width(); ++x)
            row[x] = row[x] == white ? paint : row[x] == ground ? white : row[x];
    }
    return done;
}

// The same question answered with OpenCV: the white mask's 4-connected components with their
// sizes, the mask eroded by the wide square, and a look at each component.
bool whiteLeftByOpenCv(const QImage& page, int fingertip) {
    const cv::Mat pixels(page.height(), page.width(), CV_8UC4, const_cast<uchar*>(page.bits()),
                         size_t(page.bytesPerLine()));
    cv::Mat white, labels, stats, centroids, wide;
    cv::inRange(pixels, cv::Scalar(255, 255, 255, 255), cv::Scalar(255, 255, 255, 255), white);
    const int count = cv::connectedComponentsWithStats(white, labels, stats, centroids, 4, CV_32S);
    const int side = canvas::WhiteAreas::wideSide(fingertip);
    cv::erode(white, wide, cv::getStructuringElement(cv::MORPH_RECT, {side, side}), {-1, -1}, 1,
              cv::BORDER_CONSTANT, 0);
    std::vector<char> hasWide(size_t(count), 0);
    for (int y = 0; y < wide.rows; ++y) {
        const uchar* w = wide.ptr<uchar>(y);
        const int* l = labels.ptr<int>(y);
        for (int x = 0; x < wide.cols; ++x)
            if (w[x])
                hasWide[size_t(l[x])] = 1;
    }
    for (int c = 1; c < count; ++c) {
        const int* st = stats.ptr<int>(c);
        const bool edge = st[cv::CC_STAT_LEFT] == 0 || st[cv::CC_STAT_TOP] == 0 ||
                          st[cv::CC_STAT_LEFT] + st[cv::CC_STAT_WIDTH] == page.width() ||
                          st[cv::CC_STAT_TOP] + st[cv::CC_STAT_HEIGHT] == page.height();
        if (!edge && hasWide[size_t(c)] &&
            st[cv::CC_STAT_AREA] > canvas::WhiteAreas::fingertipArea(fingertip))
            return true;
    }
    return false;
}

int finished(const Options& o) {
    const QStringList size = o.value("size", "1920x1080").split('x');
    const QSize area(size.value(0).toInt(), size.value(1).toInt());
    if (area.isEmpty())
        fail("bad --size");
    canvas::Page loaded;
    try {
        loaded.LoadKartinka(need(o, "image"), area);
    } catch (const core::Error& e) {
        fail(e.text());
    }
    const QImage page = loaded.PageBitmap().convertToFormat(QImage::Format_RGB32);
    const int fingertip = canvas::fingertipOnPage();
    const int repeat = o.value("repeat", "20").toInt();
    canvas::WhiteAreas areas;
    for (const auto& [what, picture] :
         {std::pair{"as loaded", page}, {"coloured in", colouredIn(page)}}) {
        bool ours = false, peer = false;
        const Timing t = medianOf(
            repeat, [] {}, [&] { ours = areas.anyLeft(picture, fingertip); });
        const Timing cv = medianOf(
            repeat, [] {}, [&] { peer = whiteLeftByOpenCv(picture, fingertip); });
        std::printf("finished %dx%d %s: white left %s; %s; OpenCV (%s) %s, %.1fx ours by cpu\n",
                    page.width(), page.height(), what, ours ? "yes" : "no", qPrintable(shown(t)),
                    peer ? "yes" : "no", qPrintable(shown(cv)), cv.cpu / std::max(t.cpu, 1e-6));
        if (ours != peer)
            fail("OpenCV and we disagree");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains("--help") || args.contains("-h")) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (args.isEmpty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        if (!args[i].startsWith("--"))
            fail("unexpected " + args[i]);
        // A switch (--texture, --cpu, --close-gaps without its GAP) stands alone, with an empty
        // value; every other option takes the next word.
        const QString key = args[i].mid(2);
        const bool hasValue = i + 1 < args.size() && !args[i + 1].startsWith("--");
        o[key] = hasValue ? args[++i] : QString();
    }
    cpuFigure = o.contains("cpu");
    // OpenCV (the photo page) on as many threads as the peer's, one unless told: set through
    // OpenCV itself, which holds its TBB pool to it as well. The CPU printed is every thread's.
    cv::setNumThreads(o.value("threads", "1").toInt());
    coldPages = o.contains("cold");
    const QMap<QString, std::function<int(const Options&)>> commands = {
        {"fill", fill},       {"load", load},     {"rotate", rotate},
        {"history", history}, {"stroke", stroke}, {"effects", effects},
        {"stamp", stamp},     {"photo", photo},   {"finished", finished}};
    if (!commands.contains(args[0]))
        fail("unknown command " + args[0] + " (raskraska-bench --help lists them)");
    return commands[args[0]](o);
}
