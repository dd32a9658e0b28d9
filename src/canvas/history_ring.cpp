#include "canvas/history_ring.h"

#include "canvas/raster_buffer.h"

#include <algorithm>
#include <cstring>
#include <lz4.h>
#include <memory>

namespace canvas {

namespace {

// Format_RGB32 with rows packed end to end, so the image is one block for LZ4.
QImage asRgb32(const QImage& image) {
    if (image.format() != QImage::Format_RGB32)
        return image.convertToFormat(QImage::Format_RGB32);
    return image.bytesPerLine() == qsizetype(image.width()) * 4 ? image : image.copy();
}

// Copies the overlap of `from` onto `to`, both Format_RGB32, top-left corners together.
void copyOverlap(const QImage& from, QImage& to) {
    const int w = std::min(from.width(), to.width());
    const int h = std::min(from.height(), to.height());
    for (int y = 0; y < h; ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), size_t(w) * 4);
}

} // namespace

bool HistoryRing::isEmpty(int slot) const {
    return slot < 0 || slot >= SlotCount || m_slots[slot].size.isEmpty();
}

QSize HistoryRing::slotSize(int slot) const {
    return isEmpty(slot) ? QSize() : m_slots[slot].size;
}

qsizetype HistoryRing::memoryUsed() const {
    qsizetype total = 0;
    for (const Slot& s : m_slots)
        total += s.data.capacity();
    return total;
}

void HistoryRing::store(int slot, const QImage& image) {
    Slot& s = m_slots[slot];
    if (image.isNull() || qint64(image.width()) * image.height() * 4 > LZ4_MAX_INPUT_SIZE) {
        s = Slot{};
        return;
    }
    const int rawSize = image.width() * image.height() * 4;
    const int bound = LZ4_compressBound(rawSize);
    const RasterBytes scratch = allocateRasterBytes(size_t(bound));
    if (!scratch) {
        s = Slot{};
        return;
    }
    const int packed = LZ4_compress_default(reinterpret_cast<const char*>(image.constBits()),
                                            scratch.get(), rawSize, bound);
    s.size = image.size();
    s.data = QByteArray(scratch.get(), packed);
}

QImage HistoryRing::slotImage(int slot) const {
    if (isEmpty(slot))
        return {};
    const Slot& s = m_slots[slot];
    QImage image = allocateImage(s.size);
    const int rawSize = s.size.width() * s.size.height() * 4;
    LZ4_decompress_safe(s.data.constData(), reinterpret_cast<char*>(image.bits()),
                        int(s.data.size()), rawSize);
    return image;
}

void HistoryRing::RecordStep(const QImage& page, QSize areaSize) {
    if (!isEmpty(m_position)) {
        // The states ahead can no longer be reached: free them before moving on.
        for (int i = 0, slot = next(m_position); i < m_ahead; ++i, slot = next(slot))
            m_slots[slot] = Slot{};
        m_ahead = 0;
        m_position = next(m_position);
        m_back = std::min(m_back + 1, SlotCount - 1);
    }
    const QImage source = asRgb32(page);
    if (source.size() == areaSize) {
        store(m_position, source);
        return;
    }
    QImage area = allocateImage(areaSize);
    area.fill(Qt::white);
    copyOverlap(source, area);
    store(m_position, area);
}

void HistoryRing::ResetHistory() {
    for (Slot& s : m_slots)
        s = Slot{};
    m_position = 0;
    m_back = 0;
    m_ahead = 0;
}

bool HistoryRing::ShowSlot(int slot, QImage& page) const {
    if (isEmpty(slot) || page.isNull())
        return false;
    if (page.format() != QImage::Format_RGB32)
        page.convertTo(QImage::Format_RGB32);
    const Slot& s = m_slots[slot];
    if (s.size == page.size()) {
        // The usual case: straight into the page, no intermediate copy.
        LZ4_decompress_safe(s.data.constData(), reinterpret_cast<char*>(page.bits()),
                            int(s.data.size()), s.size.width() * s.size.height() * 4);
        return true;
    }
    copyOverlap(slotImage(slot), page);
    return true;
}

bool HistoryRing::StepBack(QImage& page) {
    if (m_back == 0)
        return false;
    m_position = previous(m_position);
    --m_back;
    ++m_ahead;
    return ShowSlot(m_position, page);
}

bool HistoryRing::StepForward(QImage& page) {
    if (m_ahead == 0)
        return false;
    m_position = next(m_position);
    --m_ahead;
    ++m_back;
    return ShowSlot(m_position, page);
}

} // namespace canvas
