#pragma once
// The bounded history of 21 page states behind "Назад" and "Вперед". Slots are used as a ring:
// a new state goes one slot on, wrapping from 20 to 0 over the oldest state once all 21 are
// held. "Назад" steps back to the oldest state held and no further; "Вперед" re-shows only the
// states that "Назад" left, and a new state drops them. Each state is kept LZ4-compressed: a
// coloured page is mostly long runs, so 21 states of a 4K page fit in a few megabytes instead
// of 700.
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
    QImage slotImage(int slot) const;           // the state held in a slot, or a null image
    qsizetype memoryUsed() const;               // bytes held by all slots
    int statesBack() const { return m_back; }   // how many times "Назад" can step
    int statesAhead() const { return m_ahead; } // how many times "Вперед" can step

    // A new state: the page over the drawing area's size (area pixels outside the page are
    // white), one slot on from the position, or at the position while the history is empty.
    void RecordStep(const QImage& page, QSize areaSize);
    // A page loaded without a reset is a step of its own, so "Назад" gives the page before.
    void RecordLoadedPage(const QImage& page) { RecordStep(page, page.size()); }
    // Empties every slot and returns to position 0.
    void ResetHistory();
    // Copies the slot's whole area into the page at the same coordinates (clipped to the page).
    // An empty slot changes nothing. Returns whether the page changed.
    bool ShowSlot(int slot, QImage& page) const;
    // One state back, if one is held; shows it.
    bool StepBack(QImage& page);
    // One state forward, if "Назад" left one; shows it.
    bool StepForward(QImage& page);

private:
    struct Slot {
        QSize size;
        QByteArray data; // LZ4 block of the raw Format_RGB32 rows
    };
    void store(int slot, const QImage& image);
    static int next(int slot) { return slot == SlotCount - 1 ? 0 : slot + 1; }
    static int previous(int slot) { return slot == 0 ? SlotCount - 1 : slot - 1; }

    std::array<Slot, SlotCount> m_slots;
    int m_position = 0;
    int m_back = 0;  // states held behind the position
    int m_ahead = 0; // states held ahead of it, left by "Назад"
};

} // namespace canvas
