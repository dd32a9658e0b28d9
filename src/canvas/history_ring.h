#pragma once
// The fixed ring of 21 page states behind "Назад" and "Вперед". Recording moves forward and
// wraps from slot 20 to slot 0, overwriting the oldest state; stepping never wraps. A slot holds
// a state only when it is not empty. Each state is kept LZ4-compressed: a coloured page is
// mostly long runs, so 21 states of a 4K page fit in a few megabytes instead of 700.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <array>

namespace canvas {

class HistoryRing {
public:
    static constexpr int SlotCount = 21;

    int position() const { return m_position; }
    bool isEmpty(int slot) const;
    QSize slotSize(int slot) const;
    QImage slotImage(int slot) const; // the state held in a slot, or a null image
    qsizetype memoryUsed() const;     // bytes held by all slots

    // Moves one slot on (20 wraps to 0) and stores the page over the drawing area's size there:
    // pixels of the area outside the page are white.
    void RecordStep(const QImage& page, QSize areaSize);
    // Replaces the slot at the position by a copy of the whole page; the position stays.
    void RecordLoadedPage(const QImage& page);
    // Empties every slot and returns to position 0.
    void ResetHistory();
    // Copies the slot's whole area into the page at the same coordinates (clipped to the page).
    // An empty slot changes nothing. Returns whether the page changed.
    bool ShowSlot(int slot, QImage& page) const;
    // One slot back; below 0 the position stays 0 and nothing is shown.
    bool StepBack(QImage& page);
    // One slot forward unless the position is 20 or the next slot is empty.
    bool StepForward(QImage& page);

private:
    struct Slot {
        QSize size;
        QByteArray data; // LZ4 block of the raw Format_RGB32 rows
    };
    void store(int slot, const QImage& image);

    std::array<Slot, SlotCount> m_slots;
    int m_position = 0;
};

} // namespace canvas
