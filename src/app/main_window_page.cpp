// The page handlers: each sequences the canvas operation with the steps other subsystems own
// (side panels, chimes, loops, repaint).
#include "app/main_window.h"

#include "app/gap_blink.h"
#include "app/guarded.h"
#include "app/options_dialog.h"
#include "app/paint_box.h"
#include "canvas/magnifier.h"
#include "library/album.h"
#include "panel/picture_lists.h"
#include "panel/tools.h"
#include "sound/spoken_words.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>

namespace app {

void TForm1::LoadKartinka(const QString& path, PageLoad how) {
    // Throws, page untouched, if it does not decode.
    QImage next = loadPageImage(path);
    // The page about to be replaced goes to the album. Opened from the album itself, the page
    // comes back as just kept.
    const CanvasKeep kept = keepInAlbum();
    if (kept == CanvasKeep::Stays) {
        // The parent keeps the page on the canvas: the catalogue shows it as the chosen one
        // again, and nothing of what called for another page happens.
        const auto current = std::size_t(AppState.CurrentPageIndex);
        if (current < m_treeItems.size())
            TreeView1->setCurrentItem(m_treeItems[current]);
        throw Abandoned();
    }
    if (kept == CanvasKeep::Kept && isAlbumFile(path) &&
        QFileInfo(path).fileName() == library::Album::fileNameFor(m_canvasKey))
        next = m_page->PageBitmap();
    if (how == PageLoad::Clear)
        m_page->ClearPage(std::move(next), PaintBox1->size());
    else
        m_page->LoadPage(std::move(next));
    noteCanvasPage(path);
    followPageInFilm();
    RepaintPage();
    m_speech->PlayClip(sound::clip::PageLoaded);
}

void TForm1::RepaintPage() {
    PaintBox1->update();
}

canvas::Tool* TForm1::currentTool() const {
    const auto it = m_toolOperations.find(AppState.CurrentTool);
    return it == m_toolOperations.end() ? nullptr : it->second.get();
}

canvas::ToolSettings TForm1::toolSettings() const {
    canvas::ToolSettings s;
    s.colour = AppState.CurrentColour;
    s.multicolour = AppState.isMulticolour();
    s.penSize = AppState.PenSize;
    s.shape = AppState.CurrentShape;
    s.colourKind = AppState.ColourKind;
    s.texture = AppState.CurrentTexture;
    // Read only where a press can use them, not at every move of a stroke.
    if (AppState.CurrentTool == core::tool::Fill)
        s.texturePicture = panel::texturePicture(AppState.CurrentTexture);
    else if (AppState.CurrentTool == core::tool::Stamp)
        s.stamps = panel::stampPictures(AppState.CurrentStampSet);
    s.pageChosen = AppState.CurrentPageIndex > 0;
    s.closeGaps = m_settings.values().closeGaps;
    s.keepOutline = m_settings.values().keepOutlines;
    return s;
}

void TForm1::applyOutcome(const canvas::ToolOutcome& outcome, QRect overlayBefore) {
    if (outcome.colour)
        AppState.CurrentColour = *outcome.colour;
    if (outcome.colourKind)
        AppState.ColourKind = *outcome.colourKind;
    if (outcome.pressPoint) {
        AppState.PressX = outcome.pressPoint->x();
        AppState.PressY = outcome.pressPoint->y();
    }
    if (outcome.strokeStarted)
        AppState.PointerDown = true;
    // Only what changed is drawn again, so a stroke keeps up with the pointer on a large page.
    const canvas::Tool* tool = currentTool();
    const QRect dirty = outcome.changed | overlayBefore | (tool ? tool->overlayRect() : QRect());
    if (!dirty.isEmpty())
        PaintBox1->update(dirty.adjusted(-1, -1, 1, 1));
}

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, int x, int y) {
    AppState.LastClearedPage = 0;
    HideSidePanels();
    if (button == Qt::RightButton) {
        AppState.MagnifierOn = !AppState.MagnifierOn;
        img4->setVisible(AppState.MagnifierOn);
    }
    canvas::Tool* tool = currentTool();
    const canvas::ToolSettings settings = toolSettings();
    if (tool && tool->takesPress(button, settings)) {
        const QRect overlay = tool->overlayRect();
        const canvas::ToolOutcome outcome = tool->press(*m_page, {x, y}, settings);
        applyOutcome(outcome, overlay);
        const panel::ToolRow* row = panel::toolRow(AppState.CurrentTool);
        if (!outcome.gaps.empty()) {
            // A fill held at a hole: the child sees and hears where it is (the word would cut
            // the chime off anyway).
            m_gapBlink->start(outcome.gaps, m_page->PageBitmap().size());
            m_speech->SpeakWord(sound::actionWord(sound::Action::Hole));
        } else if (!row->pressClip.isEmpty()) {
            m_speech->PlayClip(row->pressClip);
        }
        if (!row->loopClip.isEmpty())
            m_speech->StartToolLoop(row->loopClip);
    }
    CountClick(); // every press counts, whatever the tool and the button
}

void TForm1::PaintBox1MouseMove(int x, int y) {
    LeaveCatalogue();
    if (AppState.MagnifierOn && img4->isVisible()) {
        // The lens is placed in the coordinates of the panel that holds the drawing area.
        const QPoint corner =
            canvas::Magnifier::lensTopLeft(x, y) + (PaintBox1->pos() - QPoint(1, 101));
        img4->move(corner);
        img4->setPixmap(
            QPixmap::fromImage(canvas::Magnifier::UpdateMagnifier(m_page->PageBitmap(), x, y)));
        img4->raise();
    }
    if (canvas::Tool* tool = currentTool(); tool && AppState.PointerDown) {
        const QRect overlay = tool->overlayRect();
        applyOutcome(tool->move(*m_page, {x, y}, toolSettings()), overlay);
    }
}

void TForm1::PaintBox1MouseUp(Qt::MouseButton, int x, int y) {
    // Only a release that ends a stroke acts for the tool: a press the tool ignored (the middle
    // button with the eraser) has nothing to end.
    if (canvas::Tool* tool = currentTool(); tool && AppState.PointerDown) {
        const QRect overlay = tool->overlayRect();
        applyOutcome(tool->release(*m_page, {x, y}, toolSettings()), overlay);
    }
    if (const panel::ToolRow* row = panel::toolRow(AppState.CurrentTool);
        row && !row->loopClip.isEmpty())
        m_speech->StopToolLoop();
    AppState.PointerDown = false;
    if (m_page->RecordStep(PaintBox1->size()))
        recordFilmFrame();
}

void TForm1::Button_SterkaClick() {
    AppState.ColourKind = core::colourkind::Ordinary;
    const int current = AppState.CurrentPageIndex;
    // The colouring stays in the history: "Назад" brings it back (the history is not reset).
    if (AppState.LastClearedPage == current)
        LoadKartinka(QString(), PageLoad::Clear); // the second Clear: a white sheet
    else if (m_catalogue.inAlbum(current))
        OpenPageNode(m_catalogue.nodeOfKey(m_catalogue.pageKey(current)), // the clean original
                     PageLoad::Clear);
    else if (m_catalogue.isPageNode(current))
        OpenPageNode(current, PageLoad::Clear);
    AppState.LastClearedPage = current;
    AppState.CurrentTexture = 0;
    m_tools->refreshCursor(); // a texture shown by the fill's cursor is gone
}

void TForm1::BitBtn19Click() {
    if (m_page->StepBack()) {
        recordFilmFrame();
        RepaintPage();
    }
}

void TForm1::BitBtn22Click() {
    if (m_page->StepForward()) {
        recordFilmFrame();
        RepaintPage();
    }
}

void TForm1::Button_RotateClick() {
    m_page->RotatePage();
    recordFilmFrame();
    RepaintPage();
    m_speech->SpeakWord(sound::actionWord(sound::Action::Rotate));
}

} // namespace app
