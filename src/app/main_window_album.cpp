// "Мой альбом" and the small pictures of the catalogue: the window only sequences them; the album
// and the thumbnail cache are library classes.
#include "app/main_window.h"

#include "app/design_scale.h"
#include "app/guarded.h"
#include "app/message_box.h"
#include "app/options_dialog.h"
#include "app/paint_box.h"
#include "canvas/page_loader.h"
#include "core/error.h"
#include "film/film_recorder.h"
#include "library/album.h"
#include "library/thumbnail_cache.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>
#include <QtConcurrent/QtConcurrentMap>

namespace app {

namespace {

constexpr int DesignedIcon = Qt::UserRole + 1; // a node's own icon, while a picture shows
constexpr int ThumbnailHeight = 96; // at the designed scale, in the screen's logical pixels

struct ThumbnailJob {
    int index = -1;
    QString albumFile; // album pages are found by file: keeping a page reorders the album
    QString pageFile;
};

struct ThumbnailDone {
    int index = -1;
    QString albumFile;
    QImage image;
    library::ThumbnailCache::Source source = library::ThumbnailCache::Source::None;
};

} // namespace

bool TForm1::thumbnailsOn() const {
    return m_settings.values().thumbnails;
}

bool TForm1::letUnkeptPageGo(const QString& reason) {
    // The album's older files stay as they were; the page on the canvas goes only when the
    // parent has it saved elsewhere or lets it go. Keeping it is the answer to Esc.
    enum { SaveAs, LetGo, Keep };
    const QString text = QStringLiteral("Раскраску не удалось сохранить в «Мой альбом»: %1.\n"
                                        "Сохраните её в другом месте или оставьте на экране, "
                                        "иначе она пропадёт.")
                             .arg(reason);
    for (;;) {
        switch (ask(text, QStringLiteral("Мой альбом"),
                    {{QStringLiteral("Button_SaveAs"), QStringLiteral("Сохранить как...")},
                     {QStringLiteral("Button_LetGo"), QStringLiteral("Не сохранять")},
                     {QStringLiteral("Button_Keep"), QStringLiteral("Оставить на экране")}},
                    Keep)) {
        case SaveAs: {
            bool saved = false;
            // A save that fails is told; the question comes back.
            if (guarded([&] { saved = savePageAs(); }) && saved)
                return true;
            break;
        }
        case LetGo:
            return true;
        default:
            return false;
        }
    }
}

void TForm1::syncAlbumBranch() {
    // The selection survives the rebuild when it is an album page.
    const int selected = selectedNode();
    const QString selectedFile =
        m_catalogue.inAlbum(selected) ? m_catalogue.node(selected).file : QString();

    bool wasExpanded = false;
    if (const int old = m_catalogue.albumNode(); old >= 0) {
        wasExpanded = m_treeItems.at(std::size_t(old))->isExpanded();
        delete m_treeItems.at(std::size_t(old)); // its children with it
        m_treeItems.resize(std::size_t(old));
        m_catalogue.removeAlbum();
    }
    if (!m_settings.values().album)
        return;
    std::vector<library::CatalogueNode> pages;
    for (const library::AlbumEntry& e : library::Album(AppState.folders.album).list())
        pages.push_back({e.caption, library::PageImage, -1, e.file, e.key});
    if (pages.empty()) // an empty branch would only be one more word to a child
        return;
    const int node = m_catalogue.addAlbumNode();
    m_catalogue.setAlbumPages(pages);
    for (int i = node; i < m_catalogue.size(); ++i)
        addTreeItem(i);
    addFilmButtons();
    m_treeItems.at(std::size_t(node))->setExpanded(wasExpanded);
    if (const int again = m_catalogue.albumPageNode(selectedFile); again >= 0)
        TreeView1->setCurrentItem(m_treeItems.at(std::size_t(again)));

    std::vector<int> shown;
    for (int i = node; i < m_catalogue.size(); ++i)
        shown.push_back(i);
    if (m_formShowDone)
        startThumbnails(shown);
}

int TForm1::thumbnailSide() const {
    return design::scaled(ThumbnailHeight, design::scaleOf(TreeView1));
}

void TForm1::setThumbnailsOn(bool on) {
    stopThumbnails();
    if (!on) {
        TreeView1->setIconSize(QSize(24, 24));
        TreeView1->setWordWrap(false);
        for (QTreeWidgetItem* item : m_treeItems)
            if (const QVariant icon = item->data(0, DesignedIcon); icon.isValid())
                item->setIcon(0, icon.value<QIcon>());
        return;
    }
    const int side = thumbnailSide();
    TreeView1->setIconSize(QSize(side, side));
    TreeView1->setWordWrap(true); // captions beside a large picture wrap instead of being cut
    std::vector<int> all;
    for (int i = 0; i < m_catalogue.size(); ++i)
        all.push_back(i);
    startThumbnails(all);
}

void TForm1::startThumbnails(const std::vector<int>& nodes) {
    if (!thumbnailsOn())
        return;
    QList<ThumbnailJob> jobs;
    for (int i : nodes) {
        const library::CatalogueNode& n = m_catalogue.node(i);
        // A pack, "Мои раскраски" and "Мой альбом" show their first page.
        const int page =
            n.parent < 0 && i + 1 < m_catalogue.size() && m_catalogue.node(i + 1).parent == i
                ? i + 1
                : i;
        const QString file = m_catalogue.pageFile(page, AppState.folders.myPages,
                                                  AppState.folders.unpack, AppState.folders.album);
        if (!file.isEmpty())
            jobs.append({i, m_catalogue.inAlbum(i) ? n.file : QString(), file});
    }
    if (jobs.isEmpty())
        return;
    const library::ThumbnailCache cache(AppState.folders.thumbnails);
    const int pixels = qRound(thumbnailSide() * devicePixelRatioF());
    // One thread: the other core keeps the window and the child's drawing quick.
    m_thumbnailPool.setMaxThreadCount(1);
    auto* watcher = new QFutureWatcher<ThumbnailDone>;
    m_thumbnailJobs.emplace_back(watcher);
    m_thumbnailsPending += int(jobs.size());
    connect(watcher, &QFutureWatcher<ThumbnailDone>::resultReadyAt, this, [this, watcher](int k) {
        const ThumbnailDone done = watcher->resultAt(k);
        --m_thumbnailsPending;
        if (done.source == library::ThumbnailCache::Source::Cache)
            ++m_thumbnailsFromCache;
        else if (done.source == library::ThumbnailCache::Source::Made)
            ++m_thumbnailsMade;
        showThumbnail(done.index, done.albumFile, done.image);
    });
    // A finished batch lets go of its pictures: the tree's icons hold them now.
    connect(watcher, &QFutureWatcher<ThumbnailDone>::finished, this, [this, watcher] {
        const auto it = std::find_if(m_thumbnailJobs.begin(), m_thumbnailJobs.end(),
                                     [watcher](const auto& job) { return job.get() == watcher; });
        if (it != m_thumbnailJobs.end()) {
            it->release();
            m_thumbnailJobs.erase(it);
            watcher->deleteLater();
        }
    });
    watcher->setFuture(
        QtConcurrent::mapped(&m_thumbnailPool, jobs, [cache, pixels](const ThumbnailJob& job) {
            const library::ThumbnailCache::Result r = cache.thumbnail(job.pageFile, pixels);
            return ThumbnailDone{job.index, job.albumFile, r.image, r.source};
        }));
}

void TForm1::showThumbnail(int index, const QString& albumFile, const QImage& thumbnail) {
    if (!albumFile.isEmpty())
        index = m_catalogue.albumPageNode(albumFile);
    if (index < 0 || index >= int(m_treeItems.size()) || !thumbnailsOn())
        return;
    if (thumbnail.isNull()) {
        // An album page that does not decode is left out of the album.
        if (!albumFile.isEmpty()) {
            delete m_treeItems.at(std::size_t(index));
            m_treeItems.erase(m_treeItems.begin() + index);
            std::vector<library::CatalogueNode> pages;
            for (int i = m_catalogue.albumNode() + 1; i < m_catalogue.size(); ++i)
                if (i != index)
                    pages.push_back(m_catalogue.node(i));
            m_catalogue.setAlbumPages(pages);
            for (int i = index; i < m_catalogue.size(); ++i)
                m_treeItems.at(std::size_t(i))->setData(0, Qt::UserRole, i);
        }
        return;
    }
    // On a white square with a thin frame, so white pages stand out from the tree's yellow and
    // every row lines up.
    const qreal ratio = devicePixelRatioF();
    const int side = qRound(thumbnailSide() * ratio);
    QPixmap square(side, side);
    square.fill(Qt::white);
    QPainter painter(&square);
    painter.drawImage((side - thumbnail.width()) / 2, (side - thumbnail.height()) / 2, thumbnail);
    painter.setPen(QPen(QColor(150, 150, 150), qMax(1, qRound(ratio))));
    painter.drawRect(QRectF(square.rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.end();
    square.setDevicePixelRatio(ratio);
    QTreeWidgetItem* item = m_treeItems.at(std::size_t(index));
    if (!item->data(0, DesignedIcon).isValid())
        item->setData(0, DesignedIcon, item->icon(0));
    item->setIcon(0, QIcon(square));
}

void TForm1::stopThumbnails() {
    for (const auto& job : m_thumbnailJobs) {
        auto* watcher = static_cast<QFutureWatcher<ThumbnailDone>*>(job.get());
        watcher->disconnect(this);
        watcher->cancel();
        watcher->waitForFinished();
    }
    m_thumbnailJobs.clear();
    m_thumbnailsPending = 0;
}

void TForm1::startAlbumOptions() {
    m_settings.onChange(&settings::Values::thumbnails, this,
                        [this](bool on) { setThumbnailsOn(on); });
    // The colouring lets its film go or starts it itself.
    m_settings.onChange(&settings::Values::album, this, [this](bool) { syncAlbumBranch(); });
    // After the first page is on the screen: the start stays as quick as without pictures.
    if (thumbnailsOn())
        QTimer::singleShot(0, this, [this] { setThumbnailsOn(thumbnailsOn()); });
}

} // namespace app
