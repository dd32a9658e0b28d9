// The film of every colouring: the colouring records it; the window opens the film window from
// the "Файл" menu and from the film button of an album page.
#include "app/main_window.h"

#include "app/child_lock.h"
#include "app/film_window.h"
#include "app/folders.h"
#include "app/message_box.h"

#include <QDir>
#include <QStandardPaths>

namespace app {

namespace {

// A caption as a file name: the characters no folder takes become "_".
QString fileNameOf(QString caption) {
    for (QChar& c : caption)
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return caption.trimmed().isEmpty() ? QStringLiteral("раскраска") : caption.trimmed();
}

} // namespace

FilmWindow* TForm1::filmWindow() const {
    return m_filmWindow;
}

void TForm1::menu_filmClick() {
    openFilm(m_colouring->pageFilm(), m_colouring->pageCaption());
}

void TForm1::showAlbumFilm(int node) {
    if (!m_catalogue.inAlbum(node))
        return;
    film::Film film = m_colouring->albumFilm(m_catalogue.pageKey(node));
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
    // The desktop's videos folder first, where a film is looked for.
    const QString folder =
        firstSaveFolder(QStandardPaths::MoviesLocation, AppState.folders.savedPages);
    const QString proposed =
        QDir(folder).filePath(QStringLiteral("Фильм - %1.mp4").arg(fileNameOf(caption)));
    m_filmWindow = new FilmWindow(std::move(film), proposed, this);
    // The film window is a child's (the album's film button opens it), and keeps the lock while
    // it is in front; its save dialog shows the whole computer, so that is behind the gate.
    const auto choose = asks.chooseFilmFile ? asks.chooseFilmFile : m_filmWindow->chooseFile;
    m_filmWindow->chooseFile = [this, choose](const QString& file) {
        QString chosen;
        m_childLock->forParents([&] { chosen = choose(file); });
        return chosen;
    };
    // So does the file browser, another program in front.
    m_filmWindow->openFolder = [this, open = m_filmWindow->openFolder](const QString& folder) {
        m_childLock->forParents([&] { open(folder); });
    };
    // Most of the main window's size, on any screen.
    const QSize room = size() * 3 / 4;
    m_filmWindow->resize(std::max(640, room.width()), std::max(480, room.height()));
    m_filmWindow->show();
    m_filmWindow->play();
}

} // namespace app
