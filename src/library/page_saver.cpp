#include "library/page_saver.h"

#include "core/error.h"
#include "library/bmp_file.h"

#include <QDir>

namespace library {

QImage PageSaver::prepare(const QImage& page, QSize canvasSize) {
    const QImage sized =
        canvasSize.isValid() && !canvasSize.isEmpty() && canvasSize != page.size()
            ? page.scaled(canvasSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            : page;
    return BmpFile::toIndexed8(sized);
}

void PageSaver::save(const QImage& page, const QString& path, QSize canvasSize) {
    if (page.isNull())
        throw core::Error(QStringLiteral("Нет раскраски, которую можно сохранить"));
    // The writer's message names the file and the cause (a missing folder, no right to write,
    // a full disk).
    BmpFile::save(prepare(page, canvasSize), path);
}

} // namespace library
