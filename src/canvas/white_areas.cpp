#include "canvas/white_areas.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace canvas {

namespace {
constexpr quint32 PaperWhite = 0xFFFFFFFF; // opaque pure white, as a loaded page's paper
} // namespace

int fingertipOnPage(double screenPixelsPerPagePixel) {
    if (!(screenPixelsPerPagePixel > 0) || !std::isfinite(screenPixelsPerPagePixel))
        screenPixelsPerPagePixel = 1;
    return std::clamp(int(std::ceil(FingertipOnScreen / screenPixelsPerPagePixel)), 1, 1 << 15);
}

qint64 WhiteAreas::fingertipArea(int fingertip) {
    const double radius = std::max(fingertip, 1) / 2.0;
    return qint64(std::ceil(std::numbers::pi * radius * radius));
}

int WhiteAreas::wideSide(int fingertip) {
    return std::max(fingertip / 4, 1);
}

void WhiteAreas::markWide(const QImage& page, int side) {
    const int w = page.width(), h = page.height();
    m_words = (w + 63) / 64;
    m_wide.assign(size_t(h) * size_t(m_words), 0);
    m_up.assign(size_t(w), 0);
    int* up = m_up.data();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(page.constScanLine(y));
        // Two plain loops the compiler vectorises: the column heights, then the runs of columns
        // tall enough, where a run as long as the side ends a square.
        for (int x = 0; x < w; ++x)
            up[x] = row[x] == PaperWhite ? up[x] + 1 : 0;
        std::uint64_t* wide = &m_wide[index(y, 0)];
        for (int x = 0, run = 0; x < w; ++x) {
            run = up[x] >= side ? run + 1 : 0;
            if (run >= side)
                wide[x / 64] |= std::uint64_t(1) << (x % 64);
        }
    }
}

bool WhiteAreas::anyLeft(const QImage& input, int fingertip) {
    if (input.isNull())
        return false;
    const QImage page = input.format() == QImage::Format_RGB32
                            ? input
                            : input.convertToFormat(QImage::Format_RGB32);
    const int w = page.width(), h = page.height();
    const qint64 enough = fingertipArea(fingertip);
    markWide(page, wideSide(fingertip));

    // The ground: every white pixel the page's edge reaches.
    m_ground.start(page, BitFlood::Test::Equal, PaperWhite);
    m_ground.seedRow(0, 0, w - 1);
    m_ground.seedRow(h - 1, 0, w - 1);
    for (int y = 1; y + 1 < h; ++y) {
        m_ground.seedRow(y, 0, 0);
        m_ground.seedRow(y, w - 1, w - 1);
    }
    m_ground.run();

    // Each closed area with a wide place is flooded once, from the first such place met; its
    // other wide places are struck off with it.
    for (int y = 0; y < h; ++y) {
        const bool ground = m_ground.rowRead(y);
        for (int i = 0; i < m_words; ++i) {
            std::uint64_t& wide = m_wide[index(y, i)];
            if (wide && ground)
                wide &= ~m_ground.flooded(y, i);
            while (wide) {
                const int x = i * 64 + std::countr_zero(wide);
                m_area.start(page, BitFlood::Test::Equal, PaperWhite);
                m_area.seedRow(y, x, x);
                m_area.run();
                qint64 count = 0;
                for (int r = 0; r < h; ++r) {
                    if (!m_area.rowRead(r))
                        continue;
                    for (int j = 0; j < m_words; ++j) {
                        const std::uint64_t flooded = m_area.flooded(r, j);
                        count += std::popcount(flooded);
                        m_wide[index(r, j)] &= ~flooded;
                    }
                    if (count > enough)
                        return true;
                }
            }
        }
    }
    return false;
}

} // namespace canvas
