// The film of every colouring: the window tells the recorder what the page became after each
// change, keeps the film with the album page, and opens the film window from the "Файл" menu and
// from the film button of an album page. The recording and the films are film:: classes.
#include "app/main_window.h"

#include "app/film_window.h"
#include "app/guarded.h"
#include "app/message_box.h"
#include "app/paint_box.h"
#include "film/album_films.h"
#include "film/film_recorder.h"
#include "library/album.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>

namespace app {

namespace {

const QString FilmButton = QStringLiteral("Button_AlbumFilm");

// A caption as a file name: the characters no folder takes become "_".
QString fileNameOf(QString caption) {
    for (QChar& c : caption)
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return caption.trimmed().isEmpty() ? QStringLiteral("раскраска") : caption.trimmed();
}

// The largest screen, in its own pixels: no drawing area, so no film's frame, is larger.
QSize largestScreen() {
    QSize largest;
    for (const QScreen* screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->geometry().size() * screen->devicePixelRatio());
    return largest;
}

} // namespace

film::FilmRecorder& TForm1::filmRecorder() {
    return *m_film;
}

FilmWindow* TForm1::filmWindow() const {
    return m_filmWindow;
}

qint64 TForm1::filmClock() const {
    return filmTime ? filmTime() : QDateTime::currentMSecsSinceEpoch();
}

void TForm1::followPageInFilm() {
    if (!albumOn() || m_canvasKey.isEmpty() || m_page->PageBitmap().isNull()) {
        m_film->end();
        return;
    }
    // The same page again (Clear, or the page reopened from its file): a change in its film.
    if (m_film->isRecording() && m_film->session().header.key == m_canvasKey) {
        recordFilmFrame();
        return;
    }
    // A page from the album goes on with its film; any other starts a new one, which replaces
    // the old film only when the page is kept.
    const film::FilmRecorder::Session session{film::filmPaths(AppState.folders.album, m_canvasKey),
                                              {m_canvasKey, m_canvasCaption},
                                              isAlbumFile(m_canvasFile)};
    m_film->setScreen(largestScreen());
    m_film->begin(session, m_page->PageBitmap(), m_page->tileHashes(), filmClock());
}

void TForm1::recordFilmFrame() {
    if (m_film->isRecording())
        m_film->record(m_page->PageBitmap(), m_page->tileHashes(), filmClock());
}

void TForm1::recoverAlbumFilms() {
    if (albumOn() && QDir(AppState.folders.album).exists())
        film::recoverAlbum(library::Album(AppState.folders.album), library::Album::currentTime(),
                           largestScreen());
}

void TForm1::menu_filmClick() {
    const QByteArray bytes = m_film->newestFilm();
    film::Film film = film::Film::parse(bytes);
    if (!film.isValid() || film.frameCount() == 0) {
        // The album is switched off, so nothing is recorded: the page as it is, one frame.
        QByteArray one = film::encodeHeader({m_canvasKey, m_canvasCaption});
        QImage state;
        film::FrameBuilder frame(state, filmClock(), m_page->PageBitmap().size());
        if (frame.isValid())
            frame.addPage(m_page->PageBitmap().convertToFormat(QImage::Format_RGB32));
        film = film::Film::parse(one + frame.finish());
    }
    openFilm(std::move(film), m_canvasCaption);
}

void TForm1::showAlbumFilm(int node) {
    if (!m_catalogue.inAlbum(node))
        return;
    const QString key = m_catalogue.pageKey(node);
    film::Film film =
        m_film->isRecording() && m_film->session().header.key == key
            ? film::Film::parse(m_film->newestFilm())
            : film::newestFilm(film::filmPaths(AppState.folders.album, key),
                               film::largestFrame(PaintBox1->size(), largestScreen()));
    if (!film.isValid() || film.frameCount() == 0) {
        showMessage({QStringLiteral("Фильм этой страницы альбома повреждён, его не показать. "
                                    "Сама страница цела."),
                     QStringLiteral("Фильм раскраски"), MessageIcon::Information});
        return;
    }
    openFilm(std::move(film), m_catalogue.node(node).caption);
}

void TForm1::openFilm(film::Film film, const QString& caption) {
    // One film window at a time; one that is saving is brought forward instead of replaced.
    if (m_filmWindow) {
        if (m_filmWindow->isSaving()) {
            m_filmWindow->raise();
            m_filmWindow->activateWindow();
            return;
        }
        m_filmWindow->close();
    }
    const QString proposed =
        QDir(AppState.folders.savedPages)
            .filePath(QStringLiteral("Фильм - %1.mp4").arg(fileNameOf(caption)));
    QDir().mkpath(AppState.folders.savedPages);
    m_filmWindow = new FilmWindow(std::move(film), proposed, this);
    if (chooseFilmFile)
        m_filmWindow->chooseFile = chooseFilmFile;
    // Most of the main window's size, on any screen.
    const QSize room = size() * 3 / 4;
    m_filmWindow->resize(std::max(640, room.width()), std::max(480, room.height()));
    m_filmWindow->show();
    m_filmWindow->play();
}

void TForm1::addFilmButtons() {
    const int album = m_catalogue.albumNode();
    if (album < 0)
        return;
    TreeView1->setColumnCount(2);
    TreeView1->header()->setStretchLastSection(false);
    TreeView1->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    TreeView1->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    for (int i = album + 1; i < m_catalogue.size(); ++i) {
        const film::FilmPaths paths =
            film::filmPaths(AppState.folders.album, m_catalogue.pageKey(i));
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
            guarded([this, file] { showAlbumFilm(m_catalogue.albumPageNode(file)); });
        });
        TreeView1->setItemWidget(m_treeItems.at(std::size_t(i)), 1, button);
    }
}

} // namespace app
