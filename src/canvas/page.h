#pragma once
// The page being coloured (PageBitmap), its history ring and the one-press operations on it.
// Works on the shared AppState and never touches a widget: the main window repaints, plays the
// chimes and sequences the other subsystems around these calls.
#include "canvas/history_ring.h"
#include "core/app_state.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace canvas {

class Page {
public:
    explicit Page(core::AppState& state)
        : m_state(state) {}

    const QImage& PageBitmap() const { return m_bitmap; }
    // Puts a picture on the page as if drawn there (tests and tools build pages this way).
    void setPageBitmap(QImage bitmap);
    HistoryRing& history() { return m_history; }
    const HistoryRing& history() const { return m_history; }

    // Loads a picture file as the page at the drawing area's size and records it as a new
    // history state. Throws core::Error (page and history untouched) when the file does not
    // decode. The caller repaints and plays "S1".
    void LoadKartinka(const QString& path, QSize areaSize);

    // The fill tool at (x, y). `texture` is image CurrentTexture - 1 of the texture list, or null
    // when no texture is chosen; a texture (or CurrentTexture > 0) forces the special kind. The
    // special kind paints everything up to pure black; the ordinary kind paints the area of the
    // clicked colour unless it is pure black. Multicolour mode first draws a new colour
    // 0..64999 into CurrentColour. Returns whether a region was painted; the caller repaints and
    // plays "S3" after every call, as the tool always chimes.
    bool FillAt(int x, int y, const QImage* texture);

    // Prints `stamp` (already picked from the chosen set by the caller; null when no set is
    // chosen) turned by a random whole angle 0..359 with its top-left corner at (x-20, y-70).
    // Pixels equal to the stamp's pixel (1, 1) are left out. Returns whether anything was drawn.
    bool PlaceStamp(int x, int y, const QImage& stamp);

    // "Повернуть": an exact half turn of the page; two presses give the page back.
    void RotatePage();

    // The history over PageBitmap. A release records the page as a new state unless nothing
    // changed it since the state on show was recorded or shown: a click that paints nothing
    // would otherwise cost the child a "Назад" that shows no change. Returns whether it recorded.
    bool RecordStep(QSize areaSize);
    // Starts a fresh history whose first state is the page on show.
    void ResetHistory();
    bool StepBack() { return settled(m_history.StepBack(m_bitmap)); }
    bool StepForward() { return settled(m_history.StepForward(m_bitmap)); }

private:
    // Every operation that paints on the page says so; the history then records it.
    void changed() { m_changed = true; }
    bool settled(bool shown) {
        if (shown)
            m_changed = false;
        return shown;
    }

    core::AppState& m_state;
    QImage m_bitmap;
    HistoryRing m_history;
    bool m_changed = false;
};

} // namespace canvas
