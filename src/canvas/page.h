#pragma once
// The page being coloured (PageBitmap) and its history. The tools paint on it through paint(),
// so the page knows when it changed; it never touches the shared state or a widget.
#include "canvas/history_ring.h"
#include "canvas/outline_mask.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace canvas {

class Page {
public:
    const QImage& PageBitmap() const { return m_bitmap; }
    // Puts a picture on the page as if drawn there (tests and tools build pages this way).
    void setPageBitmap(QImage bitmap);
    // Runs a painting step on the bitmap; it returns the pixels it painted, which mark the page
    // changed unless empty. Returns them.
    QRect paint(const std::function<QRect(QImage&)>& step);

    // The page's own outline, for the tools that paint under it: null when `keep` is off, or
    // the page has no outline that fits it.
    const OutlineMask* keptOutline(bool keep) const {
        return keep && m_outline && !m_outline->empty() && m_outline->size() == m_bitmap.size()
                   ? m_outline.get()
                   : nullptr;
    }

    HistoryRing& history() { return m_history; }
    const HistoryRing& history() const { return m_history; }

    // Loads a picture file as the page at the drawing area's size and records it as a new
    // history state; its pure black becomes its outline. Throws core::Error (page and history
    // untouched) when the file does not decode. The caller repaints and plays "S1".
    void LoadKartinka(const QString& path, QSize areaSize);
    // The same for a page already made (a kept page of the album), taken as it is.
    void LoadPage(QImage page);
    // "Очистить" with the clean page (or a white sheet) to show: the page before is kept as a
    // state, so "Назад" brings the colouring back and "Вперед" clears again. Clears in a row
    // share one state: while the last Clear's page is on show unchanged, the next one replaces
    // it, so a double click costs one of the 21 states and one "Назад".
    void ClearPage(QImage page, QSize areaSize);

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

    // The hash of every tile of the page (HistoryRing::tileHashes): the history's own when the
    // page is the state on show, so nothing is read again.
    std::vector<quint64> tileHashes() const;

private:
    bool settled(bool shown) {
        if (shown) {
            m_changed = false;
            m_outline = m_stateOutlines[size_t(m_history.position())];
            matchesStateOnShow();
        }
        return shown;
    }
    // The page just became a new page: its outline is its pure black.
    void takeOutline();
    // The state on show was just recorded: it keeps the outline the page has now.
    void noteOutlineOfState();
    // The bitmap is the state on show, pixel for pixel, when of its size.
    void matchesStateOnShow();

    // What paint() changed since the bitmap last was the state on show: a record reads only
    // those tiles. Valid while the history's version is the one noted.
    QRect m_touched;
    bool m_touchedValid = false;
    quint64 m_touchedVersion = 0;

    QImage m_bitmap;
    HistoryRing m_history;
    bool m_changed = false; // painted since the state on show was recorded or shown
    // The outline of the page on show, and of each state of the history (states of another page
    // have that page's outline; a turned page has its turned one). Shared, not copied.
    std::shared_ptr<const OutlineMask> m_outline;
    std::array<std::shared_ptr<const OutlineMask>, HistoryRing::SlotCount> m_stateOutlines;
    quint64 m_clearedVersion = 0; // the history's version when the last Clear's page was recorded
};

} // namespace canvas
