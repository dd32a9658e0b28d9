/*
 * Turns a choice of tool, swatch or colour into changes of the shared AppState, then shows the
 * result through the hooks. Each choice first writes what it alone decides and then goes through
 * NewCursor, which looks up the page and cursor by CurrentTool, so that field must be set before.
 * The paint is read back from the state, so the state has to be complete before refreshCursor
 * runs.
 */
#include "panel/tool_selector.h"

#include "panel/picture_lists.h"
#include "panel/tool_cursor.h"

namespace panel {

ToolSelector::ToolSelector(core::AppState& state, Hooks hooks)
    : m_state(state)
    , m_hooks(std::move(hooks)) {}

void ToolSelector::chooseTool(const QString& tool) {
    m_state.CurrentTool = tool;
    if (const ToolRow* row = toolRow(tool); row && row->alsoSets)
        row->alsoSets(m_state);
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
    // An ordinary colour clears the multicolour kind, so a caller that wants to keep it must pass
    // the marker, as chooseTool does.
    m_state.BrushKind = (name == core::MulticolourKind || colour == core::MulticolourMarker)
                            ? core::MulticolourKind
                            : QString();

    // By the current tool, not by the name: a colour choice rebuilds the tool's cursor.
    if (const ToolRow* row = toolRow(m_state.CurrentTool)) {
        m_hooks.showPage(row->page);
        refreshCursor();
    }

    if (speak)
        m_hooks.speakName(name);
}

CursorPaint ToolSelector::cursorPaint() const {
    CursorPaint paint{m_state.CurrentColour, m_state.isMulticolour(), {}};
    // The fill paints the chosen texture whatever the colour: its cursor shows that.
    if (m_state.CurrentTool == core::tool::Fill && m_state.CurrentTexture > 0)
        paint.texture = texturePicture(m_state.CurrentTexture);
    return paint;
}

// Does nothing for a tool without a row or without a cursor; installCursor is then not called.
void ToolSelector::refreshCursor() {
    if (const ToolRow* row = toolRow(m_state.CurrentTool); row && row->cursor)
        m_hooks.installCursor(buildCursor(*row->cursor, cursorPaint(), m_pixelRatio));
}

} // namespace panel
