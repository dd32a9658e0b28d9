// The page handlers: each sequences the colouring's operation with the steps other subsystems
// own (side panels, the magnifier, chimes, loops, the count); the colouring announces what
// changed and the window repaints on that.
#include "app/main_window.h"

#include "app/catalogue_tree.h"
#include "app/gap_blink.h"
#include "app/guarded.h"
#include "app/paint_box.h"
#include "canvas/magnifier.h"
#include "sound/spoken_words.h"

#include <QLabel>
#include <QTreeWidget>

namespace app {

void TForm1::LoadKartinka(const QString& path, PageLoad how) {
    if (!m_colouring->LoadKartinka(path, how)) {
        // The parent keeps the page on the canvas: the catalogue shows it as the chosen one
        // again, and nothing of what called for another page happens.
        m_tree->select(AppState.CurrentPageIndex);
        throw Abandoned();
    }
    m_speech->PlayClip(sound::clip::PageLoaded);
}

void TForm1::RepaintPage() {
    PaintBox1->update();
}

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, int x, int y) {
    AppState.LastClearedPage = 0;
    HideSidePanels();
    if (button == Qt::RightButton) {
        AppState.MagnifierOn = !AppState.MagnifierOn;
        img4->setVisible(AppState.MagnifierOn);
    }
    const session::Press press = m_colouring->press(button, {x, y});
    if (!press.gaps.empty()) {
        // A fill held at a hole: the child sees and hears where it is (the word would cut the
        // chime off anyway).
        m_gapBlink->start(press.gaps, page().PageBitmap().size());
        m_speech->SpeakWord(sound::actionWord(sound::Action::Hole));
    } else if (!press.clip.isEmpty()) {
        m_speech->PlayClip(press.clip);
    }
    if (!press.loop.isEmpty())
        m_speech->StartToolLoop(press.loop);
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
            QPixmap::fromImage(canvas::Magnifier::UpdateMagnifier(page().PageBitmap(), x, y)));
        img4->raise();
    }
    m_colouring->move({x, y});
}

void TForm1::PaintBox1MouseUp(Qt::MouseButton, int x, int y) {
    if (m_colouring->release({x, y}))
        m_speech->StopToolLoop();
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
    m_colouring->StepBack();
}

void TForm1::BitBtn22Click() {
    m_colouring->StepForward();
}

void TForm1::Button_RotateClick() {
    m_colouring->RotatePage();
    m_speech->SpeakWord(sound::actionWord(sound::Action::Rotate));
}

} // namespace app
