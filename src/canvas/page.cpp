#include "canvas/page.h"

#include "canvas/page_loader.h"
#include "canvas/rotate_bitmap.h"

namespace canvas {

void Page::setPageBitmap(QImage bitmap) {
    m_bitmap = std::move(bitmap);
    m_changed = true;
    m_touchedValid = false;
}

void Page::matchesStateOnShow() {
    m_touched = QRect();
    m_touchedValid = m_history.slotSize(m_history.position()) == m_bitmap.size();
    m_touchedVersion = m_history.version();
}

QRect Page::paint(const std::function<QRect(QImage&)>& step) {
    if (m_bitmap.isNull())
        return {};
    if (m_bitmap.format() != QImage::Format_RGB32)
        m_bitmap.convertTo(QImage::Format_RGB32);
    const QRect painted = step(m_bitmap);
    if (!painted.isEmpty()) {
        m_changed = true;
        m_touched |= painted;
    }
    return painted;
}

void Page::LoadKartinka(const QString& path, QSize areaSize) {
    LoadPage(PageLoader::load(path, areaSize)); // throws before anything changes
}

void Page::takeOutline() {
    m_outline = std::make_shared<const OutlineMask>(OutlineMask::of(m_bitmap));
}

void Page::noteOutlineOfState() {
    // A state the ring has dropped (past its byte budget) lets its outline go too.
    for (int slot = 0; slot < HistoryRing::SlotCount; ++slot)
        if (m_history.isEmpty(slot))
            m_stateOutlines[size_t(slot)].reset();
    m_stateOutlines[size_t(m_history.position())] = m_outline;
}

void Page::LoadPage(QImage page) {
    m_bitmap = std::move(page);
    takeOutline();
    m_history.RecordLoadedPage(m_bitmap);
    noteOutlineOfState();
    m_changed = false;
    matchesStateOnShow();
}

void Page::ClearPage(QImage page, QSize areaSize) {
    RecordStep(areaSize); // the colouring, unless it is the state on show already
    const bool again =
        m_clearedVersion == m_history.version() && !m_history.isEmpty(m_history.position());
    if (!again && page == m_bitmap)
        return; // the page is clean already: no state that "Назад" would show unchanged
    m_bitmap = std::move(page);
    takeOutline();
    if (again)
        m_history.ReplaceStep(m_bitmap);
    else
        m_history.RecordLoadedPage(m_bitmap);
    noteOutlineOfState();
    m_clearedVersion = m_history.version();
    m_changed = false;
    matchesStateOnShow();
}

void Page::RotatePage() {
    // An exact half turn; turning by -180 through the general rotation would shift the page by a
    // pixel and lose its top row and left column at every press.
    RotateBitmap(m_bitmap, qRgb(255, 255, 255), 180);
    if (m_outline)
        m_outline = std::make_shared<const OutlineMask>(m_outline->halfTurned());
    m_changed = true;
    m_touchedValid = false;
}

bool Page::RecordStep(QSize areaSize) {
    if (!m_changed && !m_history.isEmpty(m_history.position()))
        return false;
    const bool known =
        m_touchedValid && m_touchedVersion == m_history.version() && m_bitmap.size() == areaSize;
    m_history.RecordStep(m_bitmap, areaSize, known ? &m_touched : nullptr);
    noteOutlineOfState();
    m_changed = false;
    matchesStateOnShow();
    return true;
}

std::vector<quint64> Page::tileHashes() const {
    const int slot = m_history.position();
    if (!m_changed && m_history.slotSize(slot) == m_bitmap.size())
        return m_history.tileHashes(slot);
    return HistoryRing::tileHashes(m_bitmap);
}

void Page::ResetHistory() {
    m_history.ResetHistory();
    if (!m_bitmap.isNull())
        m_history.RecordLoadedPage(m_bitmap);
    noteOutlineOfState();
    m_changed = false;
    matchesStateOnShow();
}

} // namespace canvas
