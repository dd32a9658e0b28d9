#pragma once
// What leaving the catalogue panel opens. Leaving reopens a page only when the child chose a
// different page while the panel showed; merely looking at the tree must not reload the page on
// the canvas from its file and throw the child's colouring away.
#include <QString>

namespace library {

class Catalogue;

class CatalogueVisit {
public:
    // The panel was shown; selectedIndex is the tree's selected node then (-1 for none).
    void begin(int selectedIndex);

    // The pointer is back on the canvas. Returns the absolute index of the page node to open, or
    // -1 to leave the canvas alone: a page is opened only if the selection is a page node (index
    // above 0, with a parent) that changed during this visit and is not the page on the canvas.
    int leave(const Catalogue& catalogue, int selectedIndex, int canvasPageIndex);

private:
    int m_selectedAtStart = -1;
    bool m_open = false;
};

} // namespace library
