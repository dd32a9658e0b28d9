// The tool buttons and the palettes: every choice ends in NewCursor.
#include "app/main_window.h"

#include "app/design_scale.h"
#include "app/palettes.h"

namespace app {

// The six tool buttons' handlers by their layout names; BitBtn6's was named for the pipette it
// replaced.
void TForm1::But_PipetkaClick() {
    m_tools->chooseTool(core::tool::Shapes);
}

void TForm1::But_kistClick() {
    m_tools->chooseTool(core::tool::Brush);
}

void TForm1::But_EraseClick() {
    m_tools->chooseTool(core::tool::Eraser);
}

void TForm1::But_KrasClick() {
    m_tools->chooseTool(core::tool::Fill);
}

void TForm1::But_SnegClick() {
    m_tools->chooseTool(core::tool::Stamp);
}

void TForm1::But_BolonchikClick() {
    m_tools->chooseTool(core::tool::Spray);
}

void TForm1::PenSizeClick(std::size_t choice) {
    const sound::PenSizeChoice& size = sound::penSizes().at(choice);
    AppState.PenSize = size.size; // from the next press on
    m_speech->SpeakWord(size.word);
}

void TForm1::ShapeClick(const QString& shape) {
    AppState.CurrentTool = core::tool::Shapes;
    AppState.CurrentShape = shape;
    if (const auto word = sound::shapeWord(shape))
        m_speech->SpeakWord(*word);
}

void TForm1::Image2MouseDown(QPoint at) {
    m_palettes->pick(at, design::scaleOf(this));
}

void TForm1::NewCursor(const QString& name, core::TColor colour, bool speak) {
    m_tools->NewCursor(name, colour, speak);
}

} // namespace app
