#include "film/film_export.h"

#include "core/file_replacer.h"
#include "film/film_player.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#include <webp/encode.h>
#include <webp/mux.h>

namespace film {

namespace {

// The pictures of the exported film, made one after the other.
class Pictures {
public:
    // The film must have a frame, which exportFilm checks before either exporter runs. The last
    // page's size becomes the common size for all pages.
    Pictures(const Film& film, QSize size, int fps, int seconds)
        : m_player(film)
        , m_frames(pictureFrames(playTimes(film), fps, seconds))
        , m_page(film.frame(film.frameCount() - 1).size)
        , m_picture(whitePage(size)) {}

    int count() const { return int(m_frames.size()); }
    const QImage& picture() const { return m_picture; }

    // Makes picture k; returns whether it differs from the picture before (the first does).
    bool make(int k) {
        const int frame = m_frames[size_t(k)];
        if (frame == m_shown)
            return false;
        m_shown = frame;
        m_player.seek(frame); // a frame that does not decode leaves the last one that does
        QImage page = m_player.image();
        if (page.size() != m_page) { // a page of another size than the last: at the top left
            // A larger page is cut off at the right and bottom, a smaller one is surrounded by
            // white there. The temporary painter ends with its statement, before the image is
            // shared.
            QImage whole = whitePage(m_page);
            QPainter(&whole).drawImage(0, 0, page);
            page = whole;
        }
        if (page.width() <= m_picture.width() && page.height() <= m_picture.height()) {
            // The page's own size (an odd side padded with white): pixel for pixel.
            for (int y = 0; y < page.height(); ++y)
                std::memcpy(m_picture.scanLine(y), page.constScanLine(y), size_t(page.width()) * 4);
        } else {
            // The aspect ratio may be ignored because pictureSize has already kept it, apart from
            // whole-pixel and even rounding.
            m_picture =
                page.scaled(m_picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return true;
    }

private:
    FilmPlayer m_player;
    // For each picture, the index of the film frame it shows; a repeated index is a picture
    // without a change.
    std::vector<int> m_frames;
    QSize m_page;
    QImage m_picture;
    // No frame has the index -1, so the first picture is drawn.
    int m_shown = -1;
};

QString writeError(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать фильм в файл %1: %2.").arg(path, reason);
}

ExportResult written(ExportResult result, const QString& path, const QByteArray& bytes) {
    QString reason;
    if (!core::FileReplacer::write(path, bytes, &reason)) {
        result.error = writeError(path, reason);
        return result;
    }
    // The one place where ok is set: only a film that has been written counts as exported.
    result.ok = true;
    return result;
}

// An MP4 made in memory. The muxer's second pass for "faststart" (the index moved before the
// pictures, so a browser or a messenger can play while it loads) reads the file back through
// io_open: it gets a reader over the same bytes.
struct MemoryFile {
    QByteArray bytes;
    qint64 position = 0;
};

// Has a position of its own, so reading the film back does not move the place where the muxer
// writes.
struct MemoryReader {
    const MemoryFile* file = nullptr;
    qint64 position = 0;
};

int writeMemory(void* opaque, uint8_t* data, int size) {
    auto* file = static_cast<MemoryFile*>(opaque);
    const qint64 end = file->position + size;
    // Grows the array only when the write passes its end: with 100 bytes, 20 written at 90 make it
    // 110, while 4 written at 40 only replace what is there.
    if (end > file->bytes.size())
        file->bytes.resize(qsizetype(end));
    std::memcpy(file->bytes.data() + file->position, data, size_t(size));
    file->position = end;
    return size;
}

int64_t seekIn(qint64& position, qint64 size, int64_t offset, int whence) {
    // AVSEEK_FORCE is a flag added to the mode and has to be masked off before the comparison.
    // AVSEEK_SIZE asks for the length and moves nothing.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += position;
        break;
    case SEEK_END:
        offset += size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // A place before the start is refused and the position stays. One past the end is accepted: a
    // read there reports the end, a write there enlarges the array.
    if (offset < 0)
        return AVERROR(EINVAL);
    position = offset;
    return offset;
}

int64_t seekMemory(void* opaque, int64_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(opaque);
    return seekIn(file->position, file->bytes.size(), offset, whence);
}

int readMemory(void* opaque, uint8_t* data, int size) {
    auto* reader = static_cast<MemoryReader*>(opaque);
    const qint64 left = reader->file->bytes.size() - reader->position;
    // FFmpeg wants AVERROR_EOF at the end of the data, not a count of 0.
    if (left <= 0)
        return AVERROR_EOF;
    const int n = int(std::min<qint64>(left, size));
    std::memcpy(data, reader->file->bytes.constData() + reader->position, size_t(n));
    reader->position += n;
    return n;
}

int64_t seekReader(void* opaque, int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(opaque);
    return seekIn(reader->position, reader->file->bytes.size(), offset, whence);
}

constexpr int IoBufferBytes = 64 * 1024;

// Stands in for opening a file by name: the name is ignored, and the bytes come from the
// MemoryFile that exportMp4 put in opaque. Opening for writing is refused, since the only output
// is the stream already attached.
int openReader(AVFormatContext* format, AVIOContext** pb, const char*, int flags, AVDictionary**) {
    if (flags & AVIO_FLAG_WRITE)
        return AVERROR(EPERM);
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferBytes));
    auto* reader = new MemoryReader{static_cast<const MemoryFile*>(format->opaque), 0};
    *pb = buffer ? avio_alloc_context(buffer, IoBufferBytes, 0, reader, readMemory, nullptr,
                                      seekReader)
                 : nullptr;
    // Until the context exists, nothing else owns the buffer and the reader, so both are released
    // here; av_free accepts null.
    if (!*pb) {
        av_free(buffer);
        delete reader;
        return AVERROR(ENOMEM);
    }
    return 0;
}

int closeReader(AVFormatContext*, AVIOContext* pb) {
    // The reader and the buffer are reached through the context and are not freed with it, so they
    // go first. The buffer is taken from pb because FFmpeg may have replaced the one it was given.
    delete static_cast<MemoryReader*>(pb->opaque);
    av_freep(&pb->buffer);
    avio_context_free(&pb);
    return 0;
}

QString avText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof(text));
    return QString::fromLocal8Bit(text);
}

struct CodecContextFree {
    // FFmpeg's free functions take the address of a pointer and null it; here that is the
    // deleter's own copy.
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct Output {
    AVFormatContext* format = nullptr;
    MemoryFile file;
    // Freeing the format context does not free a custom pb, so its buffer and the pb go first. The
    // destructor's body runs before the members are destroyed, so file still exists while pb
    // points to it.
    ~Output() {
        if (!format)
            return;
        if (format->pb) {
            av_freep(&format->pb->buffer);
            avio_context_free(&format->pb);
        }
        avformat_free_context(format);
    }
};

// The pictures' size: the last page's, within the largest the options or the format allow; even
// for H.264, whose chroma is halved both ways.
QSize exportSize(const Film& film, const ExportOptions& options, ExportFormat format) {
    // An empty size in the options stands for the format's default, not for no limit.
    const QSize largest = options.largest.isEmpty() ? largestFor(format) : options.largest;
    return pictureSize(film.frame(film.frameCount() - 1).size, largest,
                       format == ExportFormat::Mp4);
}

// Prefers libx264, the one encoder that exportMp4 has detailed settings for, and falls back on
// another H.264 encoder FFmpeg offers; null when there is none.
const AVCodec* h264Encoder() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    return codec ? codec : avcodec_find_encoder(AV_CODEC_ID_H264);
}

// The H.264 encoder for the film's pictures. Empty, or why it could not be opened.
QString openH264(AVCodecContext* c, const AVCodec* codec, QSize size, int fps, bool globalHeader) {
    c->width = size.width();
    c->height = size.height();
    c->pix_fmt = AV_PIX_FMT_YUV420P; // what every browser, phone and player decodes
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->gop_size = fps * 2; // a picture to start from every two seconds
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    if (globalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* settings = nullptr;
    if (std::strcmp(codec->name, "libx264") == 0) {
        // Flat colours with sharp black outlines: "animation" keeps edges clean and spends
        // little on areas that do not move; CRF 20 shows no blocks on the flat colours.
        av_dict_set(&settings, "preset", "veryfast", 0);
        av_dict_set(&settings, "tune", "animation", 0);
        av_dict_set(&settings, "crf", "20", 0);
        c->profile = FF_PROFILE_H264_HIGH;
    } else {
        c->bit_rate = std::max<int64_t>(1000000, int64_t(c->width) * c->height * 2);
    }
    const int opened = avcodec_open2(c, codec, &settings);
    av_dict_free(&settings);
    return opened < 0 ? avText(opened) : QString();
}

// The MP4 file written into memory (out.file), its header first. Empty, or why not.
QString startMp4(Output& out) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(IoBufferBytes));
    out.format->pb = buffer ? avio_alloc_context(buffer, IoBufferBytes, 1, &out.file, nullptr,
                                                 writeMemory, seekMemory)
                            : nullptr;
    if (!out.format->pb) {
        av_free(buffer);
        return QStringLiteral("не хватает памяти");
    }
    out.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    out.format->opaque = &out.file;
    out.format->io_open = openReader;
    out.format->io_close2 = closeReader;
    AVDictionary* muxing = nullptr;
    av_dict_set(&muxing, "movflags", "+faststart", 0);
    const int header = avformat_write_header(out.format, &muxing);
    av_dict_free(&muxing);
    return header < 0 ? avText(header) : QString();
}

// What a picture goes through on its way to the encoder: the page as BGRA (padded as swscale may
// read), the conversion to full-range... limited-range BT.709 YUV as the stream says, and the
// packets the encoder gives back.
struct Mp4Frames {
    std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};
    std::unique_ptr<AVFrame, FrameFree> rgb{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    std::unique_ptr<SwsContext, SwsFree> convert;

    // False when there is no memory for them.
    bool make(const AVCodecContext* c) {
        convert.reset(sws_getContext(
            c->width, c->height, AV_PIX_FMT_BGRA, c->width, c->height, AV_PIX_FMT_YUV420P,
            SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr));
        if (!frame || !rgb || !packet || !convert)
            return false;
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(convert.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
        frame->format = c->pix_fmt;
        frame->width = c->width;
        frame->height = c->height;
        frame->color_range = c->color_range;
        frame->colorspace = c->colorspace;
        frame->color_primaries = c->color_primaries;
        frame->color_trc = c->color_trc;
        rgb->format = AV_PIX_FMT_BGRA;
        rgb->width = c->width;
        rgb->height = c->height;
        return av_frame_get_buffer(frame.get(), 0) >= 0 && av_frame_get_buffer(rgb.get(), 0) >= 0;
    }

    // The picture into the frame; false when there is no memory for it.
    bool put(const QImage& picture, const AVCodecContext* c) {
        // The encoder may still hold the last picture: it gets a copy of its own.
        if (av_frame_make_writable(frame.get()) < 0)
            return false;
        for (int y = 0; y < c->height; ++y)
            std::memcpy(rgb->data[0] + y * rgb->linesize[0], picture.constScanLine(y),
                        size_t(c->width) * 4);
        sws_scale(convert.get(), rgb->data, rgb->linesize, 0, c->height, frame->data,
                  frame->linesize);
        return true;
    }

    // Every packet the encoder has ready, into the file; below zero, the error.
    int drain(AVCodecContext* c, AVStream* stream, AVFormatContext* format) {
        while (true) {
            int r = avcodec_receive_packet(c, packet.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return 0;
            if (r < 0)
                return r;
            av_packet_rescale_ts(packet.get(), c->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if ((r = av_interleaved_write_frame(format, packet.get())) < 0)
                return r;
        }
    }
};

ExportResult exportMp4(const Film& film, const QString& path, const ExportOptions& options,
                       const ExportProgress& progress, const std::atomic<bool>* cancel) {
    ExportResult result;
    result.size = exportSize(film, options, ExportFormat::Mp4);
    const auto failed = [&](const QString& why) {
        result.error = QStringLiteral("Не удалось сделать фильм: %1.").arg(why);
        return result;
    };
    const AVCodec* codec = h264Encoder();
    if (!codec)
        return failed(QStringLiteral("в библиотеках FFmpeg нет кодировщика H.264"));
    av_log_set_level(AV_LOG_ERROR); // no encoder statistics on the console

    Output out;
    if (avformat_alloc_output_context2(&out.format, nullptr, "mp4", nullptr) < 0 || !out.format)
        return failed(QStringLiteral("нет формата MP4"));
    AVStream* stream = avformat_new_stream(out.format, nullptr);
    std::unique_ptr<AVCodecContext, CodecContextFree> encoder(avcodec_alloc_context3(codec));
    if (!stream || !encoder)
        return failed(QStringLiteral("не хватает памяти"));
    AVCodecContext* c = encoder.get();
    if (const QString why = openH264(c, codec, result.size, options.fps,
                                     out.format->oformat->flags & AVFMT_GLOBALHEADER);
        !why.isEmpty())
        return failed(why);
    if (avcodec_parameters_from_context(stream->codecpar, c) < 0)
        return failed(QStringLiteral("кодировщик не принят"));
    stream->time_base = c->time_base;
    if (const QString why = startMp4(out); !why.isEmpty())
        return failed(why);
    Mp4Frames frames;
    if (!frames.make(c))
        return failed(QStringLiteral("не хватает памяти"));

    Pictures pictures(film, result.size, options.fps, options.seconds);
    for (int k = 0; k < pictures.count(); ++k) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            return result;
        }
        if (pictures.make(k) && !frames.put(pictures.picture(), c))
            return failed(QStringLiteral("не хватает памяти"));
        frames.frame->pts = k;
        int r = avcodec_send_frame(c, frames.frame.get());
        if (r < 0 || (r = frames.drain(c, stream, out.format)) < 0)
            return failed(avText(r));
        if (progress)
            progress(k + 1, pictures.count());
    }
    int r = avcodec_send_frame(c, nullptr);
    if (r < 0 || (r = frames.drain(c, stream, out.format)) < 0 ||
        (r = av_write_trailer(out.format)) < 0)
        return failed(avText(r));
    result.pictures = pictures.count();
    return written(result, path, out.file.bytes);
}

// One picture of the animation, shown from ms on.
bool addWebpPicture(WebPAnimEncoder* encoder, const QImage& image, int ms,
                    const WebPConfig& config) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = image.width();
    picture.height = image.height();
    const bool added =
        WebPPictureImportBGRX(&picture, image.constBits(), int(image.bytesPerLine())) &&
        WebPAnimEncoderAdd(encoder, &picture, ms, &config);
    WebPPictureFree(&picture);
    return added;
}

ExportResult exportWebp(const Film& film, const QString& path, const ExportOptions& options,
                        const ExportProgress& progress, const std::atomic<bool>* cancel) {
    ExportResult result;
    result.size = exportSize(film, options, ExportFormat::WebP);
    WebPAnimEncoderOptions anim;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&anim) || !WebPConfigInit(&config)) {
        result.error = QStringLiteral("Не удалось сделать фильм: libwebp другой версии.");
        return result;
    }
    anim.anim_params.loop_count = 0; // plays again and again, as messengers show them
    // Lossless: a page is flat colours, which it packs smaller than lossy and without a blur.
    config.lossless = 1;
    config.quality = 25; // the effort spent: little, the flat colours pack well even so
    config.method = 2;
    std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
        WebPAnimEncoderNew(result.size.width(), result.size.height(), &anim),
        WebPAnimEncoderDelete);
    if (!encoder || !WebPValidateConfig(&config)) {
        result.error = QStringLiteral("Не удалось сделать фильм: не хватает памяти.");
        return result;
    }
    Pictures pictures(film, result.size, options.fps, options.seconds);
    const auto at = [&](int k) { return int(qint64(k) * 1000 / options.fps); };
    for (int k = 0; k < pictures.count(); ++k) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            return result;
        }
        if (pictures.make(k)) {
            if (!addWebpPicture(encoder.get(), pictures.picture(), at(k), config)) {
                result.error = QStringLiteral("Не удалось сделать фильм: %1.")
                                   .arg(QString::fromUtf8(WebPAnimEncoderGetError(encoder.get())));
                return result;
            }
            ++result.pictures;
        }
        if (progress)
            progress(k + 1, pictures.count());
    }
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, at(pictures.count()), nullptr) ||
        !WebPAnimEncoderAssemble(encoder.get(), &data)) {
        result.error = QStringLiteral("Не удалось сделать фильм: %1.")
                           .arg(QString::fromUtf8(WebPAnimEncoderGetError(encoder.get())));
        return result;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return written(result, path, bytes);
}

} // namespace

QSize largestFor(ExportFormat format) {
    return format == ExportFormat::Mp4 ? QSize(1920, 1080) : QSize(960, 540);
}

// A page is shrunk when it is too large but not enlarged. With even set and 1920 x 1080 as the
// largest, 801 x 601 becomes 802 x 602, and 2000 x 1501 is first scaled to 1439 x 1080, then cut
// to 1438 x 1080.
QSize pictureSize(QSize page, QSize largest, bool even) {
    if (page.isEmpty())
        return {};
    QSize size = page;
    if (page.width() > largest.width() || page.height() > largest.height()) {
        size = page.scaled(largest, Qt::KeepAspectRatio);
        if (even) // rounded down: the picture stays within the largest size
            size = QSize(std::max(2, size.width() & ~1), std::max(2, size.height() & ~1));
    } else if (even) { // rounded up: the page is padded with white, never resampled
        size = QSize((size.width() + 1) & ~1, (size.height() + 1) & ~1);
    }
    return size;
}

QString h264EncoderName() {
    // Makes the same choice as the export, so an empty name means that exportMp4 would stop at
    // once for want of an encoder.
    const AVCodec* codec = h264Encoder();
    return codec ? QString::fromLatin1(codec->name) : QString();
}

ExportResult exportFilm(const Film& film, ExportFormat format, const QString& path,
                        const ExportOptions& options, const ExportProgress& progress,
                        const std::atomic<bool>* cancel) {
    // Both exporters read the size of the last frame straight away, so a film without frames has
    // to be turned back here.
    if (!film.isValid() || film.frameCount() == 0) {
        ExportResult result;
        result.error = QStringLiteral("В фильме нет ни одного кадра.");
        return result;
    }
    return format == ExportFormat::Mp4 ? exportMp4(film, path, options, progress, cancel)
                                       : exportWebp(film, path, options, progress, cancel);
}

} // namespace film
