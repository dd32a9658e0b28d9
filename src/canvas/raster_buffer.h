#pragma once
// Large pixel buffers on transparent huge pages where the system offers them (Debian's default
// is "madvise"): first-touching a fresh 4K page buffer otherwise costs one fault per 4 KB, which
// on some machines takes longer than the raster work itself.
#include <QImage>
#include <QSize>
#include <cstdlib>
#include <memory>

namespace canvas {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using RasterBytes = std::unique_ptr<char, FreeDeleter>;

// Uninitialised bytes; null when the allocation fails.
RasterBytes allocateRasterBytes(size_t bytes);

// An uninitialised image (as QImage(size, format) gives); small ones come from Qt directly.
QImage allocateImage(QSize size, QImage::Format format = QImage::Format_RGB32);

} // namespace canvas
