// raskraska-bench: times the canvas raster work on given pictures.
//   fill    --image FILE --at X,Y --kind ordinary|special --colour RRGGBB [--pattern FILE]
//           [--out FILE] [--repeat N]
//   load    --image FILE --size WxH [--out FILE] [--repeat N]
//   rotate  --image FILE --angle A [--out FILE] [--repeat N]
//   history --image FILE --strokes N
//   effects [--size WxH] [--image FILE] [--repeat N]
#include "canvas/effects.h"
#include "canvas/flood_fill.h"
#include "canvas/history_ring.h"
#include "canvas/page.h"
#include "canvas/palette16.h"
#include "canvas/rotate_bitmap.h"
#include "core/error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Options = QMap<QString, QString>;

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

// Runs `work` (setup excluded) `repeat` times and returns the median in milliseconds.
double medianMs(int repeat, const std::function<void()>& setup, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < std::max(1, repeat); ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void save(const QImage& image, const Options& o) {
    if (o.contains("out") && !image.save(o["out"]))
        fail("cannot write " + o["out"]);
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
    const canvas::FillBrush brush{colour, pattern.isNull() ? nullptr : &pattern};

    QImage page;
    qint64 painted = 0;
    const double ms = medianMs(
        o.value("repeat", "1").toInt(), [&] { page = original.copy(); },
        [&] {
            if (special)
                canvas::FloodFill::fill(page, start, qRgb(0, 0, 0),
                                        canvas::FloodFill::Style::Border, brush);
            else
                canvas::FloodFill::fill(page, start, original.pixel(start),
                                        canvas::FloodFill::Style::Surface, brush);
        });
    // Pixels that changed, to turn the time into a rate (counted outside the timing).
    for (int y = 0; y < page.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(page.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(original.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            painted += a[x] != b[x];
    }
    std::printf("fill %s: %.3f ms, %lld px changed, %.0f Mpx/s\n", special ? "special" : "ordinary",
                ms, static_cast<long long>(painted), painted / (ms * 1000.0));
    save(page, o);
    return 0;
}

int load(const Options& o) {
    const QStringList size = need(o, "size").split('x');
    const QSize area(size.value(0).toInt(), size.value(1).toInt());
    core::AppState state;
    canvas::Page page(state);
    const QString path = need(o, "image");
    try {
        const double ms = medianMs(
            o.value("repeat", "1").toInt(), [] {}, [&] { page.LoadKartinka(path, area); });
        std::printf("load %dx%d: %.3f ms\n", area.width(), area.height(), ms);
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
    const double ms = medianMs(
        o.value("repeat", "1").toInt(), [&] { page = original.copy(); },
        [&] { canvas::RotateBitmap(page, qRgb(255, 255, 255), angle); });
    std::printf("rotate %g: %.3f ms, %dx%d -> %dx%d\n", angle, ms, original.width(),
                original.height(), page.width(), page.height());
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
    std::vector<double> recordTimes;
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
        QElapsedTimer timer;
        timer.start();
        ring.RecordStep(page, page.size());
        recordTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::vector<double> back, forward;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < canvas::HistoryRing::SlotCount - 1; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (!ring.StepBack(page))
                break;
            back.push_back(timer.nsecsElapsed() / 1e6);
        }
        for (int i = 0; i < canvas::HistoryRing::SlotCount - 1; ++i) {
            QElapsedTimer timer;
            timer.start();
            if (!ring.StepForward(page))
                break;
            forward.push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("history %d strokes on %dx%d: ring holds %.2f MB (raw %.1f MB); record %.3f ms, "
                "back %.3f ms, forward %.3f ms\n",
                strokes, page.width(), page.height(), ring.memoryUsed() / 1e6,
                double(page.width()) * page.height() * 4 * canvas::HistoryRing::SlotCount / 1e6,
                median(recordTimes), median(back), median(forward));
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
        core::AppState state;
        canvas::Page page(state);
        try {
            page.LoadKartinka(o["image"], area);
        } catch (const core::Error& e) {
            fail(e.text());
        }
        original = page.PageBitmap();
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
    std::printf("effects on %dx%d, median of %d:\n", W, original.height(), std::max(1, repeat));
    for (const auto& [name, run] : runs) {
        QImage page;
        const double ms = medianMs(
            repeat, [&] { page = original.copy(); }, [&] { run(page); });
        std::printf("  %-6s %8.3f ms\n", name, ms);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        fail("usage: raskraska-bench fill|load|rotate|history|effects --option value ...");
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (!args[i].startsWith("--"))
            fail("unexpected " + args[i]);
        o[args[i].mid(2)] = args[i + 1];
    }
    if (args[0] == "effects")
        return effects(o);
    const QMap<QString, std::function<int(const Options&)>> commands = {
        {"fill", fill}, {"load", load}, {"rotate", rotate}, {"history", history}};
    if (!commands.contains(args[0]))
        fail("unknown command " + args[0]);
    return commands[args[0]](o);
}
