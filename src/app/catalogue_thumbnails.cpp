/*
 * Puts small pictures of catalogue pages on the tree's items without holding up the window.
 * start() turns node indexes into jobs, a pool of one thread makes or fetches the images, and a
 * watcher hands each result back to show(), which draws the icon. Each batch has its own watcher
 * in m_jobs, and m_pending counts the results still to come. A catalogue index and a tree index
 * mean the same node, so stop() has to run before nodes are moved; album pages are looked up again
 * by file.
 */
#include "app/catalogue_thumbnails.h"

#include "app/catalogue_tree.h"
#include "app/design_scale.h"
#include "core/app_state.h"
#include "library/catalogue.h"
#include "library/thumbnail_cache.h"
#include "settings/settings.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QTreeWidget>
#include <QtConcurrent/QtConcurrentMap>

namespace app {

namespace {

// Qt::UserRole itself holds the node's index in the tree, so the saved icon takes the next role.
constexpr int DesignedIcon = Qt::UserRole + 1; // a node's own icon, while a picture shows
constexpr int ThumbnailHeight = 96; // at the designed scale, in the screen's logical pixels

struct ThumbnailJob {
    int index = -1;
    QString albumFile; // album pages are found by file: keeping a page reorders the album
    QString pageFile;
};

// Carries the job's index and albumFile along with the picture, so show() can find the item
// without the job.
struct ThumbnailDone {
    int index = -1;
    QString albumFile;
    QImage image;
    library::ThumbnailCache::Source source = library::ThumbnailCache::Source::None;
};

} // namespace

CatalogueThumbnails::CatalogueThumbnails(QTreeWidget* widget, CatalogueTree& tree,
                                         const library::Catalogue& catalogue,
                                         const core::Folders& folders,
                                         const settings::Settings& settings)
    : QObject(widget)
    , m_widget(widget)
    , m_tree(tree)
    , m_catalogue(catalogue)
    , m_folders(folders)
    , m_settings(settings) {}

CatalogueThumbnails::~CatalogueThumbnails() {
    stop();
}

bool CatalogueThumbnails::on() const {
    return m_settings.values().thumbnails;
}

int CatalogueThumbnails::iconSide() const {
    return design::scaled(ThumbnailHeight, design::scaleOf(m_widget));
}

// start() asks on(), so the settings must already hold the new choice when this is called with
// true; otherwise the icons grow but no picture comes.
void CatalogueThumbnails::setOn(bool on) {
    stop();
    if (!on) {
        m_widget->setIconSize(QSize(24, 24));
        m_widget->setWordWrap(false);
        for (int i = 0; i < m_tree.size(); ++i)
            if (const QVariant icon = m_tree.item(i)->data(0, DesignedIcon); icon.isValid())
                m_tree.item(i)->setIcon(0, icon.value<QIcon>());
        return;
    }
    const int side = iconSide();
    m_widget->setIconSize(QSize(side, side));
    m_widget->setWordWrap(true); // captions beside a large picture wrap instead of being cut
    std::vector<int> all;
    for (int i = 0; i < m_catalogue.size(); ++i)
        all.push_back(i);
    start(all);
}

void CatalogueThumbnails::start(const std::vector<int>& nodes) {
    if (!on())
        return;
    QList<ThumbnailJob> jobs;
    for (int i : nodes) {
        // With node 0 a top-level node and node 1 its child, node 0 is pictured from page 1 and
        // node 1 from itself. This relies on children following their parent directly.
        const library::CatalogueNode& n = m_catalogue.node(i);
        // A pack, "Мои раскраски" and "Мой альбом" show their first page.
        const int page =
            n.parent < 0 && i + 1 < m_catalogue.size() && m_catalogue.node(i + 1).parent == i
                ? i + 1
                : i;
        const QString file =
            m_catalogue.pageFile(page, m_folders.myPages, m_folders.unpack, m_folders.album);
        if (!file.isEmpty())
            jobs.append({i, m_catalogue.inAlbum(i) ? n.file : QString(), file});
    }
    if (jobs.isEmpty())
        return;
    const library::ThumbnailCache cache(m_folders.thumbnails);
    // Physical pixels: a side of 96 logical pixels at a ratio of 1.5 asks for 144.
    const int pixels = qRound(iconSide() * m_widget->devicePixelRatioF());
    // One thread: the other core keeps the window and the child's drawing quick.
    m_pool.setMaxThreadCount(1);
    // m_jobs keeps the watcher as a plain QObject because ThumbnailDone is known only in this
    // file; stop() casts it back.
    auto* watcher = new QFutureWatcher<ThumbnailDone>;
    m_jobs.emplace_back(watcher);
    m_pending += int(jobs.size());
    connect(watcher, &QFutureWatcher<ThumbnailDone>::resultReadyAt, this, [this, watcher](int k) {
        const ThumbnailDone done = watcher->resultAt(k);
        --m_pending;
        if (done.source == library::ThumbnailCache::Source::Cache)
            ++m_fromCache;
        else if (done.source == library::ThumbnailCache::Source::Made)
            ++m_made;
        show(done.index, done.albumFile, done.image);
    });
    // A finished batch lets go of its pictures: the tree's icons hold them now.
    connect(watcher, &QFutureWatcher<ThumbnailDone>::finished, this, [this, watcher] {
        // The watcher is still emitting its signal here, so it is released from its unique_ptr and
        // deleted later, not destroyed by the erase.
        const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                     [watcher](const auto& job) { return job.get() == watcher; });
        if (it != m_jobs.end()) {
            it->release();
            m_jobs.erase(it);
            watcher->deleteLater();
        }
    });
    // Set only after both connections, so no result is missed. The job works on its own copies and
    // touches neither widget nor member.
    watcher->setFuture(
        QtConcurrent::mapped(&m_pool, jobs, [cache, pixels](const ThumbnailJob& job) {
            const library::ThumbnailCache::Result r = cache.thumbnail(job.pageFile, pixels);
            return ThumbnailDone{job.index, job.albumFile, r.image, r.source};
        }));
}

void CatalogueThumbnails::show(int index, const QString& albumFile, const QImage& thumbnail) {
    if (!albumFile.isEmpty())
        index = m_catalogue.albumPageNode(albumFile);
    if (index < 0 || index >= m_tree.size() || !on())
        return;
    // Without a picture, an album page leaves the tree, while another node keeps the icon it has.
    if (thumbnail.isNull()) {
        if (!albumFile.isEmpty())
            m_tree.dropAlbumPage(index);
        return;
    }
    // On a white square with a thin frame, so white pages stand out from the tree's yellow and
    // every row lines up.
    const qreal ratio = m_widget->devicePixelRatioF();
    const int side = qRound(iconSide() * ratio);
    QPixmap square(side, side);
    square.fill(Qt::white);
    QPainter painter(&square);
    // Centred in device pixels: a 144 x 108 picture in a square of 144 is drawn at 0, 18.
    painter.drawImage((side - thumbnail.width()) / 2, (side - thumbnail.height()) / 2, thumbnail);
    painter.setPen(QPen(QColor(150, 150, 150), qMax(1, qRound(ratio))));
    painter.drawRect(QRectF(square.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.end();
    // Set after painting, because with the ratio already on the pixmap the painter would count in
    // logical pixels.
    square.setDevicePixelRatio(ratio);
    QTreeWidgetItem* item = m_tree.item(index);
    // Saved only the first time; a second picture would otherwise store the first as the node's
    // own icon.
    if (!item->data(0, DesignedIcon).isValid())
        item->setData(0, DesignedIcon, item->icon(0));
    item->setIcon(0, QIcon(square));
}

void CatalogueThumbnails::stop() {
    // Cancelling does not interrupt a job already running, so this waits for it to end.
    // Disconnecting first keeps late results from reaching show() and the counters.
    for (const auto& job : m_jobs) {
        auto* watcher = static_cast<QFutureWatcher<ThumbnailDone>*>(job.get());
        watcher->disconnect(this);
        watcher->cancel();
        watcher->waitForFinished();
    }
    m_jobs.clear();
    m_pending = 0;
}

} // namespace app
