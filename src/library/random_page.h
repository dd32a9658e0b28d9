#pragma once
// The random page of the "Случайная" buttons and of the start.
#include <QString>

namespace library {

class Catalogue;

struct RandomPageChoice {
    enum Kind {
        Page,    // open file (empty when the page's file name is unusable: the blank page)
        OwnNode, // landed on "Мои раскраски": nothing opens, the canvas keeps its page
        Blank,   // no node could be chosen: open the blank page, index left unchanged
    };
    Kind kind = Blank;
    int index = 0;        // the new AppState.CurrentPageIndex (the old one for Blank)
    QString caption;      // of the chosen node, the name of its page-statistics entry
    QString file;         // for Page
    bool noNodes = false; // the catalogue is empty: the "no pages found" labels should show
};

class RandomPage {
public:
    // Chooses uniformly among the nodes that are not packs and not the current index, with the
    // program's random source reseeded from the clock. A catalogue without such a node (empty,
    // or only the current node) gives Blank instead of drawing for ever.
    static RandomPageChoice choose(const Catalogue& catalogue, int currentIndex,
                                   const QString& myPagesFolder, const QString& unpackFolder);
};

} // namespace library
