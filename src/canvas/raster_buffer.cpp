/*
 * Allocates pixel memory, advising huge pages from 4 MB up, and wraps large buffers in a QImage
 * that frees them itself; other sizes and failed allocations fall back to Qt.
 */
#include "canvas/raster_buffer.h"

#include <sys/mman.h>

namespace canvas {

namespace {
constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t SmallLimit = size_t(4) << 20; // below this the faults do not matter
} // namespace

RasterBytes allocateRasterBytes(size_t bytes) {
    // malloc(0) may return null, which would read as a failure, so at least one byte is requested.
    if (bytes < SmallLimit)
        return RasterBytes(static_cast<char*>(std::malloc(bytes ? bytes : 1)));
    // Whole huge pages only: 5 MB becomes 6 MB.
    const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void* p = std::aligned_alloc(HugePage, rounded);
    if (p)
        madvise(p, rounded, MADV_HUGEPAGE); // a hint: without huge pages it is plain memory
    return RasterBytes(static_cast<char*>(p));
}

QImage allocateImage(QSize size, QImage::Format format) {
    if (size.isEmpty())
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows are padded to 32 bits: 3 pixels of 24 bits take 12 bytes.
    const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < qint64(SmallLimit) || bytesPerLine > INT_MAX || bytes > (qint64(1) << 31))
        return QImage(size, format);
    RasterBytes buffer = allocateRasterBytes(size_t(bytes));
    if (!buffer)
        return QImage(size, format);
    char* data = buffer.release();
    return QImage(
        reinterpret_cast<uchar*>(data), size.width(), size.height(), bytesPerLine, format,
        [](void* p) { std::free(p); }, data);
}

} // namespace canvas
