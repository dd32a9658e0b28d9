#include "canvas/page.h"

#include "canvas/flood_fill.h"
#include "canvas/page_loader.h"
#include "canvas/rotate_bitmap.h"
#include "core/random_source.h"
#include "core/vocabulary.h"

#include <algorithm>

namespace canvas {

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb PureBlack = 0xFF000000;

// Unscaled copy with its top left at `at`, clipped to the target, skipping the transparent colour.
void drawTransparent(QImage& target, const QImage& bitmap, QPoint at, quint32 transparent) {
    const QRect area = QRect(at, bitmap.size()).intersected(target.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(bitmap.constScanLine(y - at.y()));
        auto* out = reinterpret_cast<quint32*>(target.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const quint32 p = in[x - at.x()];
            if (p != transparent)
                out[x] = p;
        }
    }
}

} // namespace

void Page::setPageBitmap(QImage bitmap) {
    m_bitmap = std::move(bitmap);
    changed();
}

void Page::LoadKartinka(const QString& path, QSize areaSize) {
    QImage loaded = PageLoader::load(path, areaSize); // throws before anything changes
    m_bitmap = std::move(loaded);
    m_history.RecordLoadedPage(m_bitmap);
    m_changed = false;
}

bool Page::RecordStep(QSize areaSize) {
    if (!m_changed && !m_history.isEmpty(m_history.position()))
        return false;
    m_history.RecordStep(m_bitmap, areaSize);
    m_changed = false;
    return true;
}

void Page::ResetHistory() {
    m_history.ResetHistory();
    if (!m_bitmap.isNull())
        m_history.RecordLoadedPage(m_bitmap);
    m_changed = false;
}

bool Page::FillAt(int x, int y, const QImage* texture) {
    auto& random = core::RandomSource::instance();
    random.reseedFromClock();
    if (m_state.isMulticolour())
        m_state.CurrentColour = core::TColor(random.below(65000)); // blue stays 0

    FillBrush brush{core::toQRgb(m_state.CurrentColour), nullptr};
    const bool hasTexture = texture && !texture->isNull();
    if (m_state.CurrentTexture > 0 || hasTexture) {
        m_state.ColourKind = core::colourkind::Special;
        if (hasTexture)
            brush.pattern = texture;
    }

    if (m_bitmap.isNull() || !m_bitmap.rect().contains(x, y))
        return false;
    bool painted = false;
    if (m_state.ColourKind == core::colourkind::Special) {
        painted = FloodFill::fill(m_bitmap, {x, y}, PureBlack, FloodFill::Style::Border, brush);
    } else if (m_state.ColourKind == core::colourkind::Ordinary) {
        const QRgb clicked = m_bitmap.pixel(x, y);
        // Outlines never take paint in this kind.
        if ((clicked & 0xFFFFFF) != 0)
            painted = FloodFill::fill(m_bitmap, {x, y}, clicked, FloodFill::Style::Surface, brush);
    }
    if (painted)
        changed();
    return painted;
}

bool Page::PlaceStamp(int x, int y, const QImage& stamp) {
    if (stamp.isNull() || m_bitmap.isNull())
        return false;
    QImage bitmap = stamp.convertToFormat(QImage::Format_RGB32);
    // Pixel (1, 1), not the corner, names the colour left out.
    const bool hasTransparent = bitmap.width() > 1 && bitmap.height() > 1;
    const quint32 transparent =
        hasTransparent ? reinterpret_cast<const quint32*>(bitmap.constScanLine(1))[1] : 0;

    auto& random = core::RandomSource::instance();
    random.reseedFromClock();
    RotateBitmap(bitmap, White, random.below(360));

    // Without a pixel (1, 1) nothing is left out: opaque RGB32 pixels are never 0.
    drawTransparent(m_bitmap, bitmap, {x - 20, y - 70}, transparent);
    changed();
    return true;
}

void Page::RotatePage() {
    // An exact half turn; turning by -180 through the general rotation would shift the page by a
    // pixel and lose its top row and left column at every press.
    RotateBitmap(m_bitmap, White, 180);
    changed();
}

} // namespace canvas
