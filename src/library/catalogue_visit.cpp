/*
 * Remembers the selection at begin() and compares it in leave(), which also ends the visit, so a
 * second leave() without a new begin() gives -1.
 */
#include "library/catalogue_visit.h"

#include "library/catalogue.h"

namespace library {

void CatalogueVisit::begin(int selectedIndex) {
    m_selectedAtStart = selectedIndex;
    m_open = true;
}

int CatalogueVisit::leave(const Catalogue& catalogue, int selectedIndex, int canvasPageIndex) {
    const bool wasOpen = m_open;
    m_open = false;
    // isPageNode() checks the range before node() is called, which would throw for an index past
    // the end.
    if (!wasOpen || selectedIndex <= 0 || selectedIndex == m_selectedAtStart ||
        selectedIndex == canvasPageIndex || !catalogue.isPageNode(selectedIndex) ||
        catalogue.node(selectedIndex).parent < 0)
        return -1;
    return selectedIndex;
}

} // namespace library
