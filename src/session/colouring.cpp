#include "session/colouring.h"

#include "canvas/page_loader.h"
#include "core/error.h"
#include "film/album_films.h"
#include "library/album.h"
#include "library/catalogue.h"
#include "settings/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <utility>

namespace session {

namespace {

const QString BlankKey = QStringLiteral("blank:");
const QString BlankCaption = QStringLiteral("Чистый лист");

// The largest screen, in its own pixels: no drawing area, so no film's frame, is larger.
QSize largestScreen() {
    QSize largest;
    for (const QScreen* screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->geometry().size() * screen->devicePixelRatio());
    return largest;
}

} // namespace

Colouring::Colouring(core::AppState& state, const library::Catalogue& catalogue,
                     const settings::Settings& settings, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_catalogue(catalogue)
    , m_settings(settings)
    , m_film(std::make_unique<film::FilmRecorder>()) {
    // Each change is a frame of the film and marks the page coloured.
    connect(this, &Colouring::changed, this, [this] {
        m_coloured = true;
        recordFilmFrame();
    });
    // Switched off, the colouring's film is let go with it; switched on, it starts now.
    m_settings.onChange(&settings::Values::album, this, [this](bool on) {
        if (on)
            followPageInFilm();
        else
            m_film->abandon();
    });
}

Colouring::~Colouring() = default;

// ---- the tools ---------------------------------------------------------------------------

void Colouring::addTool(const QString& literal, ToolEntry entry) {
    m_tools[literal] = std::move(entry);
}

const ToolEntry* Colouring::currentEntry() const {
    const auto it = m_tools.find(m_state.CurrentTool);
    return it == m_tools.end() ? nullptr : &it->second;
}

canvas::Tool* Colouring::currentTool() const {
    const ToolEntry* entry = currentEntry();
    return entry ? entry->operation.get() : nullptr;
}

canvas::ToolSettings Colouring::toolSettings() const {
    canvas::ToolSettings s;
    s.colour = m_state.CurrentColour;
    s.multicolour = m_state.isMulticolour();
    s.penSize = m_state.PenSize;
    s.shape = m_state.CurrentShape;
    s.colourKind = m_state.ColourKind;
    s.texture = m_state.CurrentTexture;
    s.pageChosen = m_state.CurrentPageIndex > 0;
    s.closeGaps = m_settings.values().closeGaps;
    s.keepOutline = m_settings.values().keepOutlines;
    return s;
}

void Colouring::take(const canvas::ToolOutcome& outcome, QRect overlayBefore) {
    if (outcome.colour)
        m_state.CurrentColour = *outcome.colour;
    if (outcome.colourKind)
        m_state.ColourKind = *outcome.colourKind;
    if (outcome.strokeStarted)
        m_state.PointerDown = true;
    m_stroke |= outcome.changed;
    // Only what changed is drawn again, so a stroke keeps up with the pointer on a large page.
    const canvas::Tool* tool = currentTool();
    const QRect shown = outcome.changed | overlayBefore | (tool ? tool->overlayRect() : QRect());
    if (!shown.isEmpty())
        emit painting(shown);
}

Press Colouring::press(Qt::MouseButton button, QPoint at) {
    const ToolEntry* entry = currentEntry();
    canvas::ToolSettings settings = toolSettings();
    if (!entry || !entry->operation->takesPress(button, settings))
        return {};
    // Read only where a press can use them, not at every move of a stroke.
    if (entry->readChoices)
        entry->readChoices(settings, m_state);
    const QRect overlay = entry->operation->overlayRect();
    const canvas::ToolOutcome outcome = entry->operation->press(m_page, at, settings);
    take(outcome, overlay);
    return {entry->pressClip, entry->loopClip, outcome.gaps};
}

void Colouring::move(QPoint at) {
    if (canvas::Tool* tool = currentTool(); tool && m_state.PointerDown) {
        const QRect overlay = tool->overlayRect();
        take(tool->move(m_page, at, toolSettings()), overlay);
    }
}

bool Colouring::release(QPoint at) {
    // Only a release that ends a stroke acts for the tool: a press the tool ignored (the middle
    // button with the eraser) has nothing to end.
    if (canvas::Tool* tool = currentTool(); tool && m_state.PointerDown) {
        const QRect overlay = tool->overlayRect();
        take(tool->release(m_page, at, toolSettings()), overlay);
    }
    m_state.PointerDown = false;
    const QRect stroke = std::exchange(m_stroke, QRect());
    if (m_page.RecordStep(areaSize()))
        announce(stroke);
    const ToolEntry* entry = currentEntry();
    return entry && !entry->loopClip.isEmpty();
}

// ---- the page ----------------------------------------------------------------------------

bool Colouring::isAlbumFile(const QString& path) const {
    const QString& album = m_state.folders.album;
    return !path.isEmpty() && !album.isEmpty() &&
           QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(album);
}

QImage Colouring::loadPageImage(const QString& path) const {
    if (!isAlbumFile(path))
        return canvas::PageLoader::load(path, areaSize());
    // A kept page comes back as it was left: its colours are not reduced to the page palette.
    QImage page = library::Album::open(path, areaSize());
    if (page.isNull())
        throw core::Error(QStringLiteral("Страница альбома %1 повреждена, её открыть нельзя.")
                              .arg(QDir::toNativeSeparators(path)));
    return page;
}

bool Colouring::LoadKartinka(const QString& path, Load how) {
    // Throws, page untouched, if it does not decode.
    QImage next = loadPageImage(path);
    // The page about to be replaced goes to the album. Opened from the album itself, the page
    // comes back as just kept.
    const Keep kept = keepInAlbum();
    if (kept == Keep::Stays)
        return false;
    if (kept == Keep::Kept && isAlbumFile(path) &&
        QFileInfo(path).fileName() == library::Album::fileNameFor(m_key))
        next = m_page.PageBitmap();
    const QString before = m_key;
    if (how == Load::Clear)
        m_page.ClearPage(std::move(next), areaSize());
    else
        m_page.LoadPage(std::move(next));
    noteCanvasPage(path);
    // The same page again ("Очистить", or the page reopened from its file) is a change of it,
    // a frame of its film; another page starts its own film (so does the same page whose film
    // was let go).
    if (m_key != before || !m_film->isRecording())
        followPageInFilm();
    if (m_key == before)
        announce(m_page.PageBitmap().rect());
    else
        emit opened();
    return true;
}

void Colouring::noteCanvasPage(const QString& path) {
    m_base = m_page.PageBitmap();
    m_coloured = false;
    m_file = path;
    m_key = BlankKey;
    m_caption = BlankCaption;
    if (path.isEmpty())
        return;
    // The node whose file this is names the page; a kept page keeps the key of its original.
    const core::Folders& f = m_state.folders;
    for (int i = 0; i < m_catalogue.size(); ++i) {
        if (m_catalogue.pageFile(i, f.myPages, f.unpack, f.album) == path) {
            m_key = m_catalogue.pageKey(i);
            m_caption = m_catalogue.node(i).caption;
            return;
        }
    }
    m_key = QStringLiteral("file:") + path;
    m_caption = QFileInfo(path).fileName();
}

bool Colouring::StepBack() {
    if (!m_page.StepBack())
        return false;
    announce(m_page.PageBitmap().rect());
    return true;
}

bool Colouring::StepForward() {
    if (!m_page.StepForward())
        return false;
    announce(m_page.PageBitmap().rect());
    return true;
}

void Colouring::RotatePage() {
    m_page.RotatePage();
    announce(m_page.PageBitmap().rect());
}

void Colouring::applyEffect(const std::function<void(QImage&)>& effect) {
    announce(m_page.paint([&](QImage& page) {
        effect(page);
        return page.rect();
    }));
}

// ---- the album ---------------------------------------------------------------------------

bool Colouring::albumOn() const {
    return m_settings.values().album;
}

Colouring::Keep Colouring::keepInAlbum() {
    const QImage& page = m_page.PageBitmap();
    if (!albumOn() || page.isNull() || m_key.isEmpty() || !m_coloured || page == m_base)
        return Keep::NothingKept;
    QString reason;
    if (!library::Album(m_state.folders.album)
             .keep(page, m_key, m_caption, library::Album::currentTime(), &reason)) {
        if (!askLetGo(reason))
            return Keep::Stays;
        m_film->abandon(); // its film goes with it: no later start keeps the page from the film
        return Keep::NothingKept;
    }
    m_base = page;
    m_coloured = false;
    m_film->commit(); // the film goes with the page kept
    emit kept();
    return Keep::Kept;
}

void Colouring::recoverAlbumFilms() {
    if (albumOn() && QDir(m_state.folders.album).exists())
        film::recoverAlbum(library::Album(m_state.folders.album), library::Album::currentTime(),
                           largestScreen());
}

// ---- the film ----------------------------------------------------------------------------

qint64 Colouring::now() const {
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

void Colouring::followPageInFilm() {
    if (!albumOn() || m_key.isEmpty() || m_page.PageBitmap().isNull()) {
        m_film->end();
        return;
    }
    if (m_film->isRecording() && m_film->session().header.key == m_key) {
        recordFilmFrame();
        return;
    }
    // A page from the album goes on with its film; any other starts a new one, which replaces
    // the old film only when the page is kept.
    const film::FilmRecorder::Session session{
        film::filmPaths(m_state.folders.album, m_key), {m_key, m_caption}, isAlbumFile(m_file)};
    m_film->setScreen(largestScreen());
    m_film->begin(session, m_page.PageBitmap(), m_page.tileHashes(), now());
}

void Colouring::recordFilmFrame() {
    if (m_film->isRecording())
        m_film->record(m_page.PageBitmap(), m_page.tileHashes(), now());
}

film::Film Colouring::pageFilm() {
    film::Film film = film::Film::parse(m_film->newestFilm());
    if (film.isValid() && film.frameCount() > 0)
        return film;
    // The album is switched off, so nothing is recorded: the page as it is, one frame.
    QImage state;
    film::FrameBuilder frame(state, now(), m_page.PageBitmap().size());
    if (frame.isValid())
        frame.addPage(m_page.PageBitmap().convertToFormat(QImage::Format_RGB32));
    return film::Film::parse(film::encodeHeader({m_key, m_caption}) + frame.finish());
}

film::Film Colouring::albumFilm(const QString& key) {
    if (m_film->isRecording() && m_film->session().header.key == key)
        return film::Film::parse(m_film->newestFilm());
    return film::newestFilm(film::filmPaths(m_state.folders.album, key),
                            film::largestFrame(areaSize(), largestScreen()));
}

} // namespace session
