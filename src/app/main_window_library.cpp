// The catalogue and the file commands.
#include "app/main_window.h"

#include "app/catalogue_thumbnails.h"
#include "app/catalogue_tree.h"
#include "app/design_scale.h"
#include "app/folders.h"
#include "app/guarded.h"
#include "app/message_box.h"
#include "app/page_print.h"
#include "app/paint_box.h"
#include "app/splash.h"
#include "app/statistics_panel.h"
#include "core/error.h"
#include "core/own_folder.h"
#include "core/system_error.h"
#include "library/own_picture.h"
#include "library/page_saver.h"
#include "library/random_page.h"
#include "library/save_name.h"
#include "library/tree_loader.h"
#include "online_ui/pack_download_dialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QUrl>
#include <numeric>

namespace app {

namespace {

// The name a page's counter keeps, for the catalogue's positions 1..1000 only.
void setPageName(core::AppState& state, int index, const QString& caption) {
    if (index >= 1 && index <= 1000)
        state.PageCounts[std::size_t(index)].name = caption;
}

} // namespace

void TForm1::tellUnpackErrors(const library::UnpackReport& report) {
    // Each damaged pack or page is said once a run: the catalogue built again after a pack came
    // from the site does not say it again.
    QStringList news;
    for (const QString& error : report.errors)
        if (!m_toldUnpackErrors.contains(error))
            news << error;
    m_toldUnpackErrors.unite(QSet<QString>(news.begin(), news.end()));
    if (!news.isEmpty())
        showError(news.join(QLatin1Char('\n')), report.details.join(QLatin1Char('\n')));
}

void TForm1::LoadTreeFile() {
    library::SplashHooks hooks;
    if (m_splash) {
        hooks.raiseMaximum = [this](int by) { m_splash->raiseMaximum(by); };
        hooks.step = [this] { m_splash->step(); };
    }
    const library::UnpackReport report =
        library::TreeLoader::load(m_catalogue, AppState.folders, hooks);
    // A killed run's colouring, kept from its film before the album shows.
    m_colouring->recoverAlbumFilms();
    m_tree->rebuild();
    syncAlbumBranch(); // after everything else, so no other node moves
    TreeView1->collapseAll();
    tellUnpackErrors(report);
}

// "Мой альбом" again after each change of it, with its small pictures once the window shows.
void TForm1::syncAlbumBranch() {
    const std::vector<int> shown = m_tree->syncAlbum(m_settings.values().album);
    if (m_start == Start::Shown)
        m_thumbnails->start(shown);
}

void TForm1::reloadCatalogue() {
    // Pictures on their way carry the old indexes.
    m_thumbnails->stop();
    const library::Catalogue before = m_catalogue;
    const int selected = m_tree->selected();
    std::vector<bool> expanded(std::size_t(m_tree->size()));
    for (int i = 0; i < m_tree->size(); ++i)
        expanded[std::size_t(i)] = m_tree->item(i)->isExpanded();

    const library::UnpackReport report = library::TreeLoader::load(m_catalogue, AppState.folders);
    m_tree->rebuild();
    syncAlbumBranch();

    const std::vector<int> moved = library::Catalogue::moved(before, m_catalogue);
    const auto follow = [&moved](int index) {
        return index >= 0 && std::size_t(index) < moved.size() ? moved[std::size_t(index)] : -1;
    };
    for (std::size_t i = 0; i < expanded.size(); ++i)
        if (const int now = follow(int(i)); now >= 0 && expanded[i])
            m_tree->item(now)->setExpanded(true);
    m_tree->select(follow(selected));
    // A page that is gone leaves the canvas as it is, as the blank page does.
    // Node 0 is a pack, never a page: 0 means no page.
    for (int* page : {&AppState.CurrentPageIndex, &AppState.LastClearedPage})
        *page = *page > 0 ? std::max(0, follow(*page)) : *page;
    decltype(AppState.PageCounts) counts{};
    for (std::size_t i = 1; i < counts.size(); ++i)
        if (const int now = follow(int(i)); now >= 1 && std::size_t(now) < counts.size())
            counts[std::size_t(now)] = AppState.PageCounts[i];
    AppState.PageCounts = counts;
    if (Panel_Tree->isVisible())
        m_tree->visit().begin(
            m_tree->selected()); // the new selection is not a choice of the child's

    if (m_start == Start::Shown) {
        std::vector<int> all(std::size_t(m_catalogue.size()));
        std::iota(all.begin(), all.end(), 0);
        m_thumbnails->start(all);
    }
    tellUnpackErrors(report);
}

void TForm1::menu_packsClick() {
    const core::Folders& f = AppState.folders;
    online::PackDownloadDialog dialog(network(), SiteAddress, packDownloadFolder(f),
                                      {f.pack, f.userPack}, this);
    // Each pack joins the catalogue as soon as it is stored, while the window stays open.
    connect(&dialog, &online::PackDownloadDialog::packStored, this,
            [this] { guarded([this] { reloadCatalogue(); }); });
    dialog.load();
    dialog.exec();
}

void TForm1::OpenPageNode(int index, PageLoad how) {
    LoadKartinka(m_catalogue.pageFile(index, AppState.folders.myPages, AppState.folders.unpack,
                                      AppState.folders.album),
                 how);
}

void TForm1::TreeView1Click() {
    int selected = m_tree->selected();
    // A child who cannot read opens a pack (or "Мои раскраски", "Мой альбом") with one click on
    // its picture or caption, not only by its small arrow. It stays open: a double click must not
    // close it again.
    if (selected >= 0 && !m_catalogue.isPageNode(selected)) {
        m_tree->item(selected)->setExpanded(true);
        return;
    }
    // The page on the canvas is never reopened from its file here: that would throw the
    // colouring away ("Очистить" is the way back to the clean page).
    if (!m_catalogue.isPageNode(selected) || selected == AppState.CurrentPageIndex)
        return;
    // A page that does not decode leaves page, history and index as they were.
    const QString albumFile = m_catalogue.inAlbum(selected) ? m_catalogue.node(selected).file : "";
    OpenPageNode(selected);
    if (!albumFile.isEmpty()) // keeping the page it replaced may have moved it in the album
        selected = m_catalogue.albumPageNode(albumFile);
    AppState.CurrentPageIndex = selected;
    setPageName(AppState, selected, m_catalogue.node(selected).caption);
}

void TForm1::Button_RndRaskraskaClick() {
    openRandomPage(library::RandomPage::Draw::AnyNode);
}

void TForm1::openRandomPage(library::RandomPage::Draw draw) {
    // A page that does not open (damaged in its pack) is passed over for another: the start
    // never shows an empty canvas while a good page is there.
    std::vector<int> refused;
    library::RandomPageChoice choice;
    for (;;) {
        choice = library::RandomPage::choose(m_catalogue, AppState.CurrentPageIndex,
                                             AppState.folders.myPages, AppState.folders.unpack,
                                             draw, refused);
        if (choice.kind != library::RandomPageChoice::Page)
            break;
        try {
            LoadKartinka(choice.file);
            break;
        } catch (const core::Error&) {
            refused.push_back(choice.index);
        }
    }
    switch (choice.kind) {
    case library::RandomPageChoice::Page:
        AppState.CurrentPageIndex = choice.index;
        setPageName(AppState, choice.index, choice.caption);
        break;
    case library::RandomPageChoice::OwnNode:
        AppState.CurrentPageIndex = choice.index; // the canvas keeps its page
        setPageName(AppState, choice.index, choice.caption);
        break;
    case library::RandomPageChoice::Blank:
        LoadKartinka(QString());
        if (choice.noPages) {
            for (QLabel* label : {Label_Error, Label_Error2}) {
                label->move(label->x(), 115);
                label->show();
            }
        }
        break;
    }
    AppState.CurrentTexture = 0;
    m_tools->refreshCursor();
    m_colouring->ResetHistory();
}

void TForm1::Button_FolderClick() {
    Panel_Tree->show();
    Panel_Stat->hide();
    design::fixedWidth(Panel_Right, 430);
    design::fixedWidth(Panel_Tree, 300);
    m_tree->visit().begin(m_tree->selected());
}

void TForm1::LeaveCatalogue() {
    if (!Panel_Tree->isVisible() && !Panel_Stat->isVisible())
        return;
    HideSidePanels();
    const int open =
        m_tree->visit().leave(m_catalogue, m_tree->selected(), AppState.CurrentPageIndex);
    if (open >= 0)
        OpenPageNode(open);
}

void TForm1::menu_openClick() {
    const QString chosen = asks.chooseOwnPicture();
    if (chosen.isEmpty())
        return;
    // A parent chose this file: a picture that cannot be read or written is told.
    try {
        const QString folder = AppState.folders.myPages;
        // A page of "Мои раскраски" already (the dialog opens there) is the parent's own file:
        // it opens as it is, never rewritten.
        QString name = library::OwnPicture::ownPageName(chosen, folder);
        if (name.isEmpty()) {
            // Stored no larger than the largest drawing area this screen allows.
            const QSize screenSize = screen() ? screen()->size() : QSize();
            name = storeOwnPage(library::OwnPicture::prepare(chosen, screenSize),
                                library::OwnPicture::bmpName(chosen));
        }
        if (!name.isEmpty())
            openOwnPicture(name);
    } catch (const core::Error& e) {
        showMessage(
            {e.text(), QStringLiteral("Открыть свою раскраску"), MessageIcon::Warning, e.detail()});
    }
}

QString TForm1::storeOwnPage(const QImage& page, const QString& name) {
    const QString folder = AppState.folders.myPages;
    const library::OwnPicture::Place place = library::OwnPicture::place(page, folder, name);
    QString stored = name;
    if (place.kind == library::OwnPicture::Place::Kind::Same)
        return stored;
    if (place.kind == library::OwnPicture::Place::Kind::Taken) {
        stored = asks.replaceOwnPage(name, place.freeName);
        if (stored.isEmpty())
            return {};
    }
    library::OwnPicture::store(page, folder, stored);
    return stored;
}

void TForm1::openOwnPicture(const QString& name) {
    // The same picture opened again rewrites its file and reuses its node.
    int index = m_catalogue.ownPictureNode(name);
    if (index < 0) {
        index = m_catalogue.addOwnPicture(name);
        m_tree->addItem(index);
    }
    m_thumbnails->start({index});
    // First the page: a page on the canvas that the parent keeps there leaves the rest undone.
    LoadKartinka(QDir(AppState.folders.myPages).filePath(name));
    m_tree->select(index);
    AppState.CurrentPageIndex = index;
    setPageName(AppState, index, name);
    m_tree->item(m_catalogue.ownPagesNode())->setExpanded(true);
}

void TForm1::menu_SaveClick() {
    savePageAs();
}

bool TForm1::savePageAs() {
    // The desktop's pictures folder first, where a parent looks for pictures.
    const QString folder =
        firstSaveFolder(QStandardPaths::PicturesLocation, AppState.folders.savedPages);
    if (const int error = core::makeOwnFolder(folder))
        throw core::Error(QStringLiteral("Не удалось создать папку %1: %2.")
                              .arg(QDir::toNativeSeparators(folder), core::russianReason(error)),
                          core::systemText(error));
    const QString proposed = QDir(folder).filePath(library::SaveName::propose(folder));
    const QString chosen = asks.chooseSaveFile(proposed);
    if (chosen.isEmpty())
        return false;
    library::PageSaver::save(page().PageBitmap(), chosen, PaintBox1->size());
    tellSaved(QStringLiteral("Раскраска сохранена"), chosen, QStringLiteral("Сохранить раскраску"));
    return true;
}

void TForm1::tellSaved(const QString& what, const QString& file, const QString& caption) {
    const QString folder = QFileInfo(file).absolutePath();
    showMessage({QStringLiteral("%1 под именем «%2» в папку\n%3")
                     .arg(what, QFileInfo(file).fileName(), QDir::toNativeSeparators(folder)),
                 caption,
                 MessageIcon::Information,
                 {},
                 {{QStringLiteral("Button_OpenFolder"), QStringLiteral("Открыть папку"),
                   [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }}}});
}

void TForm1::menu_printClick() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_colouring->pageCaption());
    if (!asks.choosePrinter(printer))
        return;
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const QString where =
        toFile ? QDir::toNativeSeparators(printer.outputFileName()) : printer.printerName();
    if (!printPage(printer, page().PageBitmap()))
        throw core::Error(
            toFile ? QStringLiteral("Не удалось напечатать раскраску в файл %1.").arg(where)
                   : QStringLiteral("Не удалось напечатать раскраску на принтере "
                                    "«%1».")
                         .arg(where));
    showMessage({toFile ? QStringLiteral("Раскраска напечатана в файл %1.").arg(where)
                        : QStringLiteral("Раскраска отправлена на принтер «%1».").arg(where),
                 QStringLiteral("Печать раскраски"), MessageIcon::Information});
}

void TForm1::menu_openfolderClick() {
    // The child's pictures and the settings live in the data folder (the program folder unless
    // the program is installed).
    QDesktopServices::openUrl(QUrl::fromLocalFile(AppState.folders.data));
}

} // namespace app
