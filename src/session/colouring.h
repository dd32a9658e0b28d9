#pragma once
// One colouring: the page on the canvas with its history, its film and its place in the album,
// and the tools that paint on it. Every change of the page goes through one place and is
// announced once (changed); the film and the album's "coloured" mark listen to it here, the
// window repaints on it. Nothing here is a widget: a test drives a whole colouring without a
// window, and answers the parent's question itself.
#include "canvas/page.h"
#include "canvas/tool.h"
#include "core/app_state.h"
#include "film/film.h"
#include "film/film_recorder.h"

#include <QObject>
#include <functional>
#include <map>
#include <memory>

namespace library {
class Catalogue;
}

namespace settings {
class Settings;
}

namespace session {

// What a tool is to a colouring: the operation that paints, the clips a press plays and loops,
// and what of the current choices a press reads beyond the common ones (the chosen texture's
// picture, the stamp set's pictures).
struct ToolEntry {
    std::unique_ptr<canvas::Tool> operation;
    QString pressClip;
    QString loopClip;
    std::function<void(canvas::ToolSettings&, const core::AppState&)> readChoices;
};

// What a press did, for the window to sound and show.
struct Press {
    QString clip;            // to play now; empty: none
    QString loop;            // to loop until the release; empty: none
    std::vector<QRect> gaps; // holes in an outline the fill stopped at
};

class Colouring : public QObject {
    Q_OBJECT
public:
    // "Очистить" loads the clean page as a history state of its own.
    enum class Load { Open, Clear };
    // What became of the page on the canvas when something was about to replace it or the
    // program to end: kept in the album, nothing to keep, or it stays (the parent's answer).
    enum class Keep { Kept, NothingKept, Stays };

    // The shared choices, the catalogue that names the pages and the settings (the album, the
    // fill's gaps, the kept outlines) are the window's and outlive the colouring.
    Colouring(core::AppState& state, const library::Catalogue& catalogue,
              const settings::Settings& settings, QObject* parent = nullptr);
    ~Colouring() override;

    canvas::Page& page() { return m_page; }
    const canvas::Page& page() const { return m_page; }
    film::FilmRecorder& film() { return *m_film; }

    // The drawing area's size: pages are fitted to it and history states take it.
    std::function<QSize()> areaSize = [] { return QSize(); };
    // The film's clock, ms since the epoch; the system's when empty.
    std::function<qint64()> clock;
    // Asked when the page on the canvas cannot be kept in the album, with the reason: true lets
    // it go (the parent saved it elsewhere, or let it go), false keeps it on the canvas.
    std::function<bool(const QString& reason)> askLetGo = [](const QString&) { return false; };

    // ---- the tools, by their literal ----
    void addTool(const QString& literal, ToolEntry entry);
    canvas::Tool* currentTool() const;
    // A press with the current tool: its press step runs when it takes the button.
    Press press(Qt::MouseButton button, QPoint at);
    // A move while a stroke is under way.
    void move(QPoint at);
    // Every release: the stroke ends and the page becomes a history state if it changed (the
    // change announced then). True when the current tool loops a clip that must stop now.
    bool release(QPoint at);

    // ---- the page ----
    // The picture file at path (empty: a white sheet) on the canvas, the page before kept in the
    // album first. False, nothing loaded, when the parent keeps that page on the canvas. Throws
    // core::Error, nothing changed, when the file does not decode.
    bool LoadKartinka(const QString& path, Load how = Load::Open);
    void ResetHistory() { m_page.ResetHistory(); }
    bool StepBack();
    bool StepForward();
    void RotatePage();
    // An effect on the whole page (no history step of its own).
    void applyEffect(const std::function<void(QImage&)>& effect);

    // ---- the album ----
    Keep keepInAlbum();
    // Changed since it came onto the canvas (or was last kept).
    bool isColoured() const { return m_coloured; }
    const QString& pageKey() const { return m_key; }
    const QString& pageCaption() const { return m_caption; }
    // The colourings a killed run left, kept from their films before the album is shown.
    void recoverAlbumFilms();

    // ---- the film ----
    // The film of the page on the canvas; with the album off, the page as it is, one frame.
    film::Film pageFilm();
    // The newest film of an album page.
    film::Film albumFilm(const QString& key);
    // The run ends: the film's session ends, its files as they are.
    void finish() { m_film->end(); }

signals:
    // The page changed: a finished step (a press and its release, "Назад", a turn, an effect,
    // the page again by "Очистить"), in page pixels. Announced once per change.
    void changed(QRect area);
    // Pixels to show now that are no finished change: a stroke under way, a tool's overlay.
    void painting(QRect area);
    // Another page came onto the canvas.
    void opened();
    // A page was kept in the album (its branch shows it).
    void kept();

private:
    void announce(QRect area) { emit changed(area); }
    const ToolEntry* currentEntry() const;
    canvas::ToolSettings toolSettings() const;
    void take(const canvas::ToolOutcome& outcome, QRect overlayBefore);
    QImage loadPageImage(const QString& path) const;
    bool isAlbumFile(const QString& path) const;
    void noteCanvasPage(const QString& path);
    bool albumOn() const;
    qint64 now() const;
    void followPageInFilm();
    void recordFilmFrame();

    core::AppState& m_state;
    const library::Catalogue& m_catalogue;
    const settings::Settings& m_settings;
    canvas::Page m_page;
    std::map<QString, ToolEntry> m_tools;
    QRect m_stroke; // what the press and moves under way painted

    // The page as it came onto the canvas (or was last kept), its key and caption in the album
    // and the file it came from.
    QImage m_base;
    QString m_key;
    QString m_caption;
    QString m_file;
    bool m_coloured = false;
    std::unique_ptr<film::FilmRecorder> m_film;
};

} // namespace session
