#include "site/picture_maker.h"

#include "library/page_encoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <turbojpeg.h>

namespace site {

namespace {

// One decoder and one encoder per thread: the handles are not thread-safe, and making them for
// every picture costs more than the small pictures themselves.
struct JpegHandles {
    tjhandle decoder = tjInitDecompress();
    tjhandle encoder = tjInitCompress();
    ~JpegHandles() {
        if (decoder)
            tjDestroy(decoder);
        if (encoder)
            tjDestroy(encoder);
    }
};

JpegHandles& handles() {
    thread_local JpegHandles h;
    return h;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    return writer.write(image) ? bytes : QByteArray();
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
    return bytes;
}

PictureMaker::Result PictureMaker::fromJpeg(QByteArrayView bytes) {
    Result result;
    if (bytes.size() > MaxBytes) {
        result.refusal = Refusal::TooLarge;
        return result;
    }
    tjhandle decoder = handles().decoder;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!decoder || tjDecompressHeader3(decoder, data, (unsigned long)bytes.size(), &width, &height,
                                        &subsampling, &colourspace) != 0) {
        result.refusal = Refusal::NotPicture;
        return result;
    }
    // Checked from the header, before a byte of the picture is decoded: a few hundred bytes
    // must not make the site allocate gigabytes.
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide) {
        result.refusal = Refusal::TooLarge;
        return result;
    }
    // Decoded straight into Qt's own layout, so neither the encoder nor the scaling converts.
    QImage image(width, height, QImage::Format_RGB32);
    // A warning (data cut short, a damaged scan) is a refusal too: the program's own pictures
    // decode cleanly, and a half-grey work helps nobody.
    if (image.isNull() ||
        tjDecompress2(decoder, data, (unsigned long)bytes.size(), image.bits(), width,
                      int(image.bytesPerLine()), height, TJPF_BGRX, TJFLAG_STOPONWARNING) != 0) {
        result.refusal = Refusal::Damaged;
        return result;
    }
    result.picture.width = width;
    result.picture.height = height;
    result.picture.image = encodeJpeg(image, JpegQuality);
    result.picture.thumb = encodeJpeg(image.scaled(fitted(image.size(), ThumbSide),
                                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                      ThumbQuality);
    if (result.picture.image.isEmpty() || result.picture.thumb.isEmpty())
        result.refusal = Refusal::Damaged;
    return result;
}

PictureMaker::Result PictureMaker::fromDrawing(QByteArrayView bytes) {
    Result result;
    if (bytes.size() > MaxBytes) {
        result.refusal = Refusal::TooLarge;
        return result;
    }
    // By content, never by a name the sender chose.
    const char* format = startsWith(bytes, "\x89PNG\r\n\x1a\n") ? "png"
                         : startsWith(bytes, "\xff\xd8\xff")    ? "jpeg"
                                                                : nullptr;
    if (!format) {
        result.refusal = Refusal::NotPicture;
        return result;
    }
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid()) {
        result.refusal = Refusal::Damaged;
        return result;
    }
    if (size.width() > MaxSide || size.height() > MaxSide) {
        result.refusal = Refusal::TooLarge;
        return result;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        result.refusal = Refusal::Damaged;
        return result;
    }
    if (image.width() > DrawingSide || image.height() > DrawingSide)
        image = image.scaled(fitted(image.size(), DrawingSide), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    const QImage page = library::PageEncoder::prepare(image);
    result.picture.width = page.width();
    result.picture.height = page.height();
    result.picture.image = png(page);
    result.picture.thumb = png(page.scaled(fitted(page.size(), ThumbSide), Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation));
    if (result.picture.image.isEmpty() || result.picture.thumb.isEmpty())
        result.refusal = Refusal::Damaged;
    return result;
}

} // namespace site
