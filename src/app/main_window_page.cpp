// The page handlers: each sequences the canvas operation with the steps other subsystems own
// (side panels, chimes, repaint).
#include "app/main_window.h"

#include "app/paint_box.h"
#include "canvas/magnifier.h"
#include "canvas/press_dispatch.h"
#include "panel/spoken_words.h"

#include <QLabel>

namespace app {

void TForm1::LoadKartinka(const QString& path) {
    m_page->LoadKartinka(path, PaintBox1->size()); // throws, page untouched, if it does not decode
    RepaintPage();
    m_speech->PlayClip(panel::clip::PageLoaded);
}

void TForm1::RepaintPage() {
    PaintBox1->update();
}

void TForm1::PaintBox1MouseDown(Qt::MouseButton button, int x, int y) {
    AppState.LastClearedPage = 0;
    HideSidePanels();
    const canvas::PressActions press =
        canvas::pressActions(AppState.CurrentTool, button, AppState.CurrentPageIndex);
    if (press.toggleMagnifier) {
        AppState.MagnifierOn = !AppState.MagnifierOn;
        img4->setVisible(AppState.MagnifierOn);
    }
    if (press.stamp) {
        // The stamp sets come with their own row; until one is chosen a press prints nothing.
        m_page->PlaceStamp(x, y, QImage());
        RepaintPage();
    }
    if (press.fill) {
        m_page->FillAt(x, y, nullptr);
        RepaintPage();
        m_speech->PlayClip(panel::clip::AreaFilled);
    }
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
}

void TForm1::PaintBox1MouseUp(Qt::MouseButton, int, int) {
    if (AppState.CurrentTool == core::tool::Spray || AppState.CurrentTool == core::tool::Eraser)
        m_speech->StopToolLoop();
    AppState.PointerDown = false;
    m_page->RecordStep(PaintBox1->size());
}

void TForm1::Button_SterkaClick() {
    AppState.ColourKind = core::colourkind::Ordinary;
    const int current = AppState.CurrentPageIndex;
    if (AppState.LastClearedPage == current)
        LoadKartinka(QString()); // the second Clear gives a white sheet for free drawing
    else if (m_catalogue.isPageNode(current))
        OpenPageNode(current);
    AppState.LastClearedPage = current;
    AppState.CurrentTexture = 0;
    m_page->ResetHistory();
}

void TForm1::BitBtn19Click() {
    if (m_page->StepBack())
        RepaintPage();
}

void TForm1::BitBtn22Click() {
    if (m_page->StepForward())
        RepaintPage();
}

void TForm1::Button_RotateClick() {
    m_page->RotatePage();
    RepaintPage();
    if (const auto word = panel::controlWord(QStringLiteral("Button_Rotate")))
        m_speech->SpeakWord(*word);
}

} // namespace app
