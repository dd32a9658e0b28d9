/*
 * Keeps the page tree as one flat list in display order, where a node's position is its index and
 * children name their parent by index. Two remembered positions, of the own-pictures node and the
 * album, are -1 while those nodes are absent and must move along with the list. The album has to
 * stay the tail: own pictures are inserted in front of it, and replacing or removing its pages
 * simply cuts the list there. Because indexes shift, pages are recognised again by strings built
 * from captions, file names and stored keys.
 */
#include "library/catalogue.h"

#include "core/vocabulary.h"
#include "library/page_name.h"

#include <QDir>
#include <QHash>

namespace library {

void Catalogue::clear() {
    m_nodes.clear();
    m_ownPages = -1;
    m_album = -1;
}

int Catalogue::append(CatalogueNode node) {
    m_nodes.push_back(std::move(node));
    return size() - 1;
}

int Catalogue::insert(int at, CatalogueNode node) {
    // Every stored index at or past the gap moves up before the node goes in, the new node's own
    // parent included. With own pictures at 3 and the album at 5, inserting at 5 moves the album
    // and its pages' parent to 6, while parent 3 stays. Indexes a caller still holds from 5 on are
    // out of date afterwards.
    for (CatalogueNode& n : m_nodes)
        if (n.parent >= at)
            ++n.parent;
    if (node.parent >= at)
        ++node.parent;
    if (m_ownPages >= at)
        ++m_ownPages;
    if (m_album >= at)
        ++m_album;
    m_nodes.insert(m_nodes.begin() + at, std::move(node));
    return at;
}

int Catalogue::addPack(const QString& caption) {
    return append({caption, PackImage, -1});
}

void Catalogue::setCaption(int index, const QString& caption) {
    m_nodes.at(std::size_t(index)).caption = caption;
}

int Catalogue::addPage(int parent, const QString& caption) {
    return append({caption, PageImage, parent});
}

int Catalogue::addOwnPagesNode() {
    m_ownPages = append({core::OwnPagesCaption, OwnPagesImage, -1});
    return m_ownPages;
}

int Catalogue::addOwnPicture(const QString& fileName) {
    if (m_ownPages < 0)
        addOwnPagesNode();
    // The new picture takes the album's old index, which puts it right behind the existing own
    // pictures.
    if (m_album >= 0)
        return insert(m_album, {fileName, PageImage, m_ownPages});
    return addPage(m_ownPages, fileName);
}

int Catalogue::addAlbumNode() {
    if (m_album < 0)
        m_album = append({core::AlbumCaption, OwnPagesImage, -1});
    return m_album;
}

void Catalogue::setAlbumPages(const std::vector<CatalogueNode>& pages) {
    if (m_album < 0)
        return;
    // Drops whatever follows the album node, so nothing but its pages may stand there.
    m_nodes.resize(std::size_t(m_album) + 1);
    for (CatalogueNode page : pages) {
        page.image = PageImage;
        page.parent = m_album;
        append(std::move(page));
    }
}

void Catalogue::removeAlbum() {
    if (m_album < 0)
        return;
    m_nodes.resize(std::size_t(m_album));
    m_album = -1;
}

int Catalogue::albumPageNode(const QString& file) const {
    // Without an album the scan would start at 0 and cover the whole list; the m_album test stops
    // it at once.
    for (int i = m_album + 1; m_album >= 0 && i < size(); ++i)
        if (node(i).file == file)
            return i;
    return -1;
}

QString Catalogue::pageKey(int index) const {
    if (!isPageNode(index) || node(index).parent < 0)
        return {};
    const CatalogueNode& page = node(index);
    if (inAlbum(index))
        return page.key;
    if (page.parent == m_ownPages)
        return QStringLiteral("own:") + page.caption;
    // The pack's caption is its file name and " (count)"; the count may change, the file not.
    QString pack = node(page.parent).caption;
    // The last " (" is the one cut, so a file name with brackets of its own survives: "Cats (big)
    // (12)" gives "Cats (big)".
    const qsizetype count = pack.lastIndexOf(QStringLiteral(" ("));
    if (count >= 0)
        pack.truncate(count);
    return QStringLiteral("pak:") + pack + QLatin1Char('/') + page.caption;
}

QString Catalogue::identity(int index) const {
    const CatalogueNode& n = node(index);
    // Album pages go by file, since several can carry the same stored key.
    if (inAlbum(index) && index != m_album)
        return QStringLiteral("album:") + n.file;
    if (n.parent >= 0)
        return pageKey(index);
    QString caption = n.caption;
    if (const qsizetype count = caption.lastIndexOf(QStringLiteral(" ("));
        n.image == PackImage && count >= 0)
        caption.truncate(count);
    // The image number keeps a pack apart from another top-level node with the same caption.
    return QStringLiteral("top:%1:").arg(n.image) + caption;
}

std::vector<int> Catalogue::moved(const Catalogue& before, const Catalogue& after) {
    QHash<QString, int> where;
    for (int i = after.size() - 1; i >= 0; --i) // the first of equal keys wins
        where.insert(after.identity(i), i);
    // If a pack with two pages now stands ahead of a node that was at 5, its entry here becomes 8.
    std::vector<int> to(std::size_t(before.size()), -1);
    for (int i = 0; i < before.size(); ++i)
        to[std::size_t(i)] = where.value(before.identity(i), -1);
    return to;
}

int Catalogue::nodeOfKey(const QString& key) const {
    // Album pages answer with the key of the page they came from, so the search ends before them.
    const int end = m_album >= 0 ? m_album : size();
    // An empty key must find nothing, because nodes that are not pages have an empty key too.
    for (int i = 0; i < end && !key.isEmpty(); ++i)
        if (pageKey(i) == key)
            return i;
    return -1;
}

int Catalogue::ownPictureNode(const QString& fileName) const {
    if (m_ownPages < 0)
        return -1;
    for (int i = m_ownPages + 1; i < size(); ++i)
        if (node(i).parent == m_ownPages && node(i).caption == fileName)
            return i;
    return -1;
}

bool Catalogue::isOwnPictureName(const QString& fileName) {
    static const QString extensions[] = {QStringLiteral(".png"), QStringLiteral(".jpg"),
                                         QStringLiteral(".jpeg"), QStringLiteral(".bmp")};
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = fileName.mid(dot);
    for (const QString& e : extensions)
        if (extension == e)
            return true;
    return false;
}

void Catalogue::addOwnPictures(const QString& folder) {
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (isOwnPictureName(entry))
            addOwnPicture(entry);
}

bool Catalogue::isPageNode(int index) const {
    return index >= 0 && index < size() && node(index).image == PageImage;
}

QString Catalogue::pageFile(int index, const QString& myPagesFolder, const QString& unpackFolder,
                            const QString& albumFolder) const {
    if (!isPageNode(index) || node(index).parent < 0)
        return {};
    const CatalogueNode& page = node(index);
    if (inAlbum(index))
        return albumFolder.isEmpty() || !isPlainFileName(page.file)
                   ? QString()
                   : QDir(albumFolder).filePath(page.file);
    const bool own = node(page.parent).caption == core::OwnPagesCaption;
    // The extension is added before the check, so the name tested is the one opened: "House" from
    // a pack becomes "House.bmp", while an own "cat.jpg" stays as it is.
    const QString name = own ? page.caption : page.caption + QStringLiteral(".bmp");
    if (own ? !isPlainFileName(name) : !isSafePageName(name))
        return {};
    return QDir(own ? myPagesFolder : unpackFolder).filePath(name);
}

} // namespace library
