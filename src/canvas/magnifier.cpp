/*
 * Builds the lens picture afresh on each call: the columns to sample are worked out once, each
 * lens row then copies from one page row through them, and the frame goes on last, over the
 * outermost samples.
 */
#include "canvas/magnifier.h"

#include <array>

namespace canvas {

QImage Magnifier::UpdateMagnifier(const QImage& page, int x, int y) {
    QImage lens(LensSize, LensSize, QImage::Format_RGB32);
    const QImage source =
        page.format() == QImage::Format_RGB32 ? page : page.convertToFormat(QImage::Format_RGB32);
    const QRect square = sourceRect(x, y);
    constexpr quint32 White = 0xFFFFFFFFu;

    // Lens pixel i samples the square at the centre of its cell; -1 marks a point off the page.
    std::array<int, LensSize> columns{};
    for (int i = 0; i < LensSize; ++i) {
        // With 99 page pixels over 200 lens pixels the offsets run from 0 (99 / 400) to 98 (399 *
        // 99 / 400), so the sample never leaves the square; i = 99 and i = 100 both give 49, the
        // pointer's own column.
        const int sx = square.left() + (2 * i + 1) * SourceSize / (2 * LensSize);
        columns[size_t(i)] = sx >= 0 && sx < source.width() ? sx : -1;
    }
    for (int j = 0; j < LensSize; ++j) {
        auto* out = reinterpret_cast<quint32*>(lens.scanLine(j));
        const int sy = square.top() + (2 * j + 1) * SourceSize / (2 * LensSize);
        // Checked before constScanLine(), which needs a row inside the image. A null page has
        // height 0, so its whole lens is white inside the frame.
        if (sy < 0 || sy >= source.height()) {
            std::fill(out, out + LensSize, White);
            continue;
        }
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(sy));
        for (int i = 0; i < LensSize; ++i)
            out[i] = columns[size_t(i)] >= 0 ? in[columns[size_t(i)]] : White;
    }

    // 1-pixel black frame along the outermost rows and columns.
    constexpr quint32 Black = 0xFF000000u;
    auto* top = reinterpret_cast<quint32*>(lens.scanLine(0));
    auto* bottom = reinterpret_cast<quint32*>(lens.scanLine(LensSize - 1));
    std::fill(top, top + LensSize, Black);
    std::fill(bottom, bottom + LensSize, Black);
    for (int j = 0; j < LensSize; ++j) {
        auto* row = reinterpret_cast<quint32*>(lens.scanLine(j));
        row[0] = Black;
        row[LensSize - 1] = Black;
    }
    return lens;
}

} // namespace canvas
