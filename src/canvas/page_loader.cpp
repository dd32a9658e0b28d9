#include "canvas/page_loader.h"

#include "canvas/fit_rect.h"
#include "canvas/palette16.h"
#include "canvas/raster_buffer.h"
#include "core/error.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <cstring>
#include <vector>

namespace canvas {

namespace {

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

[[noreturn]] void refuse(const QString& text) {
    throw core::Error(text);
}

// The coarsest JPEG decoder scale (1, 2, 4 or 8) that still gives at least the pixels the fit
// samples, then coarser still if the decoded picture would not fit in memory; 0 when even 1/8
// is too large.
int jpegScale(QSize full, QSize needed) {
    auto scaled = [&](int d) {
        return QSize((full.width() + d - 1) / d, (full.height() + d - 1) / d);
    };
    auto fits = [&](int d) {
        const QSize s = scaled(d);
        return qint64(s.width()) * s.height() * 4 <= PageLoader::MaxDecodedBytes;
    };
    int d = 1;
    while (d < 8 && scaled(d * 2).width() >= needed.width() &&
           scaled(d * 2).height() >= needed.height())
        d *= 2;
    while (d <= 8 && !fits(d))
        d *= 2;
    return d <= 8 ? d : 0;
}

QImage onWhite(QImage image) {
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage white(image.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter painter(&white);
    painter.drawImage(0, 0, image);
    painter.end();
    return white;
}

QImage whitePage(QSize area) {
    QImage page = allocateImage(area);
    page.fill(Qt::white);
    return page;
}

} // namespace

QImage PageLoader::load(const QString& path, QSize area) {
    if (area.isEmpty())
        return {};
    // No file, no picture: a white source stretched onto a white page is a white page.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return whitePage(area);

    const QByteArray format = decoderFor(path);
    if (format.isEmpty())
        refuse(
            QStringLiteral("Картинку «%1» открыть нельзя: подходят только файлы BMP, PNG и JPEG.")
                .arg(fileName(path)));

    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false); // the extension decides, as for every page
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        refuse(QStringLiteral("Картинку «%1» не удалось прочитать: файл повреждён или это не "
                              "картинка.")
                   .arg(fileName(path)));

    const QRect fit = fitRect(area, full);
    QSize decode = full;
    const int scale = format == "jpeg" ? jpegScale(full, fit.size()) : 1;
    const bool fitsMemory =
        scale > 0 && (scale > 1 || qint64(full.width()) * full.height() * 4 <= MaxDecodedBytes);
    if (!fitsMemory)
        refuse(QStringLiteral("Картинка «%1» слишком большая (%2 × %3 точек), её открыть нельзя.")
                   .arg(fileName(path))
                   .arg(full.width())
                   .arg(full.height()));
    if (scale > 1) {
        decode = QSize((full.width() + scale - 1) / scale, (full.height() + scale - 1) / scale);
        reader.setScaledSize(decode);
    }

    // Decoders fill an image of the right size and format in place, so it can come from our
    // allocator; any other image they replace.
    QImage decoded = allocateImage(decode, reader.imageFormat() == QImage::Format_Invalid
                                               ? QImage::Format_RGB32
                                               : reader.imageFormat());
    if (!reader.read(&decoded) || decoded.isNull())
        refuse(QStringLiteral("Картинку «%1» не удалось прочитать: файл повреждён или это не "
                              "картинка.")
                   .arg(fileName(path)));
    return compose(onWhite(decoded), full, area);
}

QImage PageLoader::compose(const QImage& sourceImage, QSize fullSize, QSize area) {
    QImage page = whitePage(area);
    const QRect fit = fitRect(area, fullSize);
    const QRect visible = fit.intersected(page.rect());
    if (visible.isEmpty() || sourceImage.isNull())
        return page;
    const QImage source = sourceImage.format() == QImage::Format_RGB32
                              ? sourceImage
                              : sourceImage.convertToFormat(QImage::Format_RGB32);

    // Page pixel i of the fit samples the full-size picture at the centre of its cell, then the
    // decoded picture's pixel covering that point.
    auto sample = [](int i, int fitLength, int fullLength, int decodedLength) {
        const qint64 full = (qint64(2 * i + 1) * fullLength) / (2 * qint64(fitLength));
        return int(qMin<qint64>(full * decodedLength / fullLength, decodedLength - 1));
    };
    std::vector<int> columns(size_t(visible.width()));
    for (int x = visible.left(); x <= visible.right(); ++x)
        columns[size_t(x - visible.left())] =
            sample(x - fit.left(), fit.width(), fullSize.width(), source.width());

    PaletteMapper mapper;
    int previousRow = -1;
    const quint32* previousOut = nullptr;
    const size_t rowBytes = size_t(visible.width()) * 4;
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const int sy = sample(y - fit.top(), fit.height(), fullSize.height(), source.height());
        auto* out = reinterpret_cast<quint32*>(page.scanLine(y)) + visible.left();
        if (sy == previousRow) {
            std::memcpy(out, previousOut, rowBytes); // enlarged pictures repeat rows
            continue;
        }
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(sy));
        quint32 lastIn = in[columns[0]] ^ 1u; // differs from the first pixel
        quint32 lastOut = 0;
        for (size_t k = 0; k < columns.size(); ++k) {
            const quint32 c = in[columns[k]];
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
