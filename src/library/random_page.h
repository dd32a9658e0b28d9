#pragma once
// The random page of the "Случайная" buttons and of the start.
#include <QString>
#include <vector>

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
    bool noPages = false; // the catalogue holds no page: the "no pages found" labels should show
};

class RandomPage {
public:
    enum class Draw {
        AnyNode, // the "Случайная" buttons: a page or the "Мои раскраски" node
        PagesOnly // the start: there is no page on the canvas yet, so it must open one
    };

    // Chooses uniformly among the nodes that qualify and are neither the current index nor
    // among `refused` (pages drawn before that would not open), with the program's random source
    // reseeded from the clock; packs and the album never qualify. A catalogue without such a
    // node gives Blank instead of drawing for ever.
    static RandomPageChoice choose(const Catalogue& catalogue, int currentIndex,
                                   const QString& myPagesFolder, const QString& unpackFolder,
                                   Draw draw = Draw::AnyNode, const std::vector<int>& refused = {});
};

} // namespace library
