#include "library/catalogue.h"

#include "core/vocabulary.h"
#include "library/page_name.h"

#include <QDir>

namespace library {

void Catalogue::clear() {
    m_nodes.clear();
    m_ownPages = -1;
}

int Catalogue::append(CatalogueNode node) {
    m_nodes.push_back(std::move(node));
    return size() - 1;
}

int Catalogue::addPack(const QString& caption) {
    return append({caption, PackImage, -1});
}

void Catalogue::setCaption(int index, const QString& caption) {
    m_nodes.at(std::size_t(index)).caption = caption;
}

void Catalogue::setImage(int index, int image) {
    m_nodes.at(std::size_t(index)).image = image;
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
    return addPage(m_ownPages, fileName);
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

QString Catalogue::pageFile(int index, const QString& myPagesFolder,
                            const QString& unpackFolder) const {
    if (!isPageNode(index) || node(index).parent < 0)
        return {};
    const CatalogueNode& page = node(index);
    const bool own = node(page.parent).caption == core::OwnPagesCaption;
    const QString name = own ? page.caption : page.caption + QStringLiteral(".bmp");
    if (own ? !isPlainFileName(name) : !isSafePageName(name))
        return {};
    return QDir(own ? myPagesFolder : unpackFolder).filePath(name);
}

} // namespace library
