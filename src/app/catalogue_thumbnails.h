#pragma once
// The small pictures of the catalogue's pages in the tree, a parent's choice ("Картинки в
// каталоге"): made off the window's thread from the thumbnail cache (a library class), one
// thread, and put on the tree's items as they come; a pack, "Мои раскраски" and "Мой альбом"
// show their first page. Switched off, every node shows its own icon again.
#include <QObject>
#include <QThreadPool>
#include <memory>
#include <vector>

class QTreeWidget;

namespace core {
struct Folders;
}

namespace library {
class Catalogue;
}

namespace settings {
class Settings;
}

namespace app {

class CatalogueTree;

class CatalogueThumbnails : public QObject {
    Q_OBJECT
public:
    CatalogueThumbnails(QTreeWidget* widget, CatalogueTree& tree,
                        const library::Catalogue& catalogue, const core::Folders& folders,
                        const settings::Settings& settings);
    ~CatalogueThumbnails() override; // no job may report to a tree that is gone

    bool on() const;
    // The tree's icons made large and every node pictured, or the nodes' own icons again.
    void setOn(bool on);
    // Pictures of these nodes, while on.
    void start(const std::vector<int>& nodes);
    // The jobs under way are given up (their nodes may have moved).
    void stop();

    // Jobs not yet finished, and how many of the finished ones came from the cache or were made
    // (tests and the start-up benchmark watch them).
    int pending() const { return m_pending; }
    int fromCache() const { return m_fromCache; }
    int made() const { return m_made; }

private:
    int iconSide() const; // of a picture, in the screen's logical pixels
    void show(int index, const QString& albumFile, const QImage& thumbnail);

    QTreeWidget* m_widget;
    CatalogueTree& m_tree;
    const library::Catalogue& m_catalogue;
    const core::Folders& m_folders;
    const settings::Settings& m_settings;
    QThreadPool m_pool;
    std::vector<std::unique_ptr<QObject>> m_jobs;
    int m_pending = 0;
    int m_fromCache = 0;
    int m_made = 0;
};

} // namespace app
