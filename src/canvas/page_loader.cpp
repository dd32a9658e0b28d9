/*
 * Decodes a BMP, PNG or JPEG file and redraws it as a page of the drawing area's size. load()
 * chooses the decoder by extension, reads the bytes under a size limit and hands them to
 * libjpeg-turbo or Qt; compose() then stretches the result and maps its colours. Two sizes travel
 * together: that of the decoded image, which may be reduced, and that of the full picture, which
 * alone decides the fit, so a reduced decode still covers the same part of the page. Refusals
 * leave as core::Error.
 */
#include "canvas/page_loader.h"

#include "canvas/fit_rect.h"
#include "canvas/jpeg_decoder.h"
#include "canvas/palette16.h"
#include "canvas/raster_buffer.h"
#include "core/error.h"
#include "core/regular_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <climits>
#include <cstring>
#include <vector>

namespace canvas {

namespace {

// The result is both Qt's format name and the word later compared with "jpeg" to choose the
// decoder and allow a reduction, so both JPEG extensions must give the same one. An empty result
// makes load() refuse the file.
QByteArray decoderFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return "bmp";
    if (suffix == QLatin1String("png"))
        return "png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpeg";
    return {};
}

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

[[noreturn]] void refuseDamaged(const QString& path) {
    throw core::Error(
        QStringLiteral("Картинку «%1» не удалось прочитать: файл повреждён или это не "
                       "картинка.")
            .arg(fileName(path)));
}

// A file refused by its byte count has no known dimensions yet; the default QSize is invalid and
// selects the text without them.
[[noreturn]] void refuseTooLarge(const QString& path, QSize size = {}) {
    if (!size.isValid())
        throw core::Error(QStringLiteral("Картинка «%1» слишком большая, её открыть нельзя.")
                              .arg(fileName(path)));
    throw core::Error(
        QStringLiteral("Картинка «%1» слишком большая (%2 × %3 точек), её открыть нельзя.")
            .arg(fileName(path))
            .arg(size.width())
            .arg(size.height()));
}

// Transparent pixels must be blended with white: a plain conversion to RGB32 would bring out
// whatever colour is stored beneath them.
QImage onWhite(QImage image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, image);
    // The painter lets go of the image here, since its destructor would run only after the return
    // value is made.
    painter.end();
    return white;
}

QImage whitePage(QSize area) {
    QImage page = allocateImage(area);
    page.fill(Qt::white);
    return page;
}

// Qt's decoders: BMP, PNG, and the JPEG colour spaces libjpeg-turbo does not turn into RGB
// (CMYK, YCCK). Only such a JPEG may be decoded reduced, at 1/2, 1/4 or 1/8.
QImage decodeWithQt(const QByteArray& bytes, const QByteArray& format, const QString& path,
                    QSize& full) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false); // the extension decides, as for every page
    full = PageLoader::pictureSize(reader);
    // A reader that cannot tell the size gives (-1, -1), which pictureSize() turns into (-1, 1);
    // the negative width still makes it invalid.
    if (!full.isValid() || full.isEmpty())
        refuseDamaged(path);
    QSize decode = full;
    // The limit is tested on the reported size, before the pixel buffer is allocated. For example,
    // 8000 x 6000 needs 192,000,000 bytes, past the limit of 134,217,728; d = 2 gives 4000 x 3000
    // and 48,000,000 bytes, which fits. Sides round up, so a side of 1 never becomes 0. When 1/8
    // is still too large, d leaves the loop as 16.
    if (!PageLoader::fitsMemory(full)) {
        int d = 2;
        while (d <= 8 && !PageLoader::fitsMemory(
                             QSize((full.width() + d - 1) / d, (full.height() + d - 1) / d)))
            d *= 2;
        if (format != "jpeg" || d > 8)
            refuseTooLarge(path, full);
        decode = QSize((full.width() + d - 1) / d, (full.height() + d - 1) / d);
        reader.setScaledSize(decode);
    }
    // Decoders fill an image of the right size and format in place, so it can come from our
    // allocator; any other image they replace.
    QImage decoded = allocateImage(decode, reader.imageFormat() == QImage::Format_Invalid
                                               ? QImage::Format_RGB32
                                               : reader.imageFormat());
    if (!reader.read(&decoded) || decoded.isNull())
        refuseDamaged(path);
    return onWhite(decoded);
}

// libjpeg-turbo's own API, at full size unless the memory limit forces a reduction.
QImage decodeJpegPage(const QByteArray& bytes, const QString& path, QSize& full) {
    // With leastSide left at INT_MAX, the largest scale within the memory limit is taken.
    const JpegPicture jpeg = decodeJpeg(bytes);
    full = jpeg.full;
    switch (jpeg.status) {
    case JpegPicture::Status::Ok:
        return jpeg.image;
    case JpegPicture::Status::OtherColours:
        // The JPEG is read again from the same bytes, and full is set anew from Qt's reader.
        return decodeWithQt(bytes, "jpeg", path, full);
    case JpegPicture::Status::TooLarge:
        // refuseTooLarge() does not return, so control cannot fall into the next case.
        refuseTooLarge(path, full);
    case JpegPicture::Status::Damaged:
        break;
    }
    refuseDamaged(path);
}

} // namespace

// A height of -480 becomes 480. INT_MIN has no positive counterpart in an int, so it stays
// negative and decodeWithQt() refuses the picture as invalid.
QSize PageLoader::pictureSize(const QImageReader& reader) {
    const QSize size = reader.size();
    return QSize(size.width(),
                 size.height() < 0 && size.height() > INT_MIN ? -size.height() : size.height());
}

QImage PageLoader::load(const QString& path, QSize area) {
    // An empty area gives a null image before the path is looked at, so even a bad path does not
    // throw here.
    if (area.isEmpty())
        return {};
    // No file, no picture: a white source stretched onto a white page is a white page.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        return whitePage(area);

    // The extension is judged before the file is read, so an unsupported one costs no reading.
    const QByteArray format = decoderFor(path);
    if (format.isEmpty())
        throw core::Error(
            QStringLiteral("Картинку «%1» открыть нельзя: подходят только файлы BMP, PNG и JPEG.")
                .arg(fileName(path)));

    const core::FileBytes file = core::readRegularFile(path, MaxFileBytes);
    if (file.status == core::FileBytes::TooLarge)
        refuseTooLarge(path);
    if (file.status != core::FileBytes::Ok)
        refuseDamaged(path);

    QSize full;
    // Either decoder sets full before it returns. compose() needs it beside the image, whose own
    // size may be the reduced one.
    const QImage decoded = format == "jpeg" ? decodeJpegPage(file.bytes, path, full)
                                            : decodeWithQt(file.bytes, format, path, full);
    return compose(decoded, full, area);
}

QImage PageLoader::compose(const QImage& sourceImage, QSize fullSize, QSize area) {
    QImage page = whitePage(area);
    const QRect fit = fitRect(area, fullSize);
    // Only the part of the fit that lies on the page is written. Sampling still counts from the
    // fit's own corner, so clipping would not shift the picture.
    const QRect visible = fit.intersected(page.rect());
    if (visible.isEmpty() || sourceImage.isNull())
        return page;
    const QImage source = sourceImage.format() == QImage::Format_RGB32
                              ? sourceImage
                              : sourceImage.convertToFormat(QImage::Format_RGB32);

    // Page pixel i of the fit samples the full-size picture at the centre of its cell, then the
    // decoded picture's pixel covering that point.
    auto sample = [](int i, int fitLength, int fullLength, int decodedLength) {
        // With a fit of 1000, a full length of 8000 and a decoded length of 4000, i = 0 gives full
        // pixel 4 and decoded pixel 2; i = 999 gives 7996 and 3998. The products are 64-bit
        // because two lengths multiplied can pass the range of int.
        const qint64 full = (qint64(2 * i + 1) * fullLength) / (2 * qint64(fitLength));
        return int(qMin<qint64>(full * decodedLength / fullLength, decodedLength - 1));
    };
    // Every row uses the same source columns, so they are worked out once; index 0 is the left
    // edge of the visible part, not of the page.
    std::vector<int> columns(size_t(visible.width()));
    for (int x = visible.left(); x <= visible.right(); ++x)
        columns[size_t(x - visible.left())] =
            sample(x - fit.left(), fit.width(), fullSize.width(), source.width());

    PaletteMapper mapper;
    // No sample is negative, so the first row is always computed and previousOut is set before the
    // memcpy below reads it.
    int previousRow = -1;
    const quint32* previousOut = nullptr;
    const size_t rowBytes = size_t(visible.width()) * 4;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int sy = sample(y - fit.top(), fit.height(), fullSize.height(), source.height());
        auto* out = reinterpret_cast<quint32*>(page.scanLine(y)) + visible.left();
        // At double height, page rows 0 and 1 of the fit both sample source row 0, and the second
        // copies the finished, already mapped pixels of the first.
        if (sy == previousRow) {
            std::memcpy(out, previousOut, rowBytes); // enlarged pictures repeat rows
            continue;
        }
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(sy));
        quint32 lastIn = in[columns[0]] ^ 1u; // differs from the first pixel
        quint32 lastOut = 0;
        for (size_t k = 0; k < columns.size(); ++k) {
            const quint32 c = in[columns[k]];
            // A run of equal pixels costs one map() call. The first pixel always takes this
            // branch, so the initial 0 in lastOut never reaches the page.
            if (c != lastIn) {
                lastIn = c;
                lastOut = mapper.map(c);
            }
            out[k] = lastOut;
        }
        previousRow = sy;
        previousOut = out;
    }
    return page;
}

} // namespace canvas
