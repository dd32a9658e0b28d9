/*
 * Shows the catalogue as a tree and keeps the two in step. Position i in m_items, catalogue node i
 * and the number in an item's Qt::UserRole all name the same node, and each change here has to
 * restore that match. rebuild() fills the tree through addItem(), while syncAlbum() replaces just
 * the album's branch, which lies at the end of the list. Album pages can change places, so the
 * selection and the film buttons remember a page by its file.
 */
#include "app/catalogue_tree.h"

#include "app/guarded.h"
#include "core/app_state.h"
#include "film/album_films.h"
#include "library/album.h"
#include "library/catalogue.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>

namespace app {

namespace {

const QString FilmButton = QStringLiteral("Button_AlbumFilm");

// A number outside the table takes the nearest icon: -1 gives the first, 7 the last.
QIcon treeIcon(int image) {
    static const char* const icons[] = {":/art/tree_own.png", ":/art/tree_pack.png",
                                        ":/art/tree_page.png"};
    return QIcon(QLatin1String(icons[std::clamp(image, 0, 2)]));
}

} // namespace

CatalogueTree::CatalogueTree(QTreeWidget* tree, library::Catalogue& catalogue,
                             const core::Folders& folders)
    : QObject(tree)
    , m_tree(tree)
    , m_catalogue(catalogue)
    , m_folders(folders) {}

void CatalogueTree::rebuild() {
    m_tree->clear();
    m_items.clear();
    for (int i = 0; i < m_catalogue.size(); ++i)
        addItem(i);
}

// The catalogue must already hold the node, and its parent's item must have been added before it.
// Inserting at 3 among five items moves the old 3 and 4 to 4 and 5, so their stored numbers are
// written again.
void CatalogueTree::addItem(int index) {
    const library::CatalogueNode& node = m_catalogue.node(index);
    auto* item = node.parent < 0 ? new QTreeWidgetItem(m_tree)
                                 : new QTreeWidgetItem(m_items.at(std::size_t(node.parent)));
    item->setText(0, node.caption);
    item->setIcon(0, treeIcon(node.image));
    item->setData(0, Qt::UserRole, index);
    m_items.insert(m_items.begin() + index, item);
    for (std::size_t i = std::size_t(index) + 1; i < m_items.size(); ++i)
        m_items[i]->setData(0, Qt::UserRole, int(i));
}

QTreeWidgetItem* CatalogueTree::item(int index) const {
    return index >= 0 && index < size() ? m_items[std::size_t(index)] : nullptr;
}

// The current item may be unselected, and that counts as no choice, -1.
int CatalogueTree::selected() const {
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : -1;
}

// An index without an item, such as -1, leaves the current choice alone.
void CatalogueTree::select(int index) {
    if (QTreeWidgetItem* chosen = item(index))
        m_tree->setCurrentItem(chosen);
}

// Builds the branch anew from the album's folder and returns the indexes of the album node and its
// pages, or nothing when the album is off or empty.
std::vector<int> CatalogueTree::syncAlbum(bool albumOn) {
    const int chosen = selected();
    const QString chosenFile =
        m_catalogue.inAlbum(chosen) ? m_catalogue.node(chosen).file : QString();

    bool wasExpanded = false;
    // Deleting the item deletes its children, so their pointers must go from m_items too. With the
    // album at 12 and three pages, 16 items shrink to 12; cutting the tail is right only while the
    // album comes last.
    if (const int old = m_catalogue.albumNode(); old >= 0) {
        wasExpanded = m_items.at(std::size_t(old))->isExpanded();
        delete m_items.at(std::size_t(old)); // its children with it
        m_items.resize(std::size_t(old));
        m_catalogue.removeAlbum();
    }
    if (!albumOn)
        return {};
    std::vector<library::CatalogueNode> pages;
    for (const library::AlbumEntry& e : library::Album(m_folders.album).list())
        pages.push_back({e.caption, library::PageImage, -1, e.file, e.key});
    if (pages.empty()) // an empty branch would only be one more word to a child
        return {};
    const int node = m_catalogue.addAlbumNode();
    m_catalogue.setAlbumPages(pages);
    std::vector<int> shown;
    for (int i = node; i < m_catalogue.size(); ++i) {
        addItem(i);
        shown.push_back(i);
    }
    addFilmButtons();
    m_items.at(std::size_t(node))->setExpanded(wasExpanded);
    select(m_catalogue.albumPageNode(chosenFile));
    return shown;
}

// The index must be that of an album page. With the album at 10 and pages 11 to 14, dropping 12
// keeps 11, 13 and 14, and the last two are renumbered 12 and 13.
void CatalogueTree::dropAlbumPage(int index) {
    delete m_items.at(std::size_t(index));
    m_items.erase(m_items.begin() + index);
    std::vector<library::CatalogueNode> pages;
    for (int i = m_catalogue.albumNode() + 1; i < m_catalogue.size(); ++i)
        if (i != index)
            pages.push_back(m_catalogue.node(i));
    m_catalogue.setAlbumPages(pages);
    for (int i = index; i < m_catalogue.size(); ++i)
        m_items.at(std::size_t(i))->setData(0, Qt::UserRole, i);
}

void CatalogueTree::addFilmButtons() {
    const int album = m_catalogue.albumNode();
    // The second column must exist before its resize mode is set. The caption column takes the
    // spare width and the button column only what it needs.
    m_tree->setColumnCount(2);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    for (int i = album + 1; i < m_catalogue.size(); ++i) {
        // Either file, the film or the pending one, is enough for a button.
        const film::FilmPaths paths = film::filmPaths(m_folders.album, m_catalogue.pageKey(i));
        if (!QFileInfo(paths.film).isFile() && !QFileInfo(paths.pending).isFile())
            continue; // a page kept without a film is shown as ever
        auto* button = new QToolButton;
        button->setObjectName(FilmButton);
        button->setToolTip(QStringLiteral("Фильм раскраски"));
        button->setIcon(QIcon(QStringLiteral(":/art/glyph_film.png")));
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        const QString file = m_catalogue.node(i).file; // found by file: the album may reorder
        connect(button, &QToolButton::clicked, this, [this, file] {
            guarded([this, file] {
                if (showFilm)
                    showFilm(m_catalogue.albumPageNode(file));
            });
        });
        // The tree takes ownership of the button, so it is not deleted here.
        m_tree->setItemWidget(m_items.at(std::size_t(i)), 1, button);
    }
}

} // namespace app
