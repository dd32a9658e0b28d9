/*
 * Stretches a coloured page to the canvas, encodes it and puts the file in place. save() takes the
 * format from the path and then splits: a BMP goes through prepare() to BmpFile, while PNG and
 * JPEG are encoded in memory and handed to FileReplacer. Failures surface as core::Error, and no
 * state is kept between calls.
 */
#include "library/page_saver.h"

#include "core/error.h"
#include "core/file_replacer.h"
#include "library/bmp_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace library {

namespace {

QImage sized(const QImage& page, QSize canvasSize) {
    // Unsmoothed scaling blends no neighbouring pixels, so black lines gain no grey edges.
    // Proportions are not kept: an 800 x 600 page on a 1000 x 600 canvas is only widened.
    return canvasSize.isValid() && !canvasSize.isEmpty() && canvasSize != page.size()
               ? page.scaled(canvasSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)
               : page;
}

// Good enough that a page's flat colours and lines show no blocks.
constexpr int JpegQuality = 92;

} // namespace

std::optional<PageSaver::Format> PageSaver::formatOf(const QString& path) {
    // Only the part after the last dot counts: "a.bmp.PNG" gives "png".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return Format::Bmp;
    if (suffix == QLatin1String("png"))
        return Format::Png;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return Format::Jpeg;
    return std::nullopt;
}

QImage PageSaver::prepare(const QImage& page, QSize canvasSize) {
    return BmpFile::toIndexed8(sized(page, canvasSize));
}

void PageSaver::save(const QImage& page, const QString& path, QSize canvasSize) {
    if (page.isNull())
        throw core::Error(QStringLiteral("Нет раскраски, которую можно сохранить"));
    const Format format = formatOf(path).value_or(Format::Bmp);
    if (format == Format::Bmp) {
        // The writer's message names the file and the cause (a missing folder, no right to
        // write, a full disk).
        BmpFile::save(prepare(page, canvasSize), path);
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // These formats bypass prepare(), so their colours are not cut to a 256-entry table.
    const QImage picture = sized(page, canvasSize).convertToFormat(QImage::Format_RGB32);
    const bool encoded = format == Format::Png ? picture.save(&buffer, "PNG")
                                               : picture.save(&buffer, "JPEG", JpegQuality);
    // The path is still untouched here, so a failed encoding leaves an existing file as it was.
    if (!encoded)
        throw core::Error(QStringLiteral("Не удалось закодировать раскраску для файла %1")
                              .arg(QDir::toNativeSeparators(path)));
    QString reason, detail;
    if (!core::FileReplacer::write(path, bytes, &reason, &detail))
        throw core::Error(QStringLiteral("Не удалось сохранить файл %1: %2.")
                              .arg(QDir::toNativeSeparators(path), reason),
                          detail);
}

} // namespace library
