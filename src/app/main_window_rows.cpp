// The texture row and the stamp-set row (one row class, placed twice from the layout's table):
// the handlers that turn a box's click into a choice.
#include "app/main_window.h"

#include "app/option_strip.h"
#include "app/thumbnail_row.h"
#include "panel/picture_lists.h"
#include "sound/spoken_words.h"

#include <QAbstractButton>

namespace app {

void TForm1::Button_3Click() {
    PageControl_Dop->TextureRow->fillRow();
}

void TForm1::But_Load_Tex2Click() {
    PageControl_Dop->StampRow->fillRow();
}

// The arrows of both rows share the row's own scrolling.
void TForm1::Button_1Click() {
    PageControl_Dop->TextureRow->scrollBack();
}

void TForm1::Button_2Click() {
    PageControl_Dop->TextureRow->scrollOn();
}

void TForm1::BitBtn9Click() {
    PageControl_Dop->StampRow->scrollBack();
}

void TForm1::BitBtn3Click() {
    PageControl_Dop->StampRow->scrollOn();
}

void TForm1::box_img4Click(int box) {
    // No sound. The row shows only while the fill tool is chosen; its cursor shows the texture.
    AppState.CurrentTexture = PageControl_Dop->TextureRow->choose(box);
    AppState.CurrentTool = core::tool::Fill;
    m_tools->refreshCursor();
}

void TForm1::BitBtn17Click() {
    AppState.CurrentTexture = 0;
    AppState.ColourKind = core::colourkind::Special;
    m_tools->refreshCursor();
}

void TForm1::box2_img1Click(int box) {
    AppState.CurrentStampSet = PageControl_Dop->StampRow->choose(box);
    if (const auto word = sound::stampSetWord(AppState.CurrentStampSet))
        m_speech->SpeakWord(*word);
    AppState.CurrentTool = core::tool::Stamp;
}

} // namespace app
