#include "panel/tool_selector.h"

#include "panel/tool_cursor.h"

namespace panel {

ToolSelector::ToolSelector(core::AppState& state, Hooks hooks)
    : m_state(state)
    , m_hooks(std::move(hooks)) {}

void ToolSelector::chooseTool(const QString& tool) {
    m_state.CurrentTool = tool;
    if (tool == core::tool::Shapes)
        m_state.CurrentShape = core::shape::Circle;
    if (tool == core::tool::Brush)
        m_state.ColourKind = core::colourkind::Ordinary;
    const core::TColor colour =
        m_state.isMulticolour() ? core::MulticolourMarker : m_state.CurrentColour;
    NewCursor(tool, colour, true);
}

void ToolSelector::chooseSwatch(const Swatch& swatch) {
    if (swatch.resetsTexture) {
        m_state.CurrentTexture = 0;
        m_state.ColourKind = core::colourkind::Special;
    }
    NewCursor(swatch.name, swatch.colour, true);
}

void ToolSelector::pickColour(core::TColor colour) {
    m_state.CurrentColour = colour;
    NewCursor(QStringLiteral("all"), colour, true);
}

void ToolSelector::NewCursor(const QString& name, core::TColor colour, bool speak) {
    m_state.CurrentColour = colour;
    m_state.BrushKind = (name == core::MulticolourKind || colour == core::MulticolourMarker)
                            ? core::MulticolourKind
                            : QString();

    // By the current tool, not by the name: a colour choice rebuilds the tool's cursor.
    using namespace core::tool;
    const QString& tool = m_state.CurrentTool;
    if (tool == Shapes)
        m_hooks.showPage(OptionPage::Shapes);
    else if (tool == Stamp)
        m_hooks.showPage(OptionPage::Stamp);
    else if (tool == Spray || tool == Brush || tool == Eraser)
        m_hooks.showPage(OptionPage::PenSize);
    else if (tool == Fill)
        m_hooks.showPage(OptionPage::Fill);
    buildCursorFor(tool);

    if (speak)
        m_hooks.speakName(name);
}

void ToolSelector::buildCursorFor(const QString& tool) {
    if (const auto art = cursorArtFor(tool))
        m_hooks.installCursor(buildCursor(*art, m_state.CurrentColour, m_pixelRatio));
}

} // namespace panel
