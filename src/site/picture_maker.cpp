#include "site/picture_maker.h"

#include "library/page_encoder.h"
#include "site/jpeg_shape.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <turbojpeg.h>

namespace site {

namespace {

// One decoder and one encoder per thread: the handles are not thread-safe, and making them for
// every picture costs more than the small pictures themselves. After any failure a handle is
// made anew: libjpeg-turbo leaves some of them (a frame of height 0, 12 bits, lossless) in a
// state that refuses every later picture.
struct JpegHandles {
    tjhandle decoder = tjInitDecompress();
    tjhandle encoder = tjInitCompress();
    ~JpegHandles() {
        for (tjhandle handle : {decoder, encoder})
            if (handle)
                tjDestroy(handle);
    }
    static void renew(tjhandle& handle, tjhandle (*make)()) {
        if (handle)
            tjDestroy(handle);
        handle = make();
    }
    void renewDecoder() { renew(decoder, tjInitDecompress); }
    void renewEncoder() { renew(encoder, tjInitCompress); }
};

JpegHandles& handles() {
    thread_local JpegHandles h;
    return h;
}

bool startsWith(QByteArrayView bytes, QByteArrayView magic) {
    return bytes.size() >= magic.size() && bytes.first(magic.size()) == magic;
}

} // namespace

QSize PictureMaker::fitted(QSize size, int side) {
    if (size.width() <= side && size.height() <= side)
        return size;
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QByteArray PictureMaker::encodeJpeg(const QImage& rgb32, int quality) {
    tjhandle encoder = handles().encoder;
    if (!encoder || rgb32.format() != QImage::Format_RGB32 || rgb32.isNull())
        return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Format_RGB32 is B, G, R, X in memory: libjpeg-turbo reads it as it is.
    const int status =
        tjCompress2(encoder, rgb32.constBits(), rgb32.width(), int(rgb32.bytesPerLine()),
                    rgb32.height(), TJPF_BGRX, &out, &size, TJSAMP_420, quality, 0);
    QByteArray bytes = status == 0 ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(size))
                                   : QByteArray();
    tjFree(out);
    if (status != 0)
        handles().renewEncoder();
    return bytes;
}

PictureMaker::Result PictureMaker::refused(Refusal refusal) {
    Result result;
    result.refusal = refusal;
    return result;
}

PictureMaker::Result
PictureMaker::kept(const QImage& image,
                   const std::function<QByteArray(const QImage&, bool)>& encode) {
    Result result;
    result.picture.width = image.width();
    result.picture.height = image.height();
    result.picture.image = encode(image, false);
    result.picture.thumb = encode(image.scaled(fitted(image.size(), ThumbSide),
                                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                  true);
    if (result.picture.image.isEmpty() || result.picture.thumb.isEmpty())
        result.refusal = Refusal::Damaged;
    return result;
}

PictureMaker::Refusal PictureMaker::checkJpeg(QByteArrayView bytes) {
    if (bytes.size() > MaxBytes)
        return Refusal::TooLarge;
    // From the markers, before a byte of the picture is decoded: a few hundred bytes must not
    // make the site allocate gigabytes or decode for seconds.
    const JpegShape shape = JpegShape::of(bytes);
    switch (shape.verdict) {
    case JpegShape::Verdict::NotJpeg:
        return Refusal::NotPicture;
    case JpegShape::Verdict::Damaged:
        return Refusal::Damaged;
    case JpegShape::Verdict::Unsupported:
        return Refusal::Unsupported;
    case JpegShape::Verdict::Fine:
        break;
    }
    if (shape.width > MaxSide || shape.height > MaxSide)
        return Refusal::TooLarge;
    if (shape.scans > MaxScans || qint64(shape.width) * shape.height * shape.scans > DecodeWork)
        return Refusal::TooComplex;
    return Refusal::None;
}

QSize PictureMaker::decodedSize(QSize full, QSize wanted) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    QSize best = full;
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor f = factors[i];
        if (f.num > f.denom)
            continue;
        const QSize scaled(TJSCALED(full.width(), f), TJSCALED(full.height(), f));
        if (scaled.width() >= wanted.width() && scaled.height() >= wanted.height() &&
            qint64(scaled.width()) * scaled.height() < qint64(best.width()) * best.height())
            best = scaled;
    }
    return best;
}

PictureMaker::Result PictureMaker::fromJpeg(QByteArrayView bytes) {
    if (const Refusal refusal = checkJpeg(bytes); refusal != Refusal::None)
        return refused(refusal);
    JpegHandles& jpeg = handles();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!jpeg.decoder || tjDecompressHeader3(jpeg.decoder, data, (unsigned long)bytes.size(),
                                             &width, &height, &subsampling, &colourspace) != 0) {
        jpeg.renewDecoder();
        return refused(Refusal::Damaged);
    }
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide) {
        jpeg.renewDecoder();
        return refused(Refusal::TooLarge);
    }
    // Colour and grey pictures (every program's) are kept as they came, less their metadata;
    // the others (RGB, or colours an Adobe segment explains) are decoded and encoded again.
    if (colourspace == TJCS_YCbCr || colourspace == TJCS_GRAY)
        if (Result result = rewritten(bytes, QSize(width, height));
            result.refusal != Refusal::None || !result.picture.image.isEmpty())
            return result;
    // Decoded straight into Qt's own layout, so neither the encoder nor the scaling converts.
    QImage image(width, height, QImage::Format_RGB32);
    // A warning (data cut short, a damaged scan) is a refusal too: the program's own pictures
    // decode cleanly, and a half-grey work helps nobody.
    if (image.isNull() ||
        tjDecompress2(jpeg.decoder, data, (unsigned long)bytes.size(), image.bits(), width,
                      int(image.bytesPerLine()), height, TJPF_BGRX, TJFLAG_STOPONWARNING) != 0) {
        jpeg.renewDecoder();
        return refused(Refusal::Damaged);
    }
    return kept(image, [](const QImage& picture, bool small) {
        return encodeJpeg(picture, small ? ThumbQuality : JpegQuality);
    });
}

PictureMaker::Result PictureMaker::rewritten(QByteArrayView bytes, QSize size) {
    JpegHandles& jpeg = handles();
    Result result;
    result.picture.width = size.width();
    result.picture.height = size.height();
    // The picture as it came, without a byte of the sender's metadata: no second compression,
    // no loss, no time spent on a whole decode and encode.
    result.picture.image = JpegShape::pictureOnly(bytes);
    if (result.picture.image.isEmpty())
        return {};
    // The small copy decoded from what is kept, at a reduced scale: the decoder skips most of
    // the work of a whole decode, and still reads every scan, so a kept picture always decodes
    // cleanly (a warning is a refusal).
    const auto* data = reinterpret_cast<const unsigned char*>(result.picture.image.constData());
    const auto dataSize = (unsigned long)result.picture.image.size();
    const QSize thumb = fitted(size, ThumbSide);
    const QSize decoded = decodedSize(size, thumb);
    QImage small(decoded, QImage::Format_RGB32);
    if (small.isNull() || tjDecompress2(jpeg.decoder, data, dataSize, small.bits(), decoded.width(),
                                        int(small.bytesPerLine()), decoded.height(), TJPF_BGRX,
                                        TJFLAG_STOPONWARNING) != 0) {
        jpeg.renewDecoder();
        return refused(Refusal::Damaged);
    }
    if (decoded != thumb)
        small = small.scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.picture.thumb = encodeJpeg(small, ThumbQuality);
    if (result.picture.thumb.isEmpty())
        return refused(Refusal::Damaged);
    return result;
}

PictureMaker::Result PictureMaker::fromDrawing(QByteArrayView bytes) {
    if (bytes.size() > MaxBytes)
        return refused(Refusal::TooLarge);
    // By content, never by a name the sender chose.
    const char* format = startsWith(bytes, "\x89PNG\r\n\x1a\n") ? "png"
                         : startsWith(bytes, "\xff\xd8\xff")    ? "jpeg"
                                                                : nullptr;
    if (!format)
        return refused(Refusal::NotPicture);
    if (qstrcmp(format, "jpeg") == 0)
        if (const Refusal refusal = checkJpeg(bytes); refusal != Refusal::None)
            return refused(refusal);
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid())
        return refused(Refusal::Damaged);
    if (size.width() > MaxSide || size.height() > MaxSide)
        return refused(Refusal::TooLarge);
    QImage image = reader.read();
    if (image.isNull())
        return refused(Refusal::Damaged);
    if (image.width() > DrawingSide || image.height() > DrawingSide)
        image = image.scaled(fitted(image.size(), DrawingSide), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    return kept(library::PageEncoder::prepare(image),
                [](const QImage& picture, bool) { return png(picture); });
}

QByteArray PictureMaker::png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace site
