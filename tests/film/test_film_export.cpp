// Exported films decoded again: the MP4 with FFmpeg's own libraries and in Chromium's <video>
// element, the WebP with libwebp's decoder. The picture count and size are right, the last
// picture is the page (within what H.264's compression changes; exactly for the lossless WebP);
// a cancelled export leaves nothing; the file is never written through a link.
#include "film/film_export.h"
#include "film/film_player.h"
#include "film_fixture.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <array>
#include <cmath>
#include <sys/stat.h>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <webp/demux.h>

using namespace filmtest;

namespace {

// A colouring in the colours a child picks: the four quarters filled in turn, `gap` apart.
film::Film aColouring(QSize size, int changes, qint64 gap = 700) {
    const QColor colours[] = {Qt::red, Qt::blue, Qt::green, Qt::yellow, Qt::magenta};
    QByteArray bytes = film::encodeHeader({"k", "c"});
    QImage page = outlinePage(size), state;
    for (int i = 0; i <= changes; ++i) {
        if (i > 0) {
            const int w = size.width() / 2 - 6, h = size.height() / 2 - 6, k = i - 1;
            QPainter(&page).fillRect(QRect(5 + k % 2 * (w + 3), 5 + k / 2 % 2 * (h + 3), w, h),
                                     colours[k % 5]);
        }
        film::FrameBuilder frame(state, 1700000000000 + i * gap, size);
        frame.addPage(page);
        bytes += frame.finish();
    }
    return film::Film::parse(bytes);
}

QImage lastPage(const film::Film& film) {
    return film.stateAfter(film.frameCount() - 1);
}

struct Decoded {
    int pictures = 0;
    QSize size;
    QImage last;          // RGB32
    QImage planes[3];     // the last picture's Y, Cb and Cr as the decoder gives them (4:2:0)
    int colourSpace = -1; // what the stream says it holds (AVColorSpace, AVColorRange)
    int colourRange = -1;
    QString codec;
    AVRational rate{0, 1};
    QString error;
};

// Every picture of the file through libavformat and libavcodec, the last one kept as RGB.
Decoded decodeVideo(const QString& path) {
    Decoded d;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        d.error = "does not open";
        return d;
    }
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&format);
        d.error = "no video stream";
        return d;
    }
    const AVCodecParameters* parameters = format->streams[index]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(c, parameters);
    avcodec_open2(c, decoder, nullptr);
    d.codec = QString::fromLatin1(avcodec_get_name(parameters->codec_id));
    d.size = QSize(parameters->width, parameters->height);
    d.rate = format->streams[index]->r_frame_rate;
    d.colourSpace = parameters->color_space;
    d.colourRange = parameters->color_range;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* rgb = av_frame_alloc(); // swscale writes whole blocks: its own padded buffer
    const auto take = [&] {
        while (avcodec_receive_frame(c, frame) == 0) {
            ++d.pictures;
            if (frame->format == AV_PIX_FMT_YUV420P)
                for (int p = 0; p < 3; ++p)
                    d.planes[p] = QImage(frame->data[p], p ? (frame->width + 1) / 2 : frame->width,
                                         p ? (frame->height + 1) / 2 : frame->height,
                                         frame->linesize[p], QImage::Format_Grayscale8)
                                      .copy();
            if (!rgb->data[0]) {
                rgb->format = AV_PIX_FMT_BGRA;
                rgb->width = frame->width;
                rgb->height = frame->height;
                av_frame_get_buffer(rgb, 0);
            }
            SwsContext* s = sws_getContext(
                frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
            const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
            sws_setColorspaceDetails(s, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
            sws_scale(s, frame->data, frame->linesize, 0, frame->height, rgb->data, rgb->linesize);
            sws_freeContext(s);
            d.last = QImage(rgb->data[0], rgb->width, rgb->height, rgb->linesize[0],
                            QImage::Format_RGB32)
                         .copy();
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(c, packet) == 0)
            take();
        av_packet_unref(packet);
    }
    avcodec_send_packet(c, nullptr);
    take();
    av_frame_free(&rgb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&c);
    avformat_close_input(&format);
    return d;
}

// Every picture of an animated WebP through libwebp's decoder.
Decoded decodeWebp(const QString& path) {
    Decoded d;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        d.error = "does not open";
        return d;
    }
    const QByteArray bytes = f.readAll();
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_BGRA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) {
        d.error = "not a WebP";
        return d;
    }
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    d.size = QSize(int(info.canvas_width), int(info.canvas_height));
    d.codec = "webp";
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp))
            break;
        ++d.pictures;
        d.last = QImage(pixels, d.size.width(), d.size.height(), d.size.width() * 4,
                        QImage::Format_ARGB32)
                     .convertToFormat(QImage::Format_RGB32);
        d.rate.num = timestamp; // the end of the last picture, in ms
    }
    WebPAnimDecoderDelete(decoder);
    return d;
}

// How far a picture is from the page it should show: the mean difference of all channels, and
// the share of pixels where some channel is more than 40 off (edges of strong colours soften in
// H.264's halved colour planes; a wrong page is off nearly everywhere).
struct Difference {
    double mean = 0;
    double farShare = 0;
};
Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    qint64 far = 0, sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int dr = std::abs(qRed(p) - qRed(q)), dg = std::abs(qGreen(p) - qGreen(q)),
                      db = std::abs(qBlue(p) - qBlue(q));
            sum += dr + dg + db;
            far += std::max({dr, dg, db}) > 40 ? 1 : 0;
        }
    const double n = double(a.width()) * a.height();
    d.mean = double(sum) / (3 * n);
    d.farShare = double(far) / n;
    return d;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestFilmExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qInfo("H.264 through %s", qPrintable(film::h264EncoderName())); }

    // An odd-sized page is padded with white to even sides, never resampled; a page larger than
    // the format's largest picture is reduced with its proportions.
    void pictureSizes() {
        using film::pictureSize;
        QCOMPARE(pictureSize({321, 241}, {1920, 1080}, true), QSize(322, 242));
        QCOMPARE(pictureSize({321, 241}, {960, 540}, false), QSize(321, 241));
        QCOMPARE(pictureSize({1920, 1080}, {1920, 1080}, true), QSize(1920, 1080));
        QCOMPARE(pictureSize({3840, 2160}, {1920, 1080}, true), QSize(1920, 1080));
        QCOMPARE(pictureSize({2500, 1500}, {1920, 1080}, true), QSize(1800, 1080));
        QCOMPARE(pictureSize({1001, 2001}, {1920, 1080}, true), QSize(540, 1080));
        QCOMPARE(pictureSize({2500, 1500}, {960, 540}, false), QSize(900, 540));
    }

    // The MP4 decoded picture by picture with FFmpeg: H.264 in the size and count the film asks
    // for, the index before the pictures, and the last picture the page.
    void mp4DecodesToThePage() {
        QTemporaryDir dir;
        const film::Film film = aColouring({321, 241}, 12);
        const QString path = dir.filePath("фильм.mp4");
        std::vector<std::pair<int, int>> steps;
        const film::ExportResult r =
            film::exportFilm(film, film::ExportFormat::Mp4, path, {},
                             [&](int done, int total) { steps.emplace_back(done, total); });
        QVERIFY2(r.ok, qPrintable(r.error));
        const int expected = int(film::pictureFrames(film::playTimes(film), 30, 30).size());
        QCOMPARE(r.pictures, expected);
        QCOMPARE(r.size, QSize(322, 242));
        QCOMPARE(int(steps.size()), expected);
        QCOMPARE(steps.back(), std::make_pair(expected, expected));
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));

        const Decoded d = decodeVideo(path);
        QVERIFY2(d.error.isEmpty(), qPrintable(d.error));
        QCOMPARE(d.codec, QString("h264"));
        QCOMPARE(d.size, QSize(322, 242));
        QCOMPARE(d.pictures, expected);
        QCOMPARE(av_q2d(d.rate), 30.0);
        const QImage page = lastPage(film);
        const Difference diff = difference(d.last.copy(0, 0, 321, 241), page);
        QVERIFY2(diff.mean < 3 && diff.farShare < 0.03,
                 qPrintable(QString("mean %1, far %2").arg(diff.mean).arg(diff.farShare)));
        const QRgb padding = d.last.pixel(321, 120); // white, as H.264 gives it back
        QVERIFY(qRed(padding) > 245 && qGreen(padding) > 245 && qBlue(padding) > 245);
        // Not some other page: the first page is far from it.
        QVERIFY(difference(film.stateAfter(0), page).farShare > 0.3);

        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.indexOf("moov") >= 0);
        QVERIFY(bytes.indexOf("moov") < bytes.indexOf("mdat")); // plays while it loads
    }

    // The colours are converted with the matrix the stream is tagged with, BT.709 in limited
    // range, as browsers and phones read it back: the planes hold exactly its values at the
    // middle of each coloured quarter (BT.601's would put red's brightness 19 steps higher).
    void mp4ColoursInTheMatrixItSays() {
        QTemporaryDir dir;
        const film::Film film = aColouring({321, 241}, 4);
        const QString path = dir.filePath("film.mp4");
        QVERIFY(film::exportFilm(film, film::ExportFormat::Mp4, path).ok);
        const Decoded d = decodeVideo(path);
        QVERIFY2(d.error.isEmpty(), qPrintable(d.error));
        QCOMPARE(d.colourSpace, int(AVCOL_SPC_BT709));
        QCOMPARE(d.colourRange, int(AVCOL_RANGE_MPEG));
        QVERIFY(!d.planes[0].isNull());
        // Y, Cb, Cr of full-range R, G, B by the matrix with red's and blue's weights kr, kb.
        const auto limited = [](QRgb c, double kr, double kb) {
            const double r = qRed(c) / 255.0, g = qGreen(c) / 255.0, b = qBlue(c) / 255.0;
            const double y = kr * r + (1 - kr - kb) * g + kb * b;
            return std::array<double, 3>{16 + 219 * y, 128 + 224 * (b - y) / (2 * (1 - kb)),
                                         128 + 224 * (r - y) / (2 * (1 - kr))};
        };
        const QImage page = lastPage(film);
        for (const QPoint at :
             {QPoint(80, 60), QPoint(240, 60), QPoint(80, 180), QPoint(240, 180)}) {
            const QRgb colour = page.pixel(at);
            const auto bt709 = limited(colour, 0.2126, 0.0722);
            const int got[3] = {qGray(d.planes[0].pixel(at)), qGray(d.planes[1].pixel(at / 2)),
                                qGray(d.planes[2].pixel(at / 2))};
            for (int p = 0; p < 3; ++p)
                QVERIFY2(std::abs(got[p] - bt709[size_t(p)]) <= 3,
                         qPrintable(QString("%1 at (%2, %3), plane %4: %5 for %6")
                                        .arg(QColor(colour).name())
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(p)
                                        .arg(got[p])
                                        .arg(bt709[size_t(p)])));
        }
        // The quarters tell the two matrices apart: red's brightness differs by 19 steps.
        QCOMPARE(page.pixel(80, 60), qRgb(255, 0, 0));
        QVERIFY(limited(qRgb(255, 0, 0), 0.299, 0.114)[0] -
                    limited(qRgb(255, 0, 0), 0.2126, 0.0722)[0] >
                15);
    }

    // A long film is made faster to last 30 seconds; a page larger than 1920 x 1080 is reduced.
    void aLongFilmLastsThirtySeconds() {
        QTemporaryDir dir;
        const film::Film film = aColouring({320, 240}, 80, 1000); // 40 s at its own speed
        const QString path = dir.filePath("long.mp4");
        QVERIFY(film::exportFilm(film, film::ExportFormat::Mp4, path).ok);
        const Decoded d = decodeVideo(path);
        QCOMPARE(d.pictures, 900);
        const Difference diff = difference(d.last, lastPage(film));
        QVERIFY2(diff.mean < 3 && diff.farShare < 0.03,
                 qPrintable(QString("mean %1, far %2").arg(diff.mean).arg(diff.farShare)));
    }
    void aLargePageIsReducedTo1080p() {
        QTemporaryDir dir;
        const film::Film film = aColouring({2500, 1500}, 1, 100);
        const QString path = dir.filePath("large.mp4");
        const film::ExportResult r = film::exportFilm(film, film::ExportFormat::Mp4, path);
        QVERIFY2(r.ok, qPrintable(r.error));
        const Decoded d = decodeVideo(path);
        QCOMPARE(d.size, QSize(1800, 1080));
        QCOMPARE(d.pictures, r.pictures);
        const QImage page =
            lastPage(film).scaled(d.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Difference diff = difference(d.last, page);
        QVERIFY2(diff.mean < 3 && diff.farShare < 0.03,
                 qPrintable(QString("mean %1, far %2").arg(diff.mean).arg(diff.farShare)));
    }

    // The WebP: a picture only where the page changed, each lasting until the next, the last
    // one the page itself, pixel for pixel.
    void webpDecodesToThePage() {
        QTemporaryDir dir;
        const film::Film film = aColouring({321, 241}, 12);
        const QString path = dir.filePath("фильм.webp");
        const film::ExportResult r = film::exportFilm(film, film::ExportFormat::WebP, path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.size, QSize(321, 241));
        QCOMPARE(r.pictures, film.frameCount());
        const Decoded d = decodeWebp(path);
        QVERIFY2(d.error.isEmpty(), qPrintable(d.error));
        QCOMPARE(d.size, QSize(321, 241));
        QVERIFY(d.pictures <= film.frameCount()); // equal pictures may be joined
        QVERIFY(d.pictures >= 2);
        QCOMPARE(d.last, lastPage(film));
        const int length = int(film::pictureFrames(film::playTimes(film), 30, 30).size());
        QCOMPARE(d.rate.num, length * 1000 / 30);
    }

    // Chromium loads the MP4 in a <video> element on a local page: it plays H.264 at that size
    // and length, and its last picture shows the page's colours where the page has them.
    void chromiumPlaysTheMp4() {
        const QString chromium = QStandardPaths::findExecutable("chromium");
        if (chromium.isEmpty())
            QSKIP("chromium is not installed (scripts/setup.sh installs it)");
        QTemporaryDir dir;
        const film::Film film = aColouring({321, 241}, 12);
        QVERIFY(film::exportFilm(film, film::ExportFormat::Mp4, dir.filePath("film.mp4")).ok);
        const QImage page = lastPage(film);
        // Points inside the four coloured quarters and on the white frame's inside.
        const QList<QPoint> points{{40, 40}, {240, 40}, {40, 180}, {240, 180}, {160, 3}};
        QString probes;
        for (QPoint p : points)
            probes += QString("[%1,%2],").arg(p.x()).arg(p.y());
        QFile html(dir.filePath("page.html"));
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.write(QString(R"(<!doctype html><html><body>
<video id="v" src="film.mp4" preload="auto" muted></video><canvas id="c"></canvas>
<script>
const v = document.getElementById('v');
const report = s => console.log('FILM ' + s);
v.addEventListener('error', () => report('error ' + (v.error ? v.error.code : '?')));
// Into the last page's hold at the end, and the picture read once it is on the screen.
const shown = (now, frame) => {
  if (frame.mediaTime < v.duration - 1.5) { v.requestVideoFrameCallback(shown); return; }
  const c = document.getElementById('c');
  c.width = v.videoWidth; c.height = v.videoHeight;
  const g = c.getContext('2d');
  g.drawImage(v, 0, 0);
  const colours = [%1].map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3)));
  report([v.videoWidth, v.videoHeight, v.duration].concat(colours.flat()).join(' '));
};
v.addEventListener('loadedmetadata', () => {
  v.requestVideoFrameCallback(shown);
  v.currentTime = v.duration - 0.5;
});
</script></body></html>)")
                       .arg(probes)
                       .toUtf8());
        html.close();

        QProcess browser;
        browser.setProcessChannelMode(QProcess::MergedChannels);
        browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                 "--no-first-run", "--disable-background-networking",
                                 "--disable-component-update", "--disable-sync",
                                 "--user-data-dir=" + dir.filePath("profile"),
                                 "--allow-file-access-from-files", "--enable-logging=stderr",
                                 "--v=0", QUrl::fromLocalFile(html.fileName()).toString()});
        QVERIFY(browser.waitForStarted());
        QByteArray output, line;
        // A bound that only a hang reaches: the answer comes in seconds.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         output += browser.readAll();
                         const qsizetype at = output.indexOf("FILM ");
                         if (at < 0)
                             return false;
                         line = output.mid(at + 5);
                         line = line.left(line.indexOf('"'));
                         return true;
                     },
                     120000),
                 output.right(2000).constData());
        browser.kill();
        browser.waitForFinished();
        // "width height duration" and then red, green and blue at each point.
        const QList<QByteArray> v = line.trimmed().split(' ');
        QVERIFY2(v.size() == 3 + 3 * points.size(), line.constData());
        QCOMPARE(v[0].toInt(), 322);
        QCOMPARE(v[1].toInt(), 242);
        const int pictures = int(film::pictureFrames(film::playTimes(film), 30, 30).size());
        QVERIFY2(std::abs(v[2].toDouble() - pictures / 30.0) < 0.05, line.constData());
        for (int i = 0; i < points.size(); ++i) {
            const QRgb want = page.pixel(points[i]);
            const int r = v[3 + 3 * i].toInt(), g = v[4 + 3 * i].toInt(), b = v[5 + 3 * i].toInt();
            QVERIFY2(std::abs(r - qRed(want)) < 24 && std::abs(g - qGreen(want)) < 24 &&
                         std::abs(b - qBlue(want)) < 24,
                     qPrintable(QString("at (%1, %2): %3 %4 %5 for %6")
                                    .arg(points[i].x())
                                    .arg(points[i].y())
                                    .arg(r)
                                    .arg(g)
                                    .arg(b)
                                    .arg(QColor(want).name())));
        }
    }

    // Cancel between pictures: the export stops, and neither the file nor a temporary one is
    // left; an earlier file of that name stays as it was.
    void cancelLeavesNothing_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("mp4") << int(film::ExportFormat::Mp4);
        QTest::newRow("webp") << int(film::ExportFormat::WebP);
    }
    void cancelLeavesNothing() {
        QFETCH(int, format);
        QTemporaryDir dir;
        const film::Film film = aColouring({160, 120}, 30);
        const QString path = dir.filePath("film");
        std::atomic<bool> cancel{false};
        int last = 0;
        film::ExportResult r;
        std::thread worker([&] {
            r = film::exportFilm(
                film, film::ExportFormat(format), path, {},
                [&](int done, int) {
                    last = done;
                    if (done == 20)
                        cancel = true;
                },
                &cancel);
        });
        worker.join();
        QVERIFY(r.cancelled);
        QVERIFY(!r.ok);
        QCOMPARE(last, 20);
        QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older film");
        old.close();
        cancel = false;
        r = film::exportFilm(
            film, film::ExportFormat(format), path, {}, [&](int done, int) { cancel = done == 3; },
            &cancel);
        QVERIFY(r.cancelled);
        QCOMPARE(readAll(path), QByteArray("an older film"));
    }

    // A link at the chosen name is replaced by the film, the file it pointed to untouched; a
    // film saved over an earlier one keeps that file's permissions.
    void neverThroughALinkAndTheModeKept() {
        QTemporaryDir dir;
        const film::Film film = aColouring({64, 48}, 2);
        const QString outside = dir.filePath("outside");
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        const QString path = dir.filePath("film.webp");
        QVERIFY(QFile::link(outside, path));
        QVERIFY(film::exportFilm(film, film::ExportFormat::WebP, path).ok);
        QCOMPARE(readAll(outside), QByteArray("keep me"));
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        QVERIFY(film::exportFilm(film, film::ExportFormat::WebP, path).ok);
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 07777), 0600);
        QCOMPARE(decodeWebp(path).last, lastPage(film));
    }

    // A folder that refuses the file: a clear reason, and nothing else.
    void aFolderThatRefusesTheFileSaysSo() {
        const film::Film film = aColouring({64, 48}, 2);
        const film::ExportResult r =
            film::exportFilm(film, film::ExportFormat::Mp4, "/proc/no-such-folder/film.mp4");
        QVERIFY(!r.ok);
        QVERIFY(!r.cancelled);
        QVERIFY2(r.error.startsWith("Не удалось записать фильм в файл /proc/no-such-folder/"),
                 qPrintable(r.error));
        const film::ExportResult empty =
            film::exportFilm(film::Film(), film::ExportFormat::Mp4, "/tmp/x.mp4");
        QVERIFY(!empty.ok);
        QVERIFY(!QFile::exists("/tmp/x.mp4"));
    }
};
RASKRASKA_TEST(TestFilmExport)
#include "test_film_export.moc"
