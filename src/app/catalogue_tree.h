#pragma once
// The catalogue as the tree TreeView1 shows it: one item a node, found by the node's absolute
// index, the album's branch "Мой альбом" last and made again whenever the album changes, with a
// film button beside each of its pages that has a film. The catalogue itself is a library class.
#include "library/catalogue_visit.h"

#include <QObject>
#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace core {
struct Folders;
}

namespace library {
class Catalogue;
}

namespace app {

class CatalogueTree : public QObject {
    Q_OBJECT
public:
    CatalogueTree(QTreeWidget* tree, library::Catalogue& catalogue, const core::Folders& folders);

    // Every node again; the album's branch is made again after it (syncAlbum), last, so no
    // other node moves.
    void rebuild();
    // A node that just joined the catalogue: an own picture goes in before the album, whose
    // nodes move on by one.
    void addItem(int index);
    QTreeWidgetItem* item(int index) const;
    int size() const { return int(m_items.size()); }
    // The node chosen in the tree, or -1.
    int selected() const;
    void select(int index);

    // "Мой альбом" again from the album's folder: the album's nodes, none when it is off or
    // empty. The selection survives it when it is an album page.
    std::vector<int> syncAlbum(bool albumOn);
    // An album page whose picture does not decode is left out of the album.
    void dropAlbumPage(int index);

    // What the child looks at while the catalogue is open, and what leaving it opens.
    library::CatalogueVisit& visit() { return m_visit; }

    // An album page's film button was pressed (the node it has now).
    std::function<void(int node)> showFilm;

private:
    void addFilmButtons();

    QTreeWidget* m_tree;
    library::Catalogue& m_catalogue;
    const core::Folders& m_folders;
    std::vector<QTreeWidgetItem*> m_items; // by absolute index
    library::CatalogueVisit m_visit;
};

} // namespace app
