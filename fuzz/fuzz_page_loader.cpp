// The page loader on any picture file. The first byte picks the decoder (BMP, PNG, JPEG) by the
// file's extension, as for pages; the rest is the file. Properties: a picture either loads or is
// refused with our error (nothing else escapes), and a loaded page has the drawing area's size
// and only the 16 standard colours.
#include "canvas/page_loader.h"
#include "canvas/palette16.h"
#include "check.h"
#include "core/error.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    static const char* const names[] = {"page.bmp", "page.png", "page.jpg"};
    const QString path = dir.filePath(QLatin1String(names[data[0] % 3]));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1)) ==
              qint64(size - 1));
    }
    const QSize area(64, 48);
    QImage page;
    try {
        page = canvas::PageLoader::load(path, area);
    } catch (const core::Error&) {
        return 0;
    }
    check(page.size() == area && page.format() == QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            check(std::find(canvas::StandardPalette16.begin(), canvas::StandardPalette16.end(),
                            row[x] | 0xFF000000u) != canvas::StandardPalette16.end());
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    // Pictures that decode to many megabytes are legal but slow the search down; a smaller cap
    // keeps it on the decoders' logic.
    QImageReader::setAllocationLimit(32);
    return 0;
}
