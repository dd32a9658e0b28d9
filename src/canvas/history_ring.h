#pragma once
// The bounded history of 21 page states behind "Назад" and "Вперед". Slots are used as a ring:
// a new state goes one slot on, wrapping from 20 to 0 over the oldest state once all 21 are
// held. "Назад" steps back to the oldest state held and no further; "Вперед" re-shows only the
// states that "Назад" left, and a new state drops them.
//
// A state is a grid of 64 x 64 tiles, each LZ4-compressed (or kept as one colour). A stroke
// changes a few tiles, so a new state shares every other tile with the state it was recorded
// after: each state costs only the tiles it changed. Tiles are compared by a 64-bit hash of
// their pixels, so recording reads the page once and compresses only what changed. The ring is
// bounded in bytes as well: past the budget the oldest states are dropped, never the one on show.
#include <QImage>
#include <QRect>
#include <QSize>
#include <array>
#include <memory>
#include <vector>

namespace canvas {

class HistoryRing {
public:
    static constexpr int SlotCount = 21;
    static constexpr int TileSize = 64;
    static constexpr qsizetype DefaultByteBudget = qsizetype(64) << 20;

    explicit HistoryRing(qsizetype byteBudget = DefaultByteBudget);
    HistoryRing(const HistoryRing&) = delete;
    HistoryRing& operator=(const HistoryRing&) = delete;
    HistoryRing(HistoryRing&&) = default;
    HistoryRing& operator=(HistoryRing&&) = default;
    ~HistoryRing();

    int position() const { return m_position; }
    bool isEmpty(int slot) const;
    QSize slotSize(int slot) const;
    QImage slotImage(int slot) const; // the state held in a slot, or a null image
    qsizetype memoryUsed() const;     // bytes held by all slots, shared tiles once
    qsizetype byteBudget() const { return m_budget; }
    int statesBack() const { return m_back; }   // how many times "Назад" can step
    int statesAhead() const { return m_ahead; } // how many times "Вперед" can step
    // Changes whenever a state is recorded, the history reset or a step taken: a caller keeping
    // track of what it painted since the state on show knows its record is still about it.
    quint64 version() const { return m_version; }

    // A new state: the page over the drawing area's size (area pixels outside the page are
    // white), one slot on from the position, or at the position while the history is empty.
    // With `changedOnly`, the caller vouches that the page is the state on show (same size)
    // changed only inside that rectangle: the tiles outside it are taken over unread.
    void RecordStep(const QImage& page, QSize areaSize, const QRect* changedOnly = nullptr);
    // A page loaded without a reset is a step of its own, so "Назад" gives the page before.
    void RecordLoadedPage(const QImage& page) { RecordStep(page, page.size()); }
    // The state on show becomes the page, at the page's size: a page put in the place of one
    // that has just been loaded (Clears in a row). The position stays and the states ahead are
    // dropped, as a new state drops them; with no state on show it is a new one.
    void ReplaceStep(const QImage& page);
    // Empties every slot and returns to position 0.
    void ResetHistory();
    // Copies the slot's whole area into the page at the same coordinates (clipped to the page).
    // An empty slot changes nothing. Returns whether the page changed.
    bool ShowSlot(int slot, QImage& page) const;
    // One state back, if one is held; shows it.
    bool StepBack(QImage& page);
    // One state forward, if "Назад" left one; shows it.
    bool StepForward(QImage& page);

    // The hash of every tile of the state in a slot, row by row (empty for an empty slot), and the
    // same hashes computed for a page (Format_RGB32): what changed between two states is where
    // their hashes differ, without reading a pixel of either.
    std::vector<quint64> tileHashes(int slot) const;
    static std::vector<quint64> tileHashes(const QImage& page);

    struct Tile;

private:
    struct State {
        QSize size;
        std::vector<std::shared_ptr<const Tile>> tiles; // row by row, TileSize squares
    };
    void store(int slot, const QImage& image, const State* neighbour, const QRect* changedOnly);
    void keepWithinBudget();
    void dropAhead();
    static int next(int slot) { return slot == SlotCount - 1 ? 0 : slot + 1; }
    static int previous(int slot) { return slot == 0 ? SlotCount - 1 : slot - 1; }

    std::shared_ptr<qsizetype> m_tileBytes; // bytes of all live tiles, kept by the tiles
    qsizetype m_budget;
    std::array<State, SlotCount> m_slots;
    int m_position = 0;
    int m_back = 0;  // states held behind the position
    int m_ahead = 0; // states held ahead of it, left by "Назад"
    quint64 m_version = 0;
};

} // namespace canvas
