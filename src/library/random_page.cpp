#include "library/random_page.h"

#include "core/random_source.h"
#include "library/catalogue.h"

#include <algorithm>
#include <vector>

namespace library {

RandomPageChoice RandomPage::choose(const Catalogue& catalogue, int currentIndex,
                                    const QString& myPagesFolder, const QString& unpackFolder,
                                    Draw draw, const std::vector<int>& refused) {
    RandomPageChoice choice;
    choice.index = currentIndex;
    choice.noPages = true;
    for (int i = 0; i < catalogue.size() && choice.noPages; ++i)
        choice.noPages = !catalogue.isPageNode(i);

    // Drawing again until the node is neither a pack nor the current one is the same as drawing
    // once among the nodes that qualify; doing that directly cannot loop when none does.
    std::vector<int> candidates;
    // The album keeps pages already coloured; a random page is a fresh one.
    for (int i = 0; i < catalogue.size(); ++i)
        if (i != currentIndex && !catalogue.inAlbum(i) &&
            std::find(refused.begin(), refused.end(), i) == refused.end() &&
            (draw == Draw::AnyNode ? catalogue.node(i).image != PackImage
                                   : catalogue.isPageNode(i)))
            candidates.push_back(i);
    if (candidates.empty())
        return choice;

    core::RandomSource& random = core::RandomSource::instance();
    random.reseedFromClock();
    const int i = candidates[std::size_t(random.below(int(candidates.size())))];
    choice.index = i;
    choice.caption = catalogue.node(i).caption;
    if (catalogue.node(i).parent < 0) {
        choice.kind = RandomPageChoice::OwnNode;
    } else {
        choice.kind = RandomPageChoice::Page;
        choice.file = catalogue.pageFile(i, myPagesFolder, unpackFolder);
    }
    return choice;
}

} // namespace library
