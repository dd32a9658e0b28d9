#pragma once
// The page catalogue without its widget: the nodes in display order, which the main window
// mirrors in its tree. A node's position in that order is its absolute index, the page index the
// rest of the program keeps.
#include <QString>
#include <vector>

namespace library {

// Image indexes of the tree's icons; they also tell the node kinds apart.
enum NodeImage { OwnPagesImage = 0, PackImage = 1, PageImage = 2 };

struct CatalogueNode {
    QString caption;
    int image = OwnPagesImage;
    int parent = -1;   // absolute index of the parent; -1 for a top-level node
    QString file = {}; // album pages: the file in the album folder
    QString key = {};  // album pages: the page they were coloured from (pageKey of that page)
};

class Catalogue {
public:
    int size() const { return int(m_nodes.size()); }
    bool isEmpty() const { return m_nodes.empty(); }
    const CatalogueNode& node(int index) const { return m_nodes.at(std::size_t(index)); }
    const std::vector<CatalogueNode>& nodes() const { return m_nodes; }
    void clear();

    // Building, always at the end of the display order: a pack and its pages are added one after
    // the other, then the own-pictures node and its children.
    int addPack(const QString& caption);
    void setCaption(int index, const QString& caption);
    int addPage(int parent, const QString& caption);
    int addOwnPagesNode();

    // The own-pictures node ("Мои раскраски"), or -1 before it is added.
    int ownPagesNode() const { return m_ownPages; }

    // Adds an own picture as the last child of the own-pictures node; returns its index.
    int addOwnPicture(const QString& fileName);

    // The node of an own picture of that file name (its caption, compared exactly, as the file
    // system does), or -1: opening the same picture again reuses it.
    int ownPictureNode(const QString& fileName) const;

    // Adds the entries of folder whose extension is exactly ".png", ".jpg", ".jpeg" or ".bmp"
    // (case included), sorted by name.
    void addOwnPictures(const QString& folder);
    static bool isOwnPictureName(const QString& fileName);

    bool isPageNode(int index) const;

    // The album ("Мой альбом"): always the last top-level node, after "Мои раскраски", so it moves
    // no other node's index. Own pictures added later go in before it.
    int addAlbumNode();
    int albumNode() const { return m_album; }
    // Replaces the album's children (newest first); returns nothing: their indexes follow the
    // album node.
    void setAlbumPages(const std::vector<CatalogueNode>& pages);
    void removeAlbum();
    bool inAlbum(int index) const { return m_album >= 0 && index >= m_album; }
    int albumPageNode(const QString& file) const;

    // What makes a page the same page across runs: "pak:" pack file "/" page caption, "own:"
    // file name, or an album page's stored key. Empty for a node that is not a page.
    QString pageKey(int index) const;
    // The page node outside the album with that key, or -1.
    int nodeOfKey(const QString& key) const;

    // Where each node of before is in after (-1 where it is gone), for a catalogue built again
    // (a pack added): pages follow their keys, album pages their files, top-level nodes their
    // captions without the page count.
    static std::vector<int> moved(const Catalogue& before, const Catalogue& after);

    // The file a page node opens: the own-pictures folder + caption for a child of "Мои
    // раскраски", else the unpack folder + caption + ".bmp"; an album page's file in albumFolder.
    // Empty (the blank page) for a node that is not a page, or whose file name would reach
    // outside its folder.
    QString pageFile(int index, const QString& myPagesFolder, const QString& unpackFolder,
                     const QString& albumFolder = QString()) const;

private:
    QString identity(int index) const;
    int append(CatalogueNode node);
    int insert(int at, CatalogueNode node);

    std::vector<CatalogueNode> m_nodes;
    int m_ownPages = -1;
    int m_album = -1;
};

} // namespace library
